#pragma once

#include <QByteArray>
#include <QString>

// Whether the program may write the file at path (which need not exist yet),
// in the system's own terms: here the write bits of the file and its folder,
// which a privileged user would write through otherwise; on Windows the
// file's read-only attribute.
bool mayWriteFile(const QString &path);

// Writes bytes to a new file beside path and puts it in place of the old one,
// which keeps its rights (mode bits here, access list and attributes on
// Windows): a crash or a full disk never leaves half a file. False on any
// failure, the old file then whole.
bool replaceFileKeepingRights(const QString &path, const QByteArray &bytes);
