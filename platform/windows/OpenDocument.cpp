#include "platform/OpenDocument.h"

#include <QDir>
#include <string>
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

bool openWithSystemHandler(const QUrl &url) {
    const QString target = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile())
                                             : url.toString(QUrl::FullyEncoded);
    const std::wstring wide = target.toStdWString();
    // A value above 32 is success; below, no handler (or no file) was found.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}
