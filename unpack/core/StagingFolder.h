#pragma once

#include "unpack/core/Disk.h"
#include "unpack/core/Extraction.h"

#include <optional>
#include <string>

// The hidden folder in the target that entries are written to first:
// ".unpacking-<process id>-<random token>", holding a marker file with the
// same token and the folder "files" for the entries. Only a folder that
// carries both is ever taken for one the program made.
struct StagingFolder {
    disk::Path root;
    disk::Path files;
};

std::optional<StagingFolder> makeStagingFolder(const disk::Path &target, std::string &error);

// Removes the staging folders of runs that ended without removing them:
// their process is gone, or had our own id. Anything else is left alone.
void removeStaleStaging(const disk::Path &target, ExtractReport &report);
