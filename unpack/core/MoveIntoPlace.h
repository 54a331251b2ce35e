#pragma once

#include "unpack/core/Extraction.h"

// Moves everything in staging into target. Folders that exist in both are
// merged; a file or link that exists in both is replaced only when
// confirmOverwrite agrees, otherwise added to report.kept. A folder never
// replaces a file nor a file a folder. An entry that cannot be moved is added
// to report.failed and the rest still moved. Counts what was moved in
// report.files and report.bytes. Stops early when a stop is requested.
void moveIntoPlace(const disk::Path &staging, const disk::Path &target,
                   const std::function<bool(const std::string &name)> &confirmOverwrite,
                   ExtractReport &report);
