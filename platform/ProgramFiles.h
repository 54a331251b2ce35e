#pragma once

#include <QString>

// The program folder AppDir and every file of it, each named here and nowhere
// else. AppDir ends in the system's folder separator ('/' here, a backslash on
// Windows, where it is also in short 8.3 form wherever the volume keeps short
// names).

// AppDir of the running program: the folder of its executable.
QString runningAppDir();
// A folder as AppDir: the separator added when it does not end in one.
QString asAppDir(const QString &folder);

QString settingsFilePath(const QString &appDir);  // "lorvane.ini"
QString helpFilePath(const QString &appDir);      // "help.pdf"
QString archiverPath(const QString &appDir);      // "7za" here, "7za.exe" on Windows
QString unpackerPath(const QString &appDir);      // "unpack.exe", the recipient's tool
QString cleanupScriptPath(const QString &appDir); // "del.bat"
QString listFilePath(const QString &appDir);      // "list.bak"
QString letterTextPath(const QString &appDir);    // "message.txt"
QString workDirPath(const QString &appDir);       // "temp" and a separator: WorkDir
QString outboxPath(const QString &appDir);        // "outbox" and a separator
