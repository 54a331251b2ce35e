#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;

// Files in folders that others may write to (the work folder): a link there
// would send or overwrite its target, a pipe or device would block the window
// on open. These neither follow a link nor block. Each gives nothing on
// success, otherwise the reason in words.

// Opens file (by its name) for reading when that name is a regular file
// itself: not a link to one, not a folder, pipe or device.
std::optional<QString> openRegularFileOnly(QFile &file);

// Writes bytes to a new file beside path and renames it over path, so that a
// link in its place is replaced, never written through, and a failure leaves
// the old file whole.
std::optional<QString> replaceFileNotFollowing(const QString &path, const QByteArray &bytes);
