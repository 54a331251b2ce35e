#pragma once

#include <QUrl>

// Hands a document, folder, web page or mail link to the system's handler
// (its "open"). A library of its own: here it needs Qt Gui.
// False when the system has no program for it.
bool openWithSystemHandler(const QUrl &url);
