#include "platform/RegularFile.h"

#include "platform/windows/SystemMessage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>

using namespace Qt::StringLiterals;

namespace {

std::wstring nativePath(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// Why an open handle is no regular file of its own, or nothing.
std::optional<QString> notRegular(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return u"it is not a regular file"_s;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return u"it is a link, not the file itself"_s;
    return std::nullopt;
}

} // namespace

std::optional<QString> openRegularFileOnly(QFile &file) {
    // The link itself is opened, never what it leads to; a pipe's name opens
    // without waiting and is refused by its type.
    const HANDLE handle = CreateFileW(
        nativePath(file.fileName()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return systemMessage(GetLastError());
    if (const std::optional<QString> why = notRegular(handle)) {
        CloseHandle(handle);
        return why;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return u"it cannot be opened"_s;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        _close(fd);
        return file.errorString();
    }
    return std::nullopt;
}

std::optional<QString> replaceFileNotFollowing(const QString &path, const QByteArray &bytes) {
    QString written;
    {
        // The object goes before the move: under Wine its handle outlives close().
        QTemporaryFile temp(path + u".XXXXXX"_s);
        temp.setAutoRemove(false);
        if (!temp.open())
            return temp.errorString();
        written = temp.fileName();
        if (temp.write(bytes) != bytes.size() || !temp.flush() ||
            !FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(temp.handle())))) {
            temp.remove();
            return temp.errorString();
        }
    }
    // Renaming over a link replaces the link, not its target.
    if (!MoveFileExW(nativePath(written).c_str(), nativePath(path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const QString why = systemMessage(GetLastError());
        QFile::remove(written);
        return why;
    }
    return std::nullopt;
}
