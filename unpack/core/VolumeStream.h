#pragma once

#include "unpack/core/SeriesCheck.h"

#include <archive.h>
#include <memory>
#include <string>
#include <vector>

// The volumes of a series as one stream for libarchive, read and sought
// through our own callbacks: libarchive has no wide-character form of
// archive_read_open_filenames, and Windows names need one.
class VolumeStream {
  public:
    explicit VolumeStream(const VolumeSeries &series);
    ~VolumeStream();
    VolumeStream(const VolumeStream &) = delete;
    VolumeStream &operator=(const VolumeStream &) = delete;

    // Opens reader on the volumes; libarchive's status code.
    int open(archive *reader);
    // Why the last read failed, when it was the disk and not the archive.
    const std::string &error() const { return m_error; }

  private:
    static la_ssize_t read(archive *reader, void *self, const void **buffer);
    static la_int64_t seek(archive *reader, void *self, la_int64_t offset, int whence);
    static la_int64_t skip(archive *reader, void *self, la_int64_t request);
    bool useVolume(std::size_t index);

    std::vector<disk::Path> m_volumes;
    std::vector<std::int64_t> m_starts; // where each volume begins in the stream
    std::int64_t m_size = 0;
    std::int64_t m_position = 0;
    std::size_t m_current = 0;
    std::unique_ptr<disk::InputFile> m_file;
    std::vector<char> m_buffer;
    std::string m_error;
};
