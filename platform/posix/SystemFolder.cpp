/*
 * POSIX path conventions: '/' as separator, folders ending in '/', and the archiver's name without
 * an extension.
 */
#include "platform/SystemFolder.h"

using namespace Qt::StringLiterals;

QChar folderSeparator() {
    return u'/';
}

QString appDirOfExecutableFolder(const QString &folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString archiverFileName() {
    return u"7za"_s;
}
