/*
 * Builds each program-folder path by appending a fixed name to AppDir, which must already end in a
 * separator; the system-dependent parts come from SystemFolder's functions.
 */
#include "platform/ProgramFiles.h"

#include "platform/SystemFolder.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

QString runningAppDir() {
    return appDirOfExecutableFolder(QCoreApplication::applicationDirPath());
}

QString asAppDir(const QString &folder) {
    // Both the system separator and '/' count, so a Qt-style path on Windows gets no second
    // separator; an empty folder becomes the separator alone.
    if (folder.endsWith(folderSeparator()) || folder.endsWith(u'/'))
        return folder;
    return folder + folderSeparator();
}

QString settingsFilePath(const QString &appDir) {
    return appDir + u"lorvane.ini"_s;
}

QString helpFilePath(const QString &appDir) {
    return appDir + u"help.pdf"_s;
}

QString archiverPath(const QString &appDir) {
    return appDir + archiverFileName();
}

QString unpackerPath(const QString &appDir) {
    return appDir + u"unpack.exe"_s;
}

QString cleanupScriptPath(const QString &appDir) {
    return appDir + u"del.bat"_s;
}

QString listFilePath(const QString &appDir) {
    return appDir + u"list.bak"_s;
}

QString letterTextPath(const QString &appDir) {
    return appDir + u"message.txt"_s;
}

QString workDirPath(const QString &appDir) {
    // Folder paths end in the separator as well, so names can be appended to them the same way.
    return appDir + u"temp"_s + folderSeparator();
}

QString outboxPath(const QString &appDir) {
    return appDir + u"outbox"_s + folderSeparator();
}
