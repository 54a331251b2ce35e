#include "platform/OpenDocument.h"

#include <QDir>
#include <string>
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

void openWithSystemHandler(const QUrl &url) {
    const QString target = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile())
                                             : url.toString(QUrl::FullyEncoded);
    const std::wstring wide = target.toStdWString();
    // As QDesktopServices does, a handler that cannot be found goes unreported.
    ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
