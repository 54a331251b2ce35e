#pragma once

#include "unpack/core/ArchiveLayout.h"

#include <string>
#include <vector>

// Follows the data of every entry as libarchive hands it out and checks it
// against every checksum the header records: each file's, each folder's
// (libarchive checks none where a folder holds several files) and each
// packed stream's. Each damage found is told with the volumes that hold it.
class DigestCheck {
  public:
    DigestCheck(ArchiveLayout layout, const VolumeSeries &series);
    // Reads the packed streams that carry a checksum; the damage found, or empty.
    std::string checkPacked() const;
    // Data of the entry being read.
    void add(const void *data, std::size_t size);
    // Ends the entry being read; the damage found, or empty.
    std::string endEntry(const std::string &shownName);
    // After the last entry; the damage found, or empty.
    std::string finish() const;
    // ", stored in a.7z.002 to a.7z.003": the volumes of the entry being read.
    std::string storedIn() const;

  private:
    std::string volumesOf(std::uint64_t offset, std::uint64_t size) const;
    std::string damaged(const std::string &what, std::size_t folder) const;

    ArchiveLayout m_layout;
    const VolumeSeries &m_series;
    std::uint64_t m_volumeSize = 0;
    std::size_t m_file = 0;   // the entry being read
    std::size_t m_stream = 0; // the data it would have
    std::uint64_t m_bytes = 0;
    std::uint32_t m_crc = 0;
    std::uint32_t m_folderCrc = 0;
    std::uint64_t m_folderStreamsDone = 0;
    std::vector<std::string> m_folderNames;
};
