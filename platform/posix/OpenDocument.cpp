/*
 * Hands a URL to the desktop's default handler and reports whether it was accepted.
 */
#include "platform/OpenDocument.h"

#include <QDesktopServices>

bool openWithSystemHandler(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}
