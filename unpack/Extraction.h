#pragma once

#include "unpack/SeriesCheck.h"

#include <QString>
#include <QStringList>
#include <functional>

struct ExtractHooks {
    // Bytes of the series read so far, of the archive's size.
    std::function<void(qint64 done, qint64 total)> progress;
    // Asked for each file already in the target folder; without it such files are kept.
    std::function<bool(const QString &name)> confirmOverwrite;
};

struct ExtractReport {
    QString error;       // the archive could not be read whole: nothing was written
    int files = 0;       // files and links put in place
    qint64 bytes = 0;    // their size
    QStringList refused; // entries that would land outside the target, with the reason
    QStringList skipped; // names already in the target that were left as they were
    bool isComplete() const { return error.isEmpty() && refused.isEmpty() && skipped.isEmpty(); }
};

// Reads the volumes as one stream and extracts every entry into target.
// Entries go to a hidden folder inside target first and are moved into place
// only once the whole archive has been read without error, so a damaged
// archive leaves target as it was.
ExtractReport extractSeries(const VolumeSeries &series, const QString &target,
                            const ExtractHooks &hooks = {});

// Whether a link stored at entryPath and pointing at linkTarget stays inside
// the folder the entry is extracted into.
bool linkStaysInside(const QString &entryPath, const QString &linkTarget);
