#pragma once

#include "unpack/core/SeriesCheck.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ExtractHooks {
    // Bytes of files written so far, of all the archive holds; false stops the run.
    std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
    // Asked for each file already in the target folder; without it such files are kept.
    std::function<bool(const std::string &name)> confirmOverwrite;
    // The free space of a folder; the system's figure when not set.
    std::function<std::optional<std::uint64_t>(const disk::Path &folder)> freeSpace;
};

// Entry names in these lists are shown with control characters escaped,
// each followed by the reason in parentheses.
struct ExtractReport {
    std::string error;                // the archive could not be read whole: nothing was written
    bool stopped = false;             // cancelled or ended by a signal
    int files = 0;                    // files and links put in place
    std::uint64_t bytes = 0;          // their size
    std::vector<std::string> refused; // entries that may not be written, each with its reason
    std::vector<std::string> notMade; // links on Windows, FIFOs and devices
    std::vector<std::string> kept;    // names already in the target that were left as they were
    std::vector<std::string> failed;  // entries that could not be moved into place
    std::string leftover;             // the staging folder when it could not be removed
    std::string staleRemoved;         // the staging folder of an interrupted run, now removed
    bool isComplete() const {
        return error.empty() && !stopped && refused.empty() && notMade.empty() && kept.empty() &&
               failed.empty() && leftover.empty();
    }
};

// Reads the volumes as one stream and extracts every entry into target.
// Entries go to a hidden folder inside target first and are moved into place
// only once the whole archive has been read without error, so a damaged
// archive leaves target as it was. The hidden folder is removed at the end,
// also when the run is stopped.
ExtractReport extractSeries(const VolumeSeries &series, const disk::Path &target,
                            const ExtractHooks &hooks = {});

// Asks a running extraction to stop; safe to call from a signal handler.
void requestStop();
bool stopRequested();
