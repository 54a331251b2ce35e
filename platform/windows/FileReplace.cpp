#include "platform/FileReplace.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <io.h>
#include <string>
#include <windows.h>

namespace {

std::wstring nativePath(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// Puts the written file in place: ReplaceFileW keeps the old file's access
// list, attributes and creation time; a new file is simply moved there.
bool putInPlace(const QString &written, const QString &path, bool exists) {
    const std::wstring from = nativePath(written);
    const std::wstring to = nativePath(path);
    if (exists)
        return ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                            REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                            nullptr, nullptr) != 0;
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

} // namespace

bool mayWriteFile(const QString &path) {
    const DWORD attributes = GetFileAttributesW(nativePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true; // no file yet: whether the folder takes one shows when it is made
    return (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

// Writes bytes to a new file in folder; its name, or "" when it could not be
// written. The temporary file object is gone on return: under Wine its
// handle outlives close(), and the file could not be moved meanwhile.
QString writeBeside(const QString &folder, const QByteArray &bytes) {
    QTemporaryFile file(folder + QStringLiteral("/XXXXXX.new"));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    const bool complete = file.write(bytes) == bytes.size() && file.flush() &&
                          FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle())));
    if (complete)
        return file.fileName();
    file.remove();
    return {};
}

bool replaceFileKeepingRights(const QString &path, const QByteArray &bytes) {
    const QFileInfo target(path);
    const QString written = writeBeside(target.absolutePath(), bytes);
    if (written.isEmpty())
        return false;
    if (putInPlace(written, path, target.exists()))
        return true;
    QFile::remove(written);
    return false;
}
