#pragma once

#include "unpack/core/Disk.h"

#include <cstdint>
#include <string>
#include <vector>

// The volumes of one 7-Zip archive cut by "7za a -v...": "a.7z.001" and onward.
struct VolumeSeries {
    std::vector<disk::Path> volumes; // absolute paths, first volume first
    std::int64_t archiveSize = 0;
};

struct SeriesCheck {
    VolumeSeries series;
    std::string error; // what is wrong with the series; empty when it is whole
    bool isWhole() const { return error.empty(); }
};

// "001".."999", then "1000" and on: the numbering 7-Zip gives its volumes.
std::string volumeSuffix(std::int64_t number);

// The whole archive's size as its start header gives it (32 bytes of start
// header + next header offset + next header size), or -1 when the bytes are
// not an intact 7z start header.
std::int64_t archiveSizeFromStartHeader(const std::string &startHeader);

// place is a folder holding "a.7z.001" or the path of a first volume. The
// series is whole when every volume the archive's size calls for is there
// with the size 7-Zip gave it.
SeriesCheck checkSeries(const disk::Path &place);
