/*
 * Wraps the regular-file helpers, which report a failure as an optional reason, into calls that
 * throw AppError carrying that reason.
 */
#include "delivery/WorkFiles.h"

#include "platform/RegularFile.h"
#include "settings/AppError.h"

#include <QFile>

using namespace Qt::StringLiterals;

void openRegularFile(QFile &file, const QString &what) {
    if (const std::optional<QString> why = openRegularFileOnly(file))
        throw AppError(u"Cannot read %1: %2"_s.arg(what, *why));
}

void replaceFileWith(const QString &path, const QByteArray &bytes) {
    // A write failure names the path itself, while a read failure names the caller's own
    // description of the file.
    if (const std::optional<QString> why = replaceFileNotFollowing(path, bytes))
        throw AppError(u"Cannot write %1: %2"_s.arg(path, *why));
}
