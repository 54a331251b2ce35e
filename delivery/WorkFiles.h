#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Files of a series: anyone who can write the work folder could have put a
// link there (its target would go out, or be written through) or a FIFO (an
// open would block the window). These neither follow a link nor block.

// Opens file for reading when its name is a regular file, not a link to one.
// Otherwise throws AppError "Cannot read <what>: <why>".
void openRegularFile(QFile &file, const QString &what);

// Writes bytes to a new file beside path and renames it over path, so a link
// in its place is replaced, never written through, and a failure leaves the
// old file. Throws AppError when it cannot.
void replaceFileWith(const QString &path, const QByteArray &bytes);
