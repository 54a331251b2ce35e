/*
 * Reads the 7z archive's header from a series of volumes and turns it into an ArchiveLayout of
 * folders, per-file data streams and checksums. readLayout reads the fixed start header and
 * fetches the header it points to with readSeriesBytes, then checks that header's CRC. When the
 * header is packed, readStreamsInfo describes it and decodeHeader unpacks it with liblzma;
 * readHeader then parses the result. All parsing goes through one HeaderReader that only moves
 * forward, so the read functions must run in the order the header stores its sections. Parse
 * failures are thrown as Damaged and read failures as Unreadable, and readLayout alone turns both
 * into error text.
 */
#include "unpack/core/ArchiveLayout.h"

#include <lzma.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// The fixed header at the archive's very start; every offset the header gives counts from its end,
// so this size is added to each of them.
constexpr std::size_t kStartHeaderSize = 32;
// A header larger than this is no header 7-Zip wrote: millions of names fit.
constexpr std::uint64_t kLargestHeader = std::uint64_t(256) << 20;

// Property ids in the header; each section and each optional list inside it ends with kEnd.
enum Property : std::uint64_t {
    kEnd = 0x00,
    kHeader = 0x01,
    kArchiveProperties = 0x02,
    kAdditionalStreamsInfo = 0x03,
    kMainStreamsInfo = 0x04,
    kFilesInfo = 0x05,
    kPackInfo = 0x06,
    kUnpackInfo = 0x07,
    kSubStreamsInfo = 0x08,
    kSize = 0x09,
    kCrc = 0x0A,
    kFolder = 0x0B,
    kCodersUnpackSize = 0x0C,
    kNumUnpackStream = 0x0D,
    kEmptyStream = 0x0E,
    kEncodedHeader = 0x17,
};

// Thrown for a header that breaks the format; readLayout puts reason after "The archive is
// damaged: ".
struct Damaged {
    std::string reason;
};

// Thrown when volume bytes cannot be read; message is already the full text built by
// readSeriesBytes.
struct Unreadable {
    std::string message;
};

struct Coder {
    std::string id;
    std::string properties;
};

// packedStreams is how many consecutive pack streams the folder takes, and unpackSize is the size
// of mainOut only. streams starts at 1, so a folder holds one file when no sub-stream counts are
// given.
struct Folder {
    std::vector<Coder> coders;
    std::uint64_t packedStreams = 0;
    std::uint64_t mainOut = 0; // the output stream that feeds no other coder
    std::uint64_t unpackSize = 0;
    std::optional<std::uint32_t> crc;
    std::uint64_t streams = 1;
};

// streams gets one entry per file with data, in folder order.
struct StreamsInfo {
    std::uint64_t packPos = 0;
    std::vector<std::uint64_t> packSizes;
    std::vector<std::optional<std::uint32_t>> packCrcs;
    std::vector<Folder> folders;
    std::vector<StreamLayout> streams;
};

// The header's bytes, read front to back; any read past the end means damage.
class HeaderReader {
  public:
    explicit HeaderReader(const std::string &bytes) : m_bytes(bytes) {}

    std::uint8_t byte() {
        if (m_at >= m_bytes.size())
            throw Damaged{"its header ends early"};
        return static_cast<std::uint8_t>(m_bytes[m_at++]);
    }
    std::string bytes(std::uint64_t count) {
        // m_at never exceeds the size, so the subtraction cannot wrap, and comparing this way also
        // keeps a huge count from overflowing m_at.
        if (count > m_bytes.size() - m_at)
            throw Damaged{"its header ends early"};
        std::string part = m_bytes.substr(m_at, std::size_t(count));
        m_at += std::size_t(count);
        return part;
    }
    // 7-Zip's numbers: the leading one bits of the first byte count the bytes that follow.
    std::uint64_t number() {
        // Example: a first byte of 0x85 has its top bit set, so one byte follows (say 0x10),
        // giving 0x10. Bit 0x40 is clear, so the remaining low bits 0x05 go above it, giving
        // 0x0510. A first byte of 0xFF takes all eight following bytes.
        const std::uint8_t first = byte();
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i) {
            const std::uint8_t mask = std::uint8_t(0x80 >> i);
            if ((first & mask) == 0)
                return value | (std::uint64_t(first & (mask - 1)) << (8 * i));
            value |= std::uint64_t(byte()) << (8 * i);
        }
        return value;
    }
    // A count of things each taking at least a byte of the header.
    std::uint64_t count() {
        // Bounding a count by the header's length keeps a damaged count from sizing a huge vector
        // before any item is read.
        const std::uint64_t value = number();
        if (value > m_bytes.size())
            throw Damaged{"its header counts more items than it holds"};
        return value;
    }
    std::uint32_t uint32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t(byte()) << (8 * i);
        return value;
    }
    void expect(std::uint64_t property) {
        if (number() != property)
            throw Damaged{"its header is malformed"};
    }
    // Bits go most significant first: bit i is bit 7 - i%8 of byte i/8, and a new byte is read
    // every eight bits.
    std::vector<bool> bits(std::uint64_t count) {
        std::vector<bool> set;
        std::uint8_t current = 0;
        for (std::uint64_t i = 0; i < count; ++i) {
            if (i % 8 == 0)
                current = byte();
            set.push_back((current & (0x80 >> (i % 8))) != 0);
        }
        return set;
    }
    std::vector<std::optional<std::uint32_t>> digests(std::uint64_t count) {
        // A nonzero first byte means every item has a checksum. Otherwise a bit vector says which
        // items do, and only those get a 32-bit value, read little-endian.
        const bool all = byte() != 0;
        const std::vector<bool> defined = all ? std::vector<bool>(count, true) : bits(count);
        std::vector<std::optional<std::uint32_t>> crcs;
        for (const bool isDefined : defined)
            crcs.push_back(isDefined ? std::optional(uint32()) : std::nullopt);
        return crcs;
    }

  private:
    const std::string &m_bytes;
    std::size_t m_at = 0;
};

// An overflowing sum means the header's sizes cannot be real, so it is reported as damage.
std::uint64_t checkedSum(std::uint64_t a, std::uint64_t b) {
    if (b > UINT64_MAX - a)
        throw Damaged{"its header gives sizes past any disk"};
    return a + b;
}

// Pack sizes and checksums may follow the count in either order, each list sized by that count;
// any other property is rejected.
void readPackInfo(HeaderReader &reader, StreamsInfo &info) {
    info.packPos = reader.number();
    const std::uint64_t count = reader.count();
    info.packSizes.assign(count, 0);
    info.packCrcs.assign(count, std::nullopt);
    for (std::uint64_t id = reader.number(); id != kEnd; id = reader.number()) {
        if (id == kSize)
            for (std::uint64_t &size : info.packSizes)
                size = reader.number();
        else if (id == kCrc)
            info.packCrcs = reader.digests(count);
        else
            throw Damaged{"its header is malformed"};
    }
}

// outStreams is handed back because readUnpackInfo needs each folder's output count to read its
// unpack sizes.
Folder readFolder(HeaderReader &reader, std::uint64_t &outStreams) {
    Folder folder;
    const std::uint64_t coders = reader.count();
    std::uint64_t inStreams = 0;
    outStreams = 0;
    for (std::uint64_t i = 0; i < coders; ++i) {
        const std::uint8_t flags = reader.byte();
        // Either of the two top flag bits set is refused. The low four bits give the id's length,
        // 0x10 adds explicit stream counts and 0x20 adds a property blob.
        if (flags & 0xC0)
            throw Damaged{"its header names a coder this program does not know"};
        Coder coder;
        coder.id = reader.bytes(flags & 0x0F);
        const bool complex = flags & 0x10;
        inStreams += complex ? reader.count() : 1;
        outStreams += complex ? reader.count() : 1;
        if (flags & 0x20)
            coder.properties = reader.bytes(reader.count());
        folder.coders.push_back(coder);
    }
    // Each bind pair joins one output to one input, so outputs minus one inputs are bound; this
    // check keeps the packed-stream count below from wrapping.
    if (outStreams == 0 || outStreams - 1 > inStreams)
        throw Damaged{"its header is malformed"};
    std::vector<bool> outBound(outStreams, false);
    for (std::uint64_t pair = 0; pair + 1 < outStreams; ++pair) {
        reader.number(); // the bound input stream
        const std::uint64_t out = reader.number();
        if (out >= outStreams)
            throw Damaged{"its header is malformed"};
        outBound[out] = true;
    }
    // Example: two simple coders give 2 inputs and 2 outputs; one pair binds an input, which
    // leaves 1 packed stream.
    folder.packedStreams = inStreams - (outStreams - 1);
    // Packed stream indices are listed only when there are several; they are read and dropped.
    if (folder.packedStreams > 1)
        for (std::uint64_t i = 0; i < folder.packedStreams; ++i)
            reader.number();
    // The output no bind pair names is the folder's result and the one whose unpack size is kept.
    folder.mainOut =
        std::uint64_t(std::find(outBound.begin(), outBound.end(), false) - outBound.begin());
    return folder;
}

void readUnpackInfo(HeaderReader &reader, StreamsInfo &info) {
    reader.expect(kFolder);
    const std::uint64_t count = reader.count();
    // A nonzero byte means the folders are stored elsewhere in the archive, and that is not
    // followed.
    if (reader.byte() != 0)
        throw Damaged{"its header points outside itself"};
    std::vector<std::uint64_t> outStreams(count);
    for (std::uint64_t i = 0; i < count; ++i)
        info.folders.push_back(readFolder(reader, outStreams[i]));
    reader.expect(kCodersUnpackSize);
    // Every output stream of every folder has a size, in order; only the main output's size is
    // kept as the folder's unpacked size.
    for (std::uint64_t i = 0; i < count; ++i) {
        Folder &folder = info.folders[i];
        for (std::uint64_t out = 0; out < outStreams[i]; ++out) {
            const std::uint64_t size = reader.number();
            if (out == folder.mainOut)
                folder.unpackSize = size;
        }
    }
    // Folder checksums are optional; digests(count) gives one entry per folder, unset where a
    // folder has none.
    for (std::uint64_t id = reader.number(); id != kEnd; id = reader.number()) {
        if (id != kCrc)
            throw Damaged{"its header is malformed"};
        const auto crcs = reader.digests(count);
        for (std::uint64_t i = 0; i < count; ++i)
            info.folders[i].crc = crcs[i];
    }
}

void readSubStreamsInfo(HeaderReader &reader, StreamsInfo &info) {
    // Counts, sizes and checksums follow in that order, each optional; without counts every folder
    // keeps its default of one file.
    std::uint64_t id = reader.number();
    if (id == kNumUnpackStream) {
        for (Folder &folder : info.folders)
            folder.streams = reader.count();
        id = reader.number();
    }
    std::vector<std::uint64_t> sizes;
    for (const Folder &folder : info.folders) {
        if (folder.streams == 0)
            continue;
        if (folder.streams > 1 && id != kSize)
            throw Damaged{"its header is malformed"};
        // Only n-1 sizes are stored for a folder of n files, and the last file gets what remains.
        // Example: unpackSize 100 with sizes 30 and 50 gives 30, 50 and 20.
        std::uint64_t sum = 0;
        for (std::uint64_t i = 1; i < folder.streams && id == kSize; ++i) {
            sizes.push_back(reader.number());
            sum = checkedSum(sum, sizes.back());
        }
        if (sum > folder.unpackSize)
            throw Damaged{"its header gives files more data than their folder holds"};
        sizes.push_back(folder.unpackSize - sum);
    }
    if (id == kSize)
        id = reader.number();
    // A folder of one file carries that file's checksum itself.
    std::uint64_t unknown = 0;
    // Example: folders of 3 files, 1 file with a folder checksum and 1 file without one list 3 + 0
    // + 1 = 4 checksums.
    for (const Folder &folder : info.folders)
        if (folder.streams != 1 || !folder.crc)
            unknown += folder.streams;
    std::vector<std::optional<std::uint32_t>> crcs;
    for (; id != kEnd; id = reader.number()) {
        if (id != kCrc)
            throw Damaged{"its header is malformed"};
        crcs = reader.digests(unknown);
    }
    // next walks crcs in the same order in which unknown counted them, so each listed checksum
    // lands on the stream it belongs to.
    std::size_t next = 0;
    for (std::size_t f = 0; f < info.folders.size(); ++f) {
        const Folder &folder = info.folders[f];
        for (std::uint64_t i = 0; i < folder.streams; ++i) {
            StreamLayout stream;
            stream.folder = f;
            // sizes was filled in the same folder-by-folder order, so its index equals the number
            // of streams placed so far.
            stream.size = sizes[info.streams.size()];
            if (folder.streams == 1 && folder.crc)
                stream.crc = folder.crc;
            else if (next < crcs.size())
                stream.crc = crcs[next++];
            info.streams.push_back(stream);
        }
    }
}

StreamsInfo readStreamsInfo(HeaderReader &reader) {
    StreamsInfo info;
    bool subStreams = false;
    // Sections may come in any order until kEnd.
    for (std::uint64_t id = reader.number(); id != kEnd; id = reader.number()) {
        if (id == kPackInfo) {
            readPackInfo(reader, info);
        } else if (id == kUnpackInfo) {
            readUnpackInfo(reader, info);
        } else if (id == kSubStreamsInfo) {
            readSubStreamsInfo(reader, info);
            subStreams = true;
        } else {
            throw Damaged{"its header is malformed"};
        }
    }
    // Without a sub-streams section, each folder is one file holding all its output and its folder
    // checksum.
    if (!subStreams)
        for (std::size_t f = 0; f < info.folders.size(); ++f)
            info.streams.push_back({f, info.folders[f].unpackSize, info.folders[f].crc});
    return info;
}

// Where each folder's packed data lies, and the packed streams with a checksum.
void placeFolders(const StreamsInfo &info, ArchiveLayout &layout) {
    // offsets gets one entry per packed stream plus a final end, so a folder's span is the
    // difference of two entries. Example: packPos 0 and sizes 100 and 50 give 32, 132 and 182; a
    // folder of two packed streams then starts at 32 and is 150 bytes long.
    std::vector<std::uint64_t> offsets;
    std::uint64_t offset = checkedSum(kStartHeaderSize, info.packPos);
    for (std::size_t i = 0; i < info.packSizes.size(); ++i) {
        offsets.push_back(offset);
        if (info.packCrcs[i])
            layout.packed.push_back({offset, info.packSizes[i], *info.packCrcs[i]});
        offset = checkedSum(offset, info.packSizes[i]);
    }
    offsets.push_back(offset);
    std::uint64_t pack = 0;
    for (const Folder &folder : info.folders) {
        // Folders take the packed streams consecutively in order; running past the list means the
        // header is inconsistent.
        if (checkedSum(pack, folder.packedStreams) > info.packSizes.size())
            throw Damaged{"its header gives folders more packed streams than it has"};
        FolderLayout placed;
        placed.packOffset = offsets[pack];
        pack += folder.packedStreams;
        placed.packSize = offsets[pack] - placed.packOffset;
        placed.crc = folder.crc;
        placed.streams = folder.streams;
        layout.folders.push_back(placed);
    }
    layout.streams = info.streams;
}

// 7-Zip packs its header with LZMA alone; nothing else is taken here.
std::string decodeHeader(const VolumeSeries &series, const StreamsInfo &info) {
    // Only a single folder with a single packed stream and a single coder of this exact id is
    // accepted.
    if (info.folders.size() != 1 || info.packSizes.size() != 1)
        throw Damaged{"its packed header is malformed"};
    const Folder &folder = info.folders.front();
    if (folder.coders.size() != 1 || folder.coders.front().id != std::string("\x03\x01\x01", 3))
        throw Damaged{"its header is packed in a way this program does not know"};
    // Sizes are capped before allocation, so a damaged header cannot ask for an enormous buffer.
    if (folder.unpackSize > kLargestHeader || info.packSizes.front() > kLargestHeader)
        throw Damaged{"its header is larger than any 7-Zip writes"};
    std::string packed(std::size_t(info.packSizes.front()), '\0');
    std::string error;
    if (!readSeriesBytes(series, checkedSum(kStartHeaderSize, info.packPos), packed, error))
        throw Unreadable{error};

    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    const std::string &properties = folder.coders.front().properties;
    if (lzma_properties_decode(&filters[0], nullptr,
                               reinterpret_cast<const std::uint8_t *>(properties.data()),
                               properties.size()) != LZMA_OK)
        throw Damaged{"its packed header is malformed"};
    // liblzma allocates the decoded options; the unique_ptr frees them on every way out of this
    // function, throws included.
    const std::unique_ptr<void, void (*)(void *)> options(filters[0].options, std::free);
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&stream, filters) != LZMA_OK)
        throw Damaged{"its packed header is malformed"};
    std::string header(std::size_t(folder.unpackSize), '\0');
    stream.next_in = reinterpret_cast<const std::uint8_t *>(packed.data());
    stream.avail_in = packed.size();
    stream.next_out = reinterpret_cast<std::uint8_t *>(header.data());
    stream.avail_out = header.size();
    lzma_ret result = LZMA_OK;
    // Decoding stops when the output is full, on any result other than LZMA_OK, or when the input
    // is used up and a call produced nothing. The last case keeps a truncated stream from looping
    // forever.
    for (std::size_t before = 0; result == LZMA_OK && stream.avail_out > 0;) {
        before = stream.avail_out;
        result = lzma_code(&stream, LZMA_RUN);
        if (stream.avail_in == 0 && stream.avail_out == before)
            break;
    }
    lzma_end(&stream);
    // The unpacked header must fill exactly the size recorded for it; LZMA_STREAM_END is accepted
    // as well as LZMA_OK.
    if (stream.avail_out > 0 || (result != LZMA_OK && result != LZMA_STREAM_END))
        throw Damaged{"its packed header does not unpack"};
    if (folder.crc && crc32Of(header.data(), header.size()) != *folder.crc)
        throw Damaged{"the checksum of its header does not match"};
    return header;
}

// Sections come in a fixed order, each optional. Archive properties are skipped, additional
// streams info is parsed and dropped, main streams info becomes the layout, and files info gives
// the empty-stream bits.
ArchiveLayout readHeader(const std::string &bytes) {
    HeaderReader reader(bytes);
    reader.expect(kHeader);
    ArchiveLayout layout;
    std::uint64_t id = reader.number();
    if (id == kArchiveProperties) {
        while (reader.number() != kEnd)
            reader.bytes(reader.count());
        id = reader.number();
    }
    if (id == kAdditionalStreamsInfo) {
        readStreamsInfo(reader);
        id = reader.number();
    }
    if (id == kMainStreamsInfo) {
        placeFolders(readStreamsInfo(reader), layout);
        id = reader.number();
    }
    if (id == kFilesInfo) {
        const std::uint64_t files = reader.count();
        // Without an empty-stream property, every file is taken to have data.
        layout.fileHasData.assign(files, true);
        for (std::uint64_t type = reader.number(); type != kEnd; type = reader.number()) {
            // Each file property carries its length, so every type except the empty-stream bits is
            // skipped whole.
            const std::string property = reader.bytes(reader.count());
            if (type != kEmptyStream)
                continue;
            // The bits are read from the property's own bytes, so running past them throws as
            // header damage.
            HeaderReader bits(property);
            const std::vector<bool> empty = bits.bits(files);
            for (std::uint64_t i = 0; i < files; ++i)
                layout.fileHasData[i] = !empty[i];
        }
        id = reader.number();
    }
    if (id != kEnd)
        throw Damaged{"its header is malformed"};
    // Each file with data must match exactly one stream, because DigestCheck walks both lists
    // together.
    if (std::uint64_t(std::count(layout.fileHasData.begin(), layout.fileHasData.end(), true)) !=
        layout.streams.size())
        throw Damaged{"its header gives files and their data in different numbers"};
    return layout;
}

} // namespace

// Passing the previous result as crc continues the checksum, so data can be summed in chunks.
std::uint32_t crc32Of(const void *data, std::size_t size, std::uint32_t crc) {
    return lzma_crc32(static_cast<const std::uint8_t *>(data), size, crc);
}

// The volumes are taken as one concatenated archive, and start is each volume's offset in that
// whole; a volume whose size cannot be read counts as empty. Example: with three 100-byte volumes,
// asking for 80 bytes at offset 150 skips the first volume, takes 50 bytes from offset 50 of the
// second and 30 from offset 0 of the third.
bool readSeriesBytes(const VolumeSeries &series, std::uint64_t offset, std::string &buffer,
                     std::string &error) {
    std::size_t filled = 0;
    std::uint64_t start = 0;
    for (const disk::Path &volume : series.volumes) {
        const std::uint64_t size = disk::sizeOf(volume).value_or(0);
        if (filled < buffer.size() && offset + filled < start + size) {
            disk::InputFile file;
            if (!file.open(volume, error)) {
                error = "Cannot read " + disk::utf8(volume) + ": " + error;
                return false;
            }
            while (filled < buffer.size() && offset + filled < start + size) {
                const std::size_t wanted = std::size_t(std::min<std::uint64_t>(
                    buffer.size() - filled, start + size - offset - filled));
                const std::int64_t got = file.readAt(std::int64_t(offset + filled - start),
                                                     buffer.data() + filled, wanted, error);
                // A read of zero bytes inside the volume's reported size means it ended early, and
                // that is reported as such.
                if (got <= 0) {
                    error = "Cannot read " + disk::utf8(volume) + ": " +
                            (got < 0 ? error : std::string("it ended early"));
                    return false;
                }
                filled += std::size_t(got);
            }
        }
        start += size;
    }
    // Running out of volumes before buffer is full means the series is shorter than the requested
    // range.
    if (filled < buffer.size())
        error = "The archive is damaged: it ends early";
    return filled == buffer.size();
}

std::optional<ArchiveLayout> readLayout(const VolumeSeries &series, std::string &error) {
    std::string start(kStartHeaderSize, '\0');
    if (!readSeriesBytes(series, 0, start, error))
        return std::nullopt;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    // The start header holds, little-endian, the header's offset in bytes 12 to 19, its size in
    // bytes 20 to 27 and its CRC in bytes 28 to 31; these loops build each value from the highest
    // byte down.
    for (int i = 7; i >= 0; --i) {
        offset = (offset << 8) | static_cast<std::uint8_t>(start[std::size_t(12 + i)]);
        size = (size << 8) | static_cast<std::uint8_t>(start[std::size_t(20 + i)]);
    }
    try {
        // Checked before the header's buffer is allocated.
        if (size > kLargestHeader)
            throw Damaged{"its header is larger than any 7-Zip writes"};
        std::string header(std::size_t(size), '\0');
        if (!readSeriesBytes(series, checkedSum(kStartHeaderSize, offset), header, error))
            return std::nullopt;
        std::uint32_t recorded = 0;
        for (int i = 3; i >= 0; --i)
            recorded = (recorded << 8) | static_cast<std::uint8_t>(start[std::size_t(28 + i)]);
        if (crc32Of(header.data(), header.size()) != recorded)
            throw Damaged{"the checksum of its header does not match"};
        // A packed header begins with this marker, followed by a streams-info section that tells
        // where its packed bytes lie; the decoded bytes then replace header and are parsed like a
        // plain header.
        if (!header.empty() && static_cast<std::uint8_t>(header.front()) == kEncodedHeader) {
            HeaderReader reader(header);
            // Skips the marker byte already seen.
            reader.byte();
            header = decodeHeader(series, readStreamsInfo(reader));
        }
        if (header.empty())
            return ArchiveLayout{}; // an archive without files
        return readHeader(header);
    } catch (const Damaged &damage) {
        error = "The archive is damaged: " + damage.reason;
    } catch (const Unreadable &unreadable) {
        error = unreadable.message;
    }
    return std::nullopt;
}
