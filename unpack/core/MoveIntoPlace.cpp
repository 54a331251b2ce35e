#include "unpack/core/MoveIntoPlace.h"

#include "unpack/core/Text.h"

#include <algorithm>

namespace {

void count(const disk::Path &moved, ExtractReport &report) {
    const disk::Kind kind = disk::statusOf(moved).kind;
    if (kind == disk::Kind::Folder) {
        for (const std::string &name : disk::namesIn(moved))
            count(moved / disk::fromUtf8(name), report);
        return;
    }
    ++report.files;
    report.bytes += kind == disk::Kind::File ? disk::sizeOf(moved).value_or(0) : 0;
}

// The file in the way as the system names it: Windows takes a short name
// like "LONG~LMQ.TXT" for "LongFileName.txt", and a name in other case.
std::string existingName(const std::string &prefix, const std::string &entry,
                         const std::string &stored) {
    if (stored == entry)
        return shownName(prefix + entry);
    return shownName(prefix + stored) + " (the file the name " + shownName(entry) + " leads to)";
}

void mergeFolder(const disk::Path &from, const disk::Path &to, const std::string &prefix,
                 const std::function<bool(const std::string &)> &confirmOverwrite,
                 ExtractReport &report) {
    std::vector<std::string> names = disk::namesIn(from);
    std::sort(names.begin(), names.end());
    for (const std::string &entry : names) {
        if (stopRequested()) {
            report.stopped = true;
            return;
        }
        const std::string name = shownName(prefix + entry);
        const disk::Path source = from / disk::fromUtf8(entry);
        const disk::Path destination = to / disk::fromUtf8(entry);
        std::string error;
        const disk::Moved moved = disk::moveToNewName(source, destination, error);
        if (moved == disk::Moved::Done) {
            count(destination, report);
            continue;
        }
        if (moved == disk::Moved::Failed) {
            report.failed.push_back(name + " (" + error + ")");
            continue;
        }
        const bool sourceIsFolder = disk::statusOf(source).kind == disk::Kind::Folder;
        const bool existingIsFolder = disk::statusOf(destination).kind == disk::Kind::Folder;
        if (sourceIsFolder && existingIsFolder) {
            mergeFolder(source, destination, prefix + entry + "/", confirmOverwrite, report);
            continue;
        }
        // A folder never replaces a file nor a file a folder: that would throw away a tree.
        const bool replaceable = !sourceIsFolder && !existingIsFolder;
        const std::string stored = disk::storedName(destination);
        const std::string existing = existingName(prefix, entry, stored);
        if (!replaceable || !confirmOverwrite || !confirmOverwrite(existing)) {
            report.kept.push_back(existing);
            continue;
        }
        // The new entry takes the place of the file asked about in one step:
        // the old one stays until it succeeds.
        const disk::Path replaced = to / disk::fromUtf8(stored);
        if (!disk::replace(source, replaced, error)) {
            report.failed.push_back(name + " (" + error + ")");
            continue;
        }
        count(replaced, report);
    }
}

} // namespace

void moveIntoPlace(const disk::Path &staging, const disk::Path &target,
                   const std::function<bool(const std::string &name)> &confirmOverwrite,
                   ExtractReport &report) {
    mergeFolder(staging, target, std::string(), confirmOverwrite, report);
}
