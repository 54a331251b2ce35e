#include "composition/FileSizes.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

qint64 totalFileSize(const QStringList &paths)
{
    qint64 total = 0;
    for (const QString &path : paths) {
        // Opened for reading, as the archiver will: what it cannot read adds nothing.
        QFile file(path);
        if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly))
            total += file.size();
    }
    return total;
}

QString formatSizeLine(const QString &hint, qint64 bytes, const QLocale &locale)
{
    return hint + u" - "_s + locale.toString(double(bytes) / 1048576.0, 'f', 2) + u" MB "_s;
}
