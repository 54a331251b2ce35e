#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn at run time so that nothing is borrowed.
namespace Artwork {

QPixmap captionBar();   // stretched behind every caption bar
QPixmap fieldsPanel();  // behind the letter fields
QPixmap header();       // behind the "Files" and "Text" headers
QPixmap aboutPanel();   // behind the About window's text

enum class Glyph { Close, Maximize, Minimize, Info, Help, Dictionary, AddFiles, Send, Add, Delete, Refresh, Save };
QIcon icon(Glyph glyph);

} // namespace Artwork
