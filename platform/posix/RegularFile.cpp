/*
 * Opens only a regular file, never through a symlink, and replaces a file's contents by renaming a
 * synced temporary file over it. A failure comes back as a reason text; std::nullopt means
 * success.
 */
#include "platform/RegularFile.h"

#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

std::optional<QString> openRegularFileOnly(QFile &file) {
    // O_NOFOLLOW makes a symlink as the last component fail with ELOOP, and O_NONBLOCK keeps a
    // FIFO from blocking the open before fstat rejects it.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return error == ELOOP ? u"it is a link, not the file itself"_s : systemReason(error);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return u"it is not a regular file"_s;
    }
    // On success the QFile owns fd and closes it later; on failure fd is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return std::nullopt;
}

std::optional<QString> replaceFileNotFollowing(const QString &path, const QByteArray &bytes) {
    // The temporary file sits beside path, so the rename stays on one file system and swaps the
    // name in one step, replacing a link there rather than its target.
    QTemporaryFile temp(path + u".XXXXXX"_s);
    const bool written = temp.open() && temp.write(bytes) == bytes.size() && temp.flush() &&
                         ::fsync(temp.handle()) == 0;
    if (!written)
        return temp.errorString();
    if (::rename(QFile::encodeName(temp.fileName()).constData(),
                 QFile::encodeName(path).constData()) != 0)
        return systemReason(errno);
    temp.setAutoRemove(false); // it is the file now
    return std::nullopt;
}
