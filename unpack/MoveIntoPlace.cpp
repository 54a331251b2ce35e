#include "unpack/MoveIntoPlace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr QDir::Filters kEverything = QDir::AllEntries | QDir::Hidden | QDir::System
                                      | QDir::NoDotAndDotDot;

bool isRealFolder(const QFileInfo &info) { return info.isDir() && !info.isSymLink(); }

void count(const QFileInfo &moved, ExtractReport &report)
{
    if (!isRealFolder(moved)) {
        ++report.files;
        report.bytes += moved.isSymLink() ? 0 : moved.size();
        return;
    }
    QDirIterator inside(moved.filePath(), kEverything, QDirIterator::Subdirectories);
    while (inside.hasNext()) {
        inside.next();
        if (!isRealFolder(inside.fileInfo()))
            count(inside.fileInfo(), report);
    }
}

QString reasonOf(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Moves from to a name that nothing holds, without ever replacing what is
// there, even if it appeared a moment ago. Returns 0 or the errno.
// rename() keeps the entry's times and permissions and costs nothing: the
// staging folder lies on the same file system as the target.
int moveToNewName(const QByteArray &from, const QByteArray &to)
{
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without RENAME_NOREPLACE: link() refuses a name in use, and
    // rename() puts a folder over nothing but an empty folder.
    struct stat source;
    if (lstat(from.constData(), &source) != 0)
        return errno;
    if (S_ISDIR(source.st_mode))
        return std::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    if (linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 0) != 0)
        return errno;
    unlink(from.constData()); // a copy left in staging goes with the staging folder
    return 0;
}

void mergeFolder(const QString &from, const QString &to, const QString &prefix,
                 const std::function<bool(const QString &)> &confirmOverwrite,
                 ExtractReport &report)
{
    const QFileInfoList entries = QDir(from).entryInfoList(kEverything, QDir::Name);
    for (const QFileInfo &source : entries) {
        const QString name = prefix + source.fileName();
        const QString destination = to + u'/' + source.fileName();
        const QByteArray sourcePath = QFile::encodeName(source.filePath());
        const QByteArray destinationPath = QFile::encodeName(destination);
        const int error = moveToNewName(sourcePath, destinationPath);
        if (error == 0) {
            count(QFileInfo(destination), report);
            continue;
        }
        const QFileInfo existing(destination);
        if (!existing.exists() && !existing.isSymLink()) {
            report.failed << u"%1 (%2)"_s.arg(name, reasonOf(error));
            continue;
        }
        if (isRealFolder(source) && isRealFolder(existing)) {
            mergeFolder(source.filePath(), destination, name + u'/', confirmOverwrite, report);
            continue;
        }
        // A folder never replaces a file nor a file a folder: that would throw away a tree.
        const bool replaceable = !isRealFolder(source) && !isRealFolder(existing);
        if (!replaceable || !confirmOverwrite || !confirmOverwrite(name)) {
            report.skipped << name;
            continue;
        }
        // rename() swaps the new entry in at once: the old one stays until it succeeds.
        if (std::rename(sourcePath.constData(), destinationPath.constData()) != 0) {
            report.failed << u"%1 (%2)"_s.arg(name, reasonOf(errno));
            continue;
        }
        count(QFileInfo(destination), report);
    }
}

} // namespace

void moveIntoPlace(const QString &staging, const QString &target,
                   const std::function<bool(const QString &name)> &confirmOverwrite,
                   ExtractReport &report)
{
    mergeFolder(staging, target, QString(), confirmOverwrite, report);
}
