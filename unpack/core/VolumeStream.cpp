/*
 * Presents a series of volume files to libarchive as one continuous byte stream. The constructor
 * records where each volume begins, and the read, seek and skip callbacks that open() installs
 * move one shared position over that joined range. Each read finds the volume holding the
 * position, keeps only that one file open, and returns at most one block that never crosses into
 * the next volume. A disk failure is kept in m_error as well as handed to libarchive, so the
 * caller can tell it apart from a fault in the archive.
 */
#include "unpack/core/VolumeStream.h"

#include <algorithm>
#include <archive.h>
#include <cstdio>

namespace {

// The size of the shared buffer, and so the most a single read returns.
constexpr std::size_t kBlockSize = 1 << 20;

} // namespace

VolumeStream::VolumeStream(const VolumeSeries &series)
    : m_volumes(series.volumes), m_buffer(kBlockSize) {
    // The series check has measured every volume: all but the last are as
    // long as the first.
    for (const disk::Path &volume : m_volumes) {
        // Starts are cumulative: volumes of 100, 100 and 50 bytes give starts 0, 100 and 200 and a
        // total size of 250.
        m_starts.push_back(m_size);
        // A volume whose size cannot be read counts as 0 bytes long.
        m_size += std::int64_t(disk::sizeOf(volume).value_or(0));
    }
}

VolumeStream::~VolumeStream() = default;

int VolumeStream::open(archive *reader) {
    // The callbacks are static and find this object through the callback data, so the object must
    // outlive the reader's use of them.
    archive_read_set_read_callback(reader, &VolumeStream::read);
    archive_read_set_seek_callback(reader, &VolumeStream::seek);
    archive_read_set_skip_callback(reader, &VolumeStream::skip);
    archive_read_set_callback_data(reader, this);
    return archive_read_open1(reader);
}

bool VolumeStream::useVolume(std::size_t index) {
    // The open volume is kept while reads stay inside it; moving to another index replaces, and so
    // closes, the previous file.
    if (m_file && m_current == index)
        return true;
    m_file = std::make_unique<disk::InputFile>();
    m_current = index;
    if (m_file->open(m_volumes[index], m_error))
        return true;
    m_error = "Cannot read " + disk::utf8(m_volumes[index]) + ": " + m_error;
    // On failure no file is kept, so the next read tries to open the volume again.
    m_file.reset();
    return false;
}

la_ssize_t VolumeStream::read(archive *reader, void *self, const void **buffer) {
    auto *stream = static_cast<VolumeStream *>(self);
    *buffer = stream->m_buffer.data();
    // Returning 0 tells libarchive the stream has ended.
    if (stream->m_position >= stream->m_size)
        return 0;
    const auto after =
        std::upper_bound(stream->m_starts.begin(), stream->m_starts.end(), stream->m_position);
    // upper_bound finds the first volume starting after the position, and the one before it holds
    // the position: with starts 0, 100 and 200, position 150 gives index 1.
    const auto index = std::size_t(after - stream->m_starts.begin()) - 1;
    if (!stream->useVolume(index)) {
        archive_set_error(reader, -1, "%s", stream->m_error.c_str());
        return -1;
    }
    const std::int64_t end =
        index + 1 < stream->m_starts.size() ? stream->m_starts[index + 1] : stream->m_size;
    const auto wanted =
        std::size_t(std::min<std::int64_t>(end - stream->m_position, std::int64_t(kBlockSize)));
    std::string error;
    const std::int64_t got = stream->m_file->readAt(stream->m_position - stream->m_starts[index],
                                                    stream->m_buffer.data(), wanted, error);
    // Zero bytes here means the file is shorter than the size measured for it.
    if (got <= 0) {
        stream->m_error = "Cannot read " + disk::utf8(stream->m_volumes[index]) + ": " +
                          (got < 0 ? error : std::string("it ended early"));
        archive_set_error(reader, -1, "%s", stream->m_error.c_str());
        return -1;
    }
    stream->m_position += got;
    return got;
}

la_int64_t VolumeStream::seek(archive *, void *self, la_int64_t offset, int whence) {
    auto *stream = static_cast<VolumeStream *>(self);
    // SEEK_END counts from the joined size of all volumes.
    const std::int64_t base = whence == SEEK_SET   ? 0
                              : whence == SEEK_CUR ? stream->m_position
                                                   : stream->m_size;
    const std::int64_t target = base + offset;
    if (target < 0)
        return ARCHIVE_FATAL;
    // A target past the end is held at the end, and the new position is returned.
    stream->m_position = std::min(target, stream->m_size);
    return stream->m_position;
}

la_int64_t VolumeStream::skip(archive *, void *self, la_int64_t request) {
    auto *stream = static_cast<VolumeStream *>(self);
    const std::int64_t skipped =
        std::min<std::int64_t>(request, stream->m_size - stream->m_position);
    stream->m_position += std::max<std::int64_t>(skipped, 0);
    return std::max<std::int64_t>(skipped, 0);
}
