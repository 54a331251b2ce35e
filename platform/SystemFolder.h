#pragma once

#include <QString>

// What the program folder's names owe to the system; each system's source
// defines these.

// The separator that ends AppDir and every folder named from it.
QChar folderSeparator();
// AppDir for the folder of the running executable (in Qt's form, '/').
QString appDirOfExecutableFolder(const QString &folder);
// The archiver's file name in the program folder.
QString archiverFileName();
