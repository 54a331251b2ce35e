#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// Sum of the files' sizes in bytes; a path that is not an existing file counts as zero.
qint64 totalFileSize(const QStringList &paths);

// hint + " - " + the size in MB (1048576 bytes) with the locale's separators
// and two decimals + " MB ".
QString formatSizeLine(const QString &hint, qint64 bytes, const QLocale &locale);
