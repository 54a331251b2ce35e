/*
 * Runs one unpacking from the user's side. It checks the volume series, settles the target folder
 * from the argument or through UnpackUi, and makes the folder when missing. It then calls
 * extractSeries with hooks that forward progress and overwrite questions to the UI. Failures
 * before extraction, and a run that ends in an error, are shown as an error with status 1.
 * Otherwise the summary built by summaryText is shown, and the status is 0 only for a complete
 * report.
 */
#include "unpack/core/RunUnpack.h"

#include "unpack/core/Text.h"

namespace {

// An empty list gives empty text, so no heading appears for it.
std::string listed(const std::string &heading, const std::vector<std::string> &names) {
    std::string text;
    if (names.empty())
        return text;
    text = "\n" + heading;
    for (const std::string &name : names)
        text += "\n  " + name;
    return text;
}

std::string leftoverText(const ExtractReport &report) {
    return report.leftover.empty()
               ? std::string()
               : "\nCould not remove the unpacking folder, delete it by hand:\n  " +
                     shownName(report.leftover);
}

std::string staleText(const ExtractReport &report) {
    return report.staleRemoved.empty() ? std::string()
                                       : "\nRemoved the unpacking folder an interrupted run "
                                         "left behind:\n  " +
                                             shownName(report.staleRemoved);
}

// Makes folder and the folders above it that are missing; the reason when it cannot.
std::string makeFolders(const disk::Path &folder) {
    // Tries the folder first and makes its parents only when that fails and nothing is there, then
    // tries once more. For "/a/b/c" with only "/a" present, making "/a/b/c" fails, the recursion
    // makes "/a/b", and the retry succeeds. Recursion ends at a root, whose parent is itself, or
    // at a name with no separator.
    disk::Created created = disk::makeFolder(folder, 0777);
    const disk::Path parent = folder.parent_path();
    if (!created.done && !created.existed && !parent.empty() && parent != folder &&
        makeFolders(parent).empty())
        created = disk::makeFolder(folder, 0777);
    return created.done || created.existed ? std::string() : created.error;
}

// Why root cannot be the folder to extract into, made when missing; empty when it can.
std::string unusableTarget(const disk::Path &root) {
    const disk::Status status = disk::statusOf(root);
    switch (status.kind) {
    case disk::Kind::Folder:
        return {};
    // A link is refused rather than followed.
    case disk::Kind::Link:
        return "it is a link; name the folder it leads to instead";
    case disk::Kind::File:
        return "a file of that name is there";
    case disk::Kind::Other:
        return status.error.empty() ? "something that is not a folder is there" : status.error;
    case disk::Kind::Missing:
        break;
    }
    return makeFolders(root);
}

} // namespace

int runUnpack(const disk::Path &place, const std::optional<disk::Path> &target, UnpackUi &ui) {
    const SeriesCheck check = checkSeries(place);
    if (!check.isWhole()) {
        ui.showError(shownName(check.error) + "\nNothing was extracted.");
        return 1;
    }
    // A given target skips the question; the chooser starts in the folder of the first volume.
    const std::optional<disk::Path> folder =
        target ? target : ui.askTarget(check.series.volumes.front().parent_path());
    if (!folder || folder->empty()) {
        ui.showError("No folder to extract into was chosen.\nNothing was extracted.");
        return 1;
    }
    // Made absolute once, so the checks and the extraction see the same folder while messages show
    // the name as given.
    const disk::Path root = disk::absolute(*folder);
    if (const std::string reason = unusableTarget(root); !reason.empty()) {
        ui.showError("Cannot create the folder " + shownName(disk::utf8(*folder)) + ": " + reason +
                     ".");
        return 1;
    }
    ExtractHooks hooks;
    hooks.progress = [&ui](std::uint64_t done, std::uint64_t total) {
        return ui.showProgress(done, total);
    };
    hooks.confirmOverwrite = [&ui](const std::string &name) { return ui.confirmOverwrite(name); };
    const ExtractReport report = extractSeries(check.series, root, hooks);
    if (!report.error.empty()) {
        // The stale and leftover notes are still shown, because extractSeries may have removed or
        // left a staging folder before it failed.
        ui.showError(report.error + staleText(report) + leftoverText(report));
        return 1;
    }
    ui.showSummary(report, *folder);
    // A stop, or any refused, not made, kept or failed entry, gives 1 even though a summary was
    // shown.
    return report.isComplete() ? 0 : 1;
}

std::string summaryText(const ExtractReport &report, const disk::Path &target) {
    const std::string files =
        report.files == 1 ? "1 file" : std::to_string(report.files) + " files";
    return files + " (" + formattedSize(report.bytes) + ") extracted into " +
           shownName(disk::utf8(target)) +
           (report.stopped ? "\nStopped before everything was put in place." : "") +
           listed("Refused:", report.refused) + listed("Not made:", report.notMade) +
           listed("Already there and kept as they were:", report.kept) +
           listed("Could not be put in place:", report.failed) + staleText(report) +
           leftoverText(report);
}
