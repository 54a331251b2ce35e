/*
 * Runs one extraction: it reads the layout, totals the file sizes from the headers, checks free
 * space, then stages every entry in a hidden folder. After staging it removes links that lead
 * outside and moves the rest into the target. The archive is read twice, each time through its own
 * VolumeStream and reader. Any failure before moving leaves the target untouched. Once the staging
 * folder exists, its removal is tried on every path. A process-wide stop flag, set by requestStop,
 * is polled through the progress callback while staging.
 */
#include "unpack/core/Extraction.h"

#include "unpack/core/DigestCheck.h"
#include "unpack/core/LinkCheck.h"
#include "unpack/core/MoveIntoPlace.h"
#include "unpack/core/Staging.h"
#include "unpack/core/StagingFolder.h"
#include "unpack/core/Text.h"
#include "unpack/core/VolumeStream.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <atomic>
#include <clocale>
#include <cstring>
#include <memory>

#ifndef _WIN32
#include <langinfo.h>
#endif

namespace {

// extractSeries does not clear this flag, so a stop requested before a run also stops that run.
std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from signal handlers");

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;

// libarchive turns the UTF-16 names of a 7z archive into the C library's
// locale; only a UTF-8 locale can hold every name. Windows reads them wide.
void useUtf8Names() {
#ifndef _WIN32
    // Takes the locale from the environment and falls back to C.UTF-8 only when that locale's
    // codeset is not UTF-8; this changes LC_CTYPE for the whole process.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
#endif
}

// An error recorded by the stream takes precedence over libarchive's message; with neither, a
// fixed text is returned.
std::string errorOf(archive *reader, const VolumeStream &stream) {
    if (!stream.error().empty())
        return stream.error();
    const char *error = archive_error_string(reader);
    return error ? error : "unknown error";
}

// Only the 7z format is registered with this reader. On failure the reader is reset, so callers
// test the pointer and then read error.
Reader openReader(VolumeStream &stream, std::string &error) {
    Reader reader(archive_read_new(), archive_read_free);
    archive_read_support_format_7zip(reader.get());
    if (stream.open(reader.get()) != ARCHIVE_OK) {
        error = "Cannot read the archive: " + errorOf(reader.get(), stream);
        reader.reset();
    }
    return reader;
}

// The size of every file together, as the archive's headers give it.
std::optional<std::uint64_t> unpackedSize(const VolumeSeries &series, std::string &error) {
    VolumeStream stream(series);
    const Reader reader = openReader(stream, error);
    if (!reader)
        return std::nullopt;
    std::uint64_t total = 0;
    archive_entry *entry = nullptr;
    for (;;) {
        const int header = archive_read_next_header(reader.get(), &entry);
        if (header == ARCHIVE_EOF)
            return total;
        if (header != ARCHIVE_OK) {
            error = "The archive is damaged: " + errorOf(reader.get(), stream);
            return std::nullopt;
        }
        // Forged sizes may add up past any number: the sum stops at the largest.
        const auto size = std::uint64_t(std::max<la_int64_t>(archive_entry_size(entry), 0));
        if (archive_entry_filetype(entry) == AE_IFREG)
            total = size > UINT64_MAX - total ? UINT64_MAX : total + size;
    }
}

// Links are judged only once every entry is on disk, a link made later can
// change where an earlier one leads; and twice: where they sit in staging,
// and where they will land, among what the target already holds. All are
// judged before any is removed.
void removeEscapingLinks(const disk::Path &staging, const disk::Path &target,
                         const std::vector<std::vector<std::string>> &links,
                         ExtractReport &report) {
    // All reasons are gathered before anything is removed, so removing one link cannot change what
    // another is judged to reach.
    std::vector<std::pair<std::vector<std::string>, std::string>> escaping;
    for (const std::vector<std::string> &link : links) {
        // Staging alone is checked first; only a link that passes is followed again with the
        // target searched before staging.
        std::string reason = linkRefusal({staging}, link);
        if (reason.empty())
            reason = linkRefusal({target, staging}, link);
        if (!reason.empty())
            escaping.emplace_back(link, reason);
    }
    for (const auto &[link, reason] : escaping) {
        disk::Path path = staging;
        std::string name;
        for (const std::string &part : link) {
            path /= disk::fromUtf8(part);
            name += (name.empty() ? "" : "/") + part;
        }
        // Removal happens in staging only. path joins the parts with the platform separator, while
        // name joins them with "/" for the report.
        disk::removeTree(path);
        report.refused.push_back(shownName(name) + " (" + shownName(reason) + ")");
    }
}

// Extracts into staging and leaves there only what may be moved into place.
bool stage(const VolumeSeries &series, const ArchiveLayout &layout, const disk::Path &staging,
           const disk::Path &target, std::uint64_t total, const ExtractHooks &hooks,
           ExtractReport &report) {
    VolumeStream stream(series);
    const Reader reader = openReader(stream, report.error);
    if (!reader)
        return false;
    // checkPacked runs before any entry is taken and finish after the last one, so a digest
    // failure ends the run before links are judged.
    DigestCheck digests(layout, series);
    report.error = digests.checkPacked();
    if (!report.error.empty())
        return false;
    Stager stager(staging, report, digests);
    const Stager::Progress progress = [&](std::uint64_t written) {
        return !stopRequested() && (!hooks.progress || hooks.progress(written, total));
    };
    archive_entry *entry = nullptr;
    for (;;) {
        const int header = archive_read_next_header(reader.get(), &entry);
        if (header == ARCHIVE_EOF)
            break;
        if (header != ARCHIVE_OK) {
            report.error = "The archive is damaged: " + errorOf(reader.get(), stream);
            return false;
        }
        // A false from take ends staging; extractSeries then tells a stop from an error by
        // report.stopped.
        if (!stager.take(reader.get(), entry, progress))
            return false;
    }
    report.error = digests.finish();
    if (!report.error.empty())
        return false;
    removeEscapingLinks(staging, target, stager.links(), report);
    return true;
}

} // namespace

void requestStop() {
    g_stopRequested = true;
}
bool stopRequested() {
    return g_stopRequested;
}

ExtractReport extractSeries(const VolumeSeries &series, const disk::Path &target,
                            const ExtractHooks &hooks) {
    useUtf8Names();
    ExtractReport report;
    const disk::Path root = disk::absolute(target);
    removeStaleStaging(root, report);

    std::string error;
    const std::optional<ArchiveLayout> layout = readLayout(series, error);
    // unpackedSize runs only when the layout was read, so error holds the message of whichever
    // step failed first.
    const std::optional<std::uint64_t> total = layout ? unpackedSize(series, error) : std::nullopt;
    if (!total) {
        report.error = error + "\nNothing was extracted.";
        return report;
    }
    const std::optional<std::uint64_t> free =
        hooks.freeSpace ? hooks.freeSpace(root) : disk::freeSpace(root);
    // An unknown free space lets the run go on; only a known shortfall stops it, before any
    // staging folder is made.
    if (free && *total > *free) {
        report.error = "The files need " + formattedSize(*total) + ", but only " +
                       formattedSize(*free) + " is free in " + disk::utf8(target) +
                       ".\nNothing was extracted.";
        return report;
    }

    const std::optional<StagingFolder> staging = makeStagingFolder(root, error);
    if (!staging) {
        report.error =
            "Cannot write into " + disk::utf8(target) + ": " + error + "\nNothing was extracted.";
        return report;
    }
    // Entries are moved only when staging succeeded as a whole. A stop replaces any error text
    // with its own message.
    if (stage(series, *layout, staging->files, root, *total, hooks, report))
        moveIntoPlace(staging->files, root, hooks.confirmOverwrite, report);
    else if (report.stopped)
        report.error = "Stopped before the end. Nothing was extracted.";
    else
        report.error += "\nNothing was extracted.";
    // Runs after both success and failure; a folder that cannot be removed is reported as
    // leftover, not as an error.
    if (!disk::removeTree(staging->root))
        report.leftover = disk::utf8(staging->root);
    return report;
}
