/*
 * Checks that a multi-volume 7z series is complete before it is unpacked. checkSeries finds the
 * path of volume 1 and reads its 32-byte start header through readStart and
 * archiveSizeFromStartHeader to learn the whole archive's size. It takes the first volume's size
 * as the size of every volume but the last. From those two numbers it derives how many volumes
 * there must be and the exact size of each, then looks for every one on disk. The first problem
 * found ends the check and becomes SeriesCheck::error, and series.archiveSize is set only when the
 * series is whole.
 */
#include "unpack/core/SeriesCheck.h"

#include <array>
#include <cstdio>

namespace {

// The bytes read from the start of volume 1; the fields read below lie at offsets 8, 12 and 20
// within them.
constexpr std::size_t kStartHeaderSize = 32;
// A forged start header can call for billions of volumes; no real series
// comes near this many.
constexpr std::int64_t kMostVolumes = 99'999;
constexpr std::array<unsigned char, 6> kSignature = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
// How many missing volumes missingMessage names before it gives the rest as a count.
constexpr std::size_t kNamedMissing = 5;

// Bitwise CRC-32 with the reflected polynomial 0xEDB88320, started and finished with all ones; 0u
// - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is XORed
// in only then.
std::uint32_t crc32(const char *data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= static_cast<unsigned char>(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Assembles a T from sizeof(T) bytes at offset, least significant first, by walking from the
// highest byte down and shifting left: bytes 01 02 give 0x0201 for a uint16_t. The caller must
// ensure offset + sizeof(T) fits in bytes.
template <typename T> T littleEndianAt(const std::string &bytes, std::size_t offset) {
    T value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        value = T(value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

std::string nameOf(const disk::Path &path) {
    return disk::utf8(path.filename());
}

// The path of volume 1 with the trailing "001" cut off, or empty when place names none.
std::string seriesBase(const disk::Path &place) {
    const disk::Path full = disk::absolute(place);
    // A folder stands for the series inside it, so a.7z. is appended; the result ends in a dot,
    // ready for volumeSuffix.
    if (disk::statusOf(full).kind == disk::Kind::Folder)
        return disk::utf8(full / disk::fromUtf8("a.7z."));
    const std::string path = disk::utf8(full);
    // Cutting three characters keeps the dot: /x/a.7z.001 gives /x/a.7z., and any path not ending
    // in .001 gives empty.
    return path.ends_with(".001") ? path.substr(0, path.size() - 3) : std::string();
}

std::string readStart(const disk::Path &path, std::string &error) {
    disk::InputFile file;
    if (!file.open(path, error))
        return {};
    std::string bytes(kStartHeaderSize, '\0');
    const std::int64_t got = file.readAt(0, bytes.data(), bytes.size(), error);
    // A file shorter than the header yields a shorter string, which archiveSizeFromStartHeader
    // rejects; a read that returns nothing positive yields an empty string.
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

// A FIFO would keep the program waiting for a writer, a device for ever.
std::string notAFile(const disk::Path &path) {
    return nameOf(path) + " is not a regular file (a link, a FIFO or a device): only the "
                          "volumes as they arrived can be read";
}

// The first few missing volumes by name, the rest as a number: a series
// still arriving can lack hundreds.
std::string missingMessage(const std::vector<std::string> &named, std::int64_t count) {
    // With more than one missing, e.g. 7 missing and 5 named, the text lists the five names and
    // then "and 2 more".
    if (count == 1)
        return named.front() + " is missing";
    std::string names;
    for (const std::string &name : named)
        names += (names.empty() ? "" : ", ") + name;
    if (count > std::int64_t(named.size()))
        names += " and " + std::to_string(count - std::int64_t(named.size())) + " more";
    return names + " are missing";
}

} // namespace

std::string volumeSuffix(std::int64_t number) {
    char suffix[24];
    // At least three digits, zero-padded: 1 gives 001, 1000 gives 1000; 24 characters hold any
    // int64.
    std::snprintf(suffix, sizeof suffix, "%03lld", static_cast<long long>(number));
    return suffix;
}

std::int64_t archiveSizeFromStartHeader(const std::string &startHeader) {
    if (startHeader.size() < kStartHeaderSize ||
        !std::equal(kSignature.begin(), kSignature.end(), startHeader.begin(),
                    [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }))
        return -1;
    // The stored CRC at offset 8 covers the 20 bytes from offset 12, so any change to the
    // next-header offset or size fails this test.
    if (crc32(startHeader.data() + 12, 20) != littleEndianAt<std::uint32_t>(startHeader, 8))
        return -1;
    const auto nextHeaderOffset = littleEndianAt<std::uint64_t>(startHeader, 12);
    const auto nextHeaderSize = littleEndianAt<std::uint64_t>(startHeader, 20);
    constexpr std::uint64_t kLimit = std::uint64_t(1) << 62; // keeps the sum in range
    if (nextHeaderOffset > kLimit || nextHeaderSize > kLimit)
        return -1;
    return std::int64_t(kStartHeaderSize + nextHeaderOffset + nextHeaderSize);
}

SeriesCheck checkSeries(const disk::Path &place) {
    SeriesCheck check;
    const std::string base = seriesBase(place);
    if (base.empty()) {
        check.error = disk::utf8(place) + " is not the first volume of a series (a.7z.001)";
        return check;
    }
    const disk::Path firstPath = disk::fromUtf8(base + volumeSuffix(1));
    const std::optional<std::uint64_t> firstSize = disk::sizeOf(firstPath);
    if (!firstSize) {
        check.error = "No series here: " + disk::utf8(firstPath) + " is missing";
        return check;
    }
    if (disk::statusOf(firstPath).kind != disk::Kind::File) {
        check.error = notAFile(firstPath);
        return check;
    }
    std::string readError;
    // The read error is tested first: an unreadable file also yields a short string and -1, and
    // would otherwise be reported as damaged.
    const std::int64_t archiveSize = archiveSizeFromStartHeader(readStart(firstPath, readError));
    if (!readError.empty()) {
        check.error = "Cannot read " + disk::utf8(firstPath) + ": " + readError;
        return check;
    }
    if (archiveSize < 0) {
        check.error = nameOf(firstPath) + " is damaged or is not a 7-Zip archive";
        return check;
    }

    // Every volume but the last has the first one's size.
    const auto volumeSize = std::int64_t(*firstSize);
    const disk::Path secondPath = disk::fromUtf8(base + volumeSuffix(2));
    // A second volume bigger than the first can only mean the first was cut short, since all
    // volumes but the last share one size.
    if (const auto second = disk::sizeOf(secondPath);
        second && std::int64_t(*second) > volumeSize) {
        check.error = nameOf(firstPath) + " is damaged: it is shorter than " + nameOf(secondPath);
        return check;
    }
    // Ceiling division. volumeSize is at least 32 here, because a shorter first volume fails the
    // header check. Example: an archive of 250 bytes in volumes of 100 gives 3 volumes.
    const std::int64_t count = (archiveSize + volumeSize - 1) / volumeSize;
    if (count > kMostVolumes) {
        check.error = nameOf(firstPath) + " is damaged: its start header calls for " +
                      std::to_string(count) + " volumes";
        return check;
    }

    std::vector<std::string> missing;
    std::int64_t missingCount = 0;
    std::vector<std::uint64_t> sizes;
    // Every expected path is recorded, present or not. A missing volume's size is kept as 0 so
    // sizes stays aligned with volumes, and the loop goes on to count all missing ones.
    for (std::int64_t n = 1; n <= count; ++n) {
        const disk::Path path = disk::fromUtf8(base + volumeSuffix(n));
        check.series.volumes.push_back(path);
        const std::optional<std::uint64_t> size = disk::sizeOf(path);
        sizes.push_back(size.value_or(0));
        // A path that exists but is not a regular file ends the check at once, before any
        // missing-volume message.
        if (size && disk::statusOf(path).kind != disk::Kind::File) {
            check.error = notAFile(path);
            return check;
        }
        if (size)
            continue;
        if (missing.size() < kNamedMissing)
            missing.push_back(nameOf(path));
        ++missingCount;
    }
    if (missingCount > 0) {
        check.error = missingMessage(missing, missingCount);
        return check;
    }
    for (std::int64_t n = 1; n <= count; ++n) {
        const std::int64_t expected =
            n < count ? volumeSize : archiveSize - (count - 1) * volumeSize;
        if (std::int64_t(sizes[std::size_t(n - 1)]) != expected) {
            check.error = nameOf(check.series.volumes[std::size_t(n - 1)]) +
                          " is damaged: " + std::to_string(sizes[std::size_t(n - 1)]) +
                          " bytes instead of " + std::to_string(expected);
            return check;
        }
    }
    check.series.archiveSize = archiveSize;
    return check;
}
