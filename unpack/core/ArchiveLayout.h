#pragma once

#include "unpack/core/SeriesCheck.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the 7z header records about where the data lies and which checksums
// guard it. libarchive checks only some of these; the rest are ours to check.
struct FolderLayout {
    std::uint64_t packOffset = 0;     // where its packed data begins, from the archive's start
    std::uint64_t packSize = 0;       // all its packed streams together
    std::optional<std::uint32_t> crc; // of its whole unpacked output
    std::uint64_t streams = 0;        // the files whose data it holds
};

struct StreamLayout {
    std::size_t folder = 0;
    std::uint64_t size = 0;
    std::optional<std::uint32_t> crc;
};

struct PackedDigest {
    std::uint64_t offset = 0; // from the archive's start
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

struct ArchiveLayout {
    std::vector<FolderLayout> folders;
    std::vector<StreamLayout> streams; // one per file with data, in the order of the files
    std::vector<bool> fileHasData;     // per file, in the order the header lists them
    std::vector<PackedDigest> packed;  // the packed streams that carry a checksum
};

// Reads and parses the header of the series' archive, decoding it when
// 7-Zip has packed it. Empty with error set when it cannot be read whole.
std::optional<ArchiveLayout> readLayout(const VolumeSeries &series, std::string &error);

// Reads size bytes from offset of the series taken as one archive into buffer.
bool readSeriesBytes(const VolumeSeries &series, std::uint64_t offset, std::string &buffer,
                     std::string &error);

// The standard CRC-32 that 7-Zip records, continued from crc.
std::uint32_t crc32Of(const void *data, std::size_t size, std::uint32_t crc = 0);
