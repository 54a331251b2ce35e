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
    QStringList failed;  // entries that could not be moved into place, with the reason
    QString leftover;    // the staging folder when it could not be removed
    bool isComplete() const
    {
        return error.isEmpty() && refused.isEmpty() && skipped.isEmpty() && failed.isEmpty()
               && leftover.isEmpty();
    }
};

// Reads the volumes as one stream and extracts every entry into target.
// Entries go to a hidden folder inside target first and are moved into place
// only once the whole archive has been read without error, so a damaged
// archive leaves target as it was. The hidden folder is removed at the end.
ExtractReport extractSeries(const VolumeSeries &series, const QString &target,
                            const ExtractHooks &hooks = {});

// Whether the link at linkPath (relative to root) leads to a place inside
// root, following the links already there as the system would; what does
// not exist yet is judged by its name.
bool linkStaysInside(const QString &root, const QString &linkPath);
