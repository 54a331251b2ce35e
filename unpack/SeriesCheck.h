#pragma once

#include <QString>
#include <QStringList>

// The volumes of one 7-Zip archive cut by "7za a -v...": "a.7z.001" and onward.
struct VolumeSeries {
    QStringList volumes; // full paths, first volume first
    qint64 archiveSize = 0;
};

struct SeriesCheck {
    VolumeSeries series;
    QString error; // what is wrong with the series; empty when it is whole
    bool isWhole() const { return error.isEmpty(); }
};

// "001".."999", then "1000" and on: the numbering 7-Zip gives its volumes.
QString volumeSuffix(qint64 number);

// The whole archive's size as its start header gives it (32 bytes of start
// header + next header offset + next header size), or -1 when the bytes are
// not an intact 7z start header.
qint64 archiveSizeFromStartHeader(const QByteArray &startHeader);

// place is a folder holding "a.7z.001" or the path of a first volume. The
// series is whole when every volume the archive's size calls for is there
// with the size 7-Zip gave it.
SeriesCheck checkSeries(const QString &place);
