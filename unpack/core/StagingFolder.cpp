/*
 * Creates and cleans up the per-run staging folder in the target. makeStagingFolder makes the root
 * with mode 0700, writes the marker holding the random token, and only then makes files. It
 * removes the root if any later step fails. removeStaleStaging scans the target for names of the
 * same shape and parses the process id and token back out. It removes a folder only when its owner
 * is this process or no longer runs, and its marker matches the token in its name.
 */
#include "unpack/core/StagingFolder.h"

#include <cstdio>

namespace {

constexpr std::string_view kPrefix = ".unpacking-";
constexpr std::string_view kMarker = ".unpacking";
constexpr std::size_t kTokenSize = 32; // hex digits
// Nine digits keep a process id within a 32-bit long.
constexpr std::size_t kMostIdDigits = 9;

bool allOf(std::string_view text, std::string_view characters) {
    // Empty text fails, so a name with no digits or no token is skipped.
    return !text.empty() && text.find_first_not_of(characters) == std::string_view::npos;
}

std::string markerText(std::string_view token) {
    return "unpack staging folder " + std::string(token) + "\n";
}

bool writeMarker(const disk::Path &path, const std::string &token, std::string &error) {
    disk::OutputFile marker;
    const disk::Created created = marker.create(path, 0600);
    if (!created.done) {
        error = created.error;
        return false;
    }
    const std::string text = markerText(token);
    return marker.write(text.data(), text.size(), 0, error) && marker.finish(std::nullopt, error);
}

bool hasMarker(const disk::Path &folder, std::string_view token) {
    const disk::Path path = folder / disk::fromUtf8(kMarker);
    const std::string expected = markerText(token);
    // Kind and size are checked before reading, so a folder, or a file of another length, is
    // rejected without being opened.
    if (disk::statusOf(path).kind != disk::Kind::File ||
        disk::sizeOf(path) != std::optional<std::uint64_t>(expected.size()))
        return false;
    disk::InputFile marker;
    std::string error;
    std::string text(expected.size(), '\0');
    // The whole expected length must be read and match byte for byte.
    return marker.open(path, error) &&
           marker.readAt(0, text.data(), text.size(), error) == std::int64_t(text.size()) &&
           text == expected;
}

} // namespace

std::optional<StagingFolder> makeStagingFolder(const disk::Path &target, std::string &error) {
    const std::string token = disk::randomToken();
    // Any other length would give a name that removeStaleStaging refuses to parse.
    if (token.size() != kTokenSize) {
        error = "the system gave no random numbers";
        return std::nullopt;
    }
    StagingFolder staging;
    staging.root = target / disk::fromUtf8(std::string(kPrefix) +
                                           std::to_string(disk::currentProcessId()) + "-" + token);
    staging.files = staging.root / disk::fromUtf8("files");
    disk::Created created = disk::makeFolder(staging.root, 0700);
    if (!created.done) {
        error = created.error;
        return std::nullopt;
    }
    if (!writeMarker(staging.root / disk::fromUtf8(kMarker), token, error)) {
        disk::removeTree(staging.root);
        return std::nullopt;
    }
    created = disk::makeFolder(staging.files, 0700);
    if (!created.done) {
        error = created.error;
        disk::removeTree(staging.root);
        return std::nullopt;
    }
    return staging;
}

void removeStaleStaging(const disk::Path &target, ExtractReport &report) {
    for (const std::string &name : disk::namesIn(target)) {
        if (!name.starts_with(kPrefix))
            continue;
        const std::string rest = name.substr(kPrefix.size());
        const std::size_t dash = rest.find('-');
        if (dash == std::string::npos)
            continue;
        const std::string digits = rest.substr(0, dash);
        const std::string token = rest.substr(dash + 1);
        if (!allOf(digits, "0123456789") || digits.size() > kMostIdDigits ||
            token.size() != kTokenSize || !allOf(token, "0123456789abcdef"))
            continue;
        // At most nine digits reach stol, as checked above.
        const long owner = std::stol(digits);
        const disk::Path path = target / disk::fromUtf8(name);
        // The tests run in this order and stop at the first false one, so removeTree runs only
        // after the kind and marker tests pass.
        if ((owner == disk::currentProcessId() || !disk::processRuns(owner)) &&
            disk::statusOf(path).kind == disk::Kind::Folder && hasMarker(path, token) &&
            disk::removeTree(path))
            report.staleRemoved = disk::utf8(path);
    }
}
