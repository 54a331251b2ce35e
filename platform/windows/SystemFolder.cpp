#include "platform/SystemFolder.h"

#include <QDir>
#include <string>
#include <windows.h>

using namespace Qt::StringLiterals;

namespace {

// The short (8.3) form of an existing path; the path itself where the volume
// keeps no short names or the system cannot give one.
QString shortFormOf(const QString &path) {
    const std::wstring longPath = QDir::toNativeSeparators(path).toStdWString();
    const DWORD needed = GetShortPathNameW(longPath.c_str(), nullptr, 0);
    if (needed == 0)
        return QDir::toNativeSeparators(path);
    std::wstring shortPath(needed, L'\0');
    const DWORD written = GetShortPathNameW(longPath.c_str(), shortPath.data(), needed);
    if (written == 0 || written >= needed)
        return QDir::toNativeSeparators(path);
    shortPath.resize(written);
    return QString::fromStdWString(shortPath);
}

} // namespace

QChar folderSeparator() {
    return u'\\';
}

QString appDirOfExecutableFolder(const QString &folder) {
    const QString shortForm = shortFormOf(folder);
    return shortForm.endsWith(u'\\') ? shortForm : shortForm + u'\\';
}

QString archiverFileName() {
    return u"7za.exe"_s;
}
