#include "unpack/MoveIntoPlace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

// rename() keeps the entry's times and permissions and costs nothing: the
// staging folder lies on the same file system as the target.
bool moveEntry(const QFileInfo &from, const QString &to, const QString &name,
               ExtractReport &report)
{
    if (std::rename(QFile::encodeName(from.filePath()).constData(),
                    QFile::encodeName(to).constData())
        != 0) {
        report.error = u"Cannot move %1 into place: %2"_s.arg(
            name, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    count(QFileInfo(to), report);
    return true;
}

bool mergeFolder(const QString &from, const QString &to, const QString &prefix,
                 const std::function<bool(const QString &)> &confirmOverwrite,
                 ExtractReport &report)
{
    const QFileInfoList entries = QDir(from).entryInfoList(kEverything, QDir::Name);
    for (const QFileInfo &source : entries) {
        const QString name = prefix + source.fileName();
        const QString destination = to + u'/' + source.fileName();
        const QFileInfo existing(destination);
        if (!existing.exists() && !existing.isSymLink()) {
            if (!moveEntry(source, destination, name, report))
                return false;
            continue;
        }
        if (isRealFolder(source) && isRealFolder(existing)) {
            if (!mergeFolder(source.filePath(), destination, name + u'/', confirmOverwrite,
                             report))
                return false;
            continue;
        }
        // A folder never replaces a file nor a file a folder: that would throw away a tree.
        const bool replaceable = !isRealFolder(source) && !isRealFolder(existing);
        if (!replaceable || !confirmOverwrite || !confirmOverwrite(name)) {
            report.skipped << name;
            continue;
        }
        if (!QFile::remove(destination)) {
            report.error = u"Cannot replace %1"_s.arg(name);
            return false;
        }
        if (!moveEntry(source, destination, name, report))
            return false;
    }
    return true;
}

} // namespace

void moveIntoPlace(const QString &staging, const QString &target,
                   const std::function<bool(const QString &name)> &confirmOverwrite,
                   ExtractReport &report)
{
    mergeFolder(staging, target, QString(), confirmOverwrite, report);
}
