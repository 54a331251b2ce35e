#include "delivery/WorkFiles.h"

#include "settings/AppError.h"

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

void openRegularFile(QFile &file, const QString &what) {
    const QString path = file.fileName();
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw AppError(u"Cannot read %1: %2"_s.arg(
            what, error == ELOOP ? u"it is a link, not the file itself"_s : systemReason(error)));
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        throw AppError(u"Cannot read %1: it is not a regular file"_s.arg(what));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw AppError(u"Cannot read %1: %2"_s.arg(what, file.errorString()));
    }
}

void replaceFileWith(const QString &path, const QByteArray &bytes) {
    QTemporaryFile temp(path + u".XXXXXX"_s);
    const bool written = temp.open() && temp.write(bytes) == bytes.size() && temp.flush() &&
                         ::fsync(temp.handle()) == 0;
    if (!written)
        throw AppError(u"Cannot write %1: %2"_s.arg(path, temp.errorString()));
    if (::rename(QFile::encodeName(temp.fileName()).constData(),
                 QFile::encodeName(path).constData()) != 0)
        throw AppError(u"Cannot write %1: %2"_s.arg(path, systemReason(errno)));
    temp.setAutoRemove(false); // it is the file now
}
