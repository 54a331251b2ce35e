/*
 * Sums the sizes of the attachment files and turns a byte count into the line that shows the
 * attachment size.
 */
#include "composition/FileSizes.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

qint64 totalFileSize(const QStringList &paths) {
    qint64 total = 0;
    for (const QString &path : paths) {
        // What the archiver could not read adds nothing.
        const QFileInfo info(path);
        if (info.isFile() && info.isReadable())
            total += info.size();
    }
    return total;
}

QString formatSizeLine(const QString &hint, qint64 bytes, const QLocale &locale) {
    // For example, 1572864 bytes gives "hint - 1.50 MB " in an English locale.
    return hint + u" - "_s + locale.toString(double(bytes) / 1048576.0, 'f', 2) + u" MB "_s;
}
