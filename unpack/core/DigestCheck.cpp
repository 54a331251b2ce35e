/*
 * Checks the data libarchive extracts against the checksums recorded in an ArchiveLayout. The
 * caller runs checkPacked once, calls add with each entry's data in archive order and endEntry at
 * the end of each entry, then calls finish after the last. m_file walks fileHasData and m_stream
 * walks streams in step, and a stream is used only by an entry that has data. Folder checksums are
 * summed across the folder's files and compared when its last file ends.
 */
#include "unpack/core/DigestCheck.h"

#include <algorithm>

namespace {

constexpr std::size_t kChunk = 1 << 20;
constexpr std::size_t kNamesShown = 3;

// Example: a, b and c give "a, b and c"; five names give "a, b, c and 2 more".
std::string namesText(const std::vector<std::string> &names) {
    std::string text;
    for (std::size_t i = 0; i < std::min(names.size(), kNamesShown); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    if (names.size() > kNamesShown)
        text += " and " + std::to_string(names.size() - kNamesShown) + " more";
    return text;
}

} // namespace

DigestCheck::DigestCheck(ArchiveLayout layout, const VolumeSeries &series)
    : m_layout(std::move(layout)), m_series(series) {
    // When offsets are mapped to volumes, every volume is taken to be as large as the first.
    if (!series.volumes.empty())
        m_volumeSize = disk::sizeOf(series.volumes.front()).value_or(0);
}

std::string DigestCheck::volumesOf(std::uint64_t offset, std::uint64_t size) const {
    if (m_volumeSize == 0 || m_series.volumes.empty())
        return {};
    const std::size_t last = m_series.volumes.size() - 1;
    // Example: with 100-byte volumes, offset 150 and size 100, bytes 150 to 249 lie in volumes 1
    // and 2. Indices past the last volume are clamped, and a size of 0 counts as one byte.
    const auto first = std::size_t(std::min<std::uint64_t>(offset / m_volumeSize, last));
    const auto end = std::size_t(std::min<std::uint64_t>(
        (offset + std::max<std::uint64_t>(size, 1) - 1) / m_volumeSize, last));
    const auto name = [&](std::size_t i) { return disk::utf8(m_series.volumes[i].filename()); };
    return first == end ? name(first) : name(first) + " to " + name(end);
}

std::string DigestCheck::damaged(const std::string &what, std::size_t folder) const {
    const FolderLayout &stored = m_layout.folders[folder];
    const std::string volumes = volumesOf(stored.packOffset, stored.packSize);
    return "The archive is damaged: " + what +
           (volumes.empty() ? std::string()
                            : "; it is stored in " + volumes +
                                  " (a volume there is damaged, doubled or from another series)");
}

std::string DigestCheck::storedIn() const {
    if (m_file >= m_layout.fileHasData.size() || !m_layout.fileHasData[m_file] ||
        m_stream >= m_layout.streams.size())
        return {};
    const FolderLayout &stored = m_layout.folders[m_layout.streams[m_stream].folder];
    const std::string volumes = volumesOf(stored.packOffset, stored.packSize);
    return volumes.empty() ? volumes : ", stored in " + volumes;
}

std::string DigestCheck::checkPacked() const {
    for (const PackedDigest &packed : m_layout.packed) {
        std::uint32_t crc = 0;
        std::string chunk;
        // Packed data is read in 1 MiB chunks with the CRC continued across them; the first
        // failing stream ends the check.
        for (std::uint64_t done = 0; done < packed.size; done += chunk.size()) {
            chunk.resize(std::size_t(std::min<std::uint64_t>(kChunk, packed.size - done)));
            std::string error;
            if (!readSeriesBytes(m_series, packed.offset + done, chunk, error))
                return error;
            crc = crc32Of(chunk.data(), chunk.size(), crc);
        }
        if (crc != packed.crc)
            return "The archive is damaged: packed data does not match its checksum; it is "
                   "stored in " +
                   volumesOf(packed.offset, packed.size) +
                   " (a volume there is damaged, doubled or from another series)";
    }
    return {};
}

void DigestCheck::add(const void *data, std::size_t size) {
    // Bytes are counted even past the last stream, so endEntry can still report the entry's size.
    m_bytes += size;
    if (m_stream >= m_layout.streams.size())
        return;
    const StreamLayout &stream = m_layout.streams[m_stream];
    if (stream.crc)
        m_crc = crc32Of(data, size, m_crc);
    if (m_layout.folders[stream.folder].crc)
        m_folderCrc = crc32Of(data, size, m_folderCrc);
}

std::string DigestCheck::endEntry(const std::string &shownName) {
    // The per-entry counters are reset before any return, so the next entry starts from zero
    // whatever this one reported.
    const std::uint64_t bytes = m_bytes;
    const std::uint32_t crc = m_crc;
    m_bytes = 0;
    m_crc = 0;
    if (m_file >= m_layout.fileHasData.size())
        return "The archive is damaged: it holds more entries than its header lists";
    if (!m_layout.fileHasData[m_file++])
        return bytes == 0 ? std::string()
                          : "The archive is damaged: " + shownName + " has data it should not";
    if (m_stream >= m_layout.streams.size())
        return "The archive is damaged: its header lists more data than it holds";
    const StreamLayout &stream = m_layout.streams[m_stream++];
    if (bytes != stream.size)
        return damaged("the data of " + shownName + " is " + std::to_string(bytes) +
                           " bytes long instead of " + std::to_string(stream.size),
                       stream.folder);
    if (stream.crc && crc != *stream.crc)
        return damaged("the data of " + shownName + " does not match its checksum", stream.folder);
    const FolderLayout &folder = m_layout.folders[stream.folder];
    m_folderNames.push_back(shownName);
    // Example: in a folder of three files, the first two files return here and the third compares
    // the folder checksum for all three.
    if (++m_folderStreamsDone < folder.streams)
        return {};
    const std::uint32_t folderCrc = m_folderCrc;
    const std::string names = namesText(m_folderNames);
    // Folder state is cleared before the comparison, so a mismatch does not carry over into the
    // next folder.
    m_folderCrc = 0;
    m_folderStreamsDone = 0;
    m_folderNames.clear();
    if (folder.crc && folderCrc != *folder.crc)
        return damaged("the data of " + names + " does not match the checksum of their block",
                       stream.folder);
    return {};
}

std::string DigestCheck::finish() const {
    // Both cursors must reach their ends; stopping short means entries the header lists never
    // came.
    if (m_file != m_layout.fileHasData.size() || m_stream != m_layout.streams.size())
        return "The archive is damaged: it holds fewer entries than its header lists";
    return {};
}
