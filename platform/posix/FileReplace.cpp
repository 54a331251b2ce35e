/*
 * Tests and performs the replacement of a file's contents on POSIX. mayWriteFile looks only at
 * permission bits; replaceFileKeepingRights writes through QSaveFile, which either commits all the
 * content or keeps the old file, and then sets the earlier mode again.
 */
#include "platform/FileReplace.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr QFileDevice::Permissions kWriteBits =
    QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
constexpr QFileDevice::Permissions kCurrentUserBits =
    QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

bool modeAllowsWriting(const QFileInfo &info) {
    return (info.permissions() & kWriteBits) != 0;
}

} // namespace

// Any owner, group or other write bit counts: a 0555 folder gives false, and a missing file in a
// 0755 folder gives true.
bool mayWriteFile(const QString &path) {
    const QFileInfo target(path);
    if (!modeAllowsWriting(QFileInfo(target.absolutePath())))
        return false;
    return !target.exists() || modeAllowsWriting(target);
}

bool replaceFileKeepingRights(const QString &path, const QByteArray &bytes) {
    const QFileInfo target(path);
    const bool exists = target.exists();
    const QFileDevice::Permissions mode = target.permissions() & ~kCurrentUserBits;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    if (!file.commit())
        return false;
    if (exists)
        QFile::setPermissions(path, mode);
    return true;
}
