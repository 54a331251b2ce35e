#pragma once

#include "unpack/core/Disk.h"

#include <optional>
#include <string>
#include <vector>

// unpack [--to FOLDER] [PLACE]
struct CommandLine {
    std::optional<disk::Path> target; // --to FOLDER
    std::optional<disk::Path> place;  // the series' folder or first volume
    bool help = false;
    std::string error; // what is wrong with the arguments
};

CommandLine parseCommandLine(const std::vector<std::string> &arguments);

extern const char *const kUsage;
