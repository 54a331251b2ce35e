#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn at run time so that nothing is borrowed.
namespace Artwork {

QPixmap captionBar();  // stretched behind every caption bar
QPixmap fieldsPanel(); // behind the letter fields
QPixmap header();      // behind the "Files" and "Text" headers
QPixmap aboutPanel();  // behind the About window's text
QColor outline();      // round the frameless secondary windows

enum class Glyph {
    Close,
    Maximize,
    Minimize,
    Info,
    Help,
    Dictionary,
    AddFiles,
    Send,
    Add,
    Delete,
    Refresh,
    Save
};
// White on the caption bars for the caption glyphs, dark elsewhere.
QIcon icon(Glyph glyph);
// Dark ink whatever the glyph, for light backgrounds.
QIcon darkIcon(Glyph glyph);

// The program's face: Arial at a pixel size, as every window names it.
QFont arial(int pixels, bool bold = false);

} // namespace Artwork
