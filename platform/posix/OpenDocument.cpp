#include "platform/OpenDocument.h"

#include <QDesktopServices>

void openWithSystemHandler(const QUrl &url) {
    QDesktopServices::openUrl(url);
}
