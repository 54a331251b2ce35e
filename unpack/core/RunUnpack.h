#pragma once

#include "unpack/core/Extraction.h"

#include <optional>
#include <string>

// How the program talks to the recipient: a console, or the windows of the
// platform. Texts are UTF-8 with every entry name's control characters escaped.
class UnpackUi {
  public:
    virtual ~UnpackUi() = default;
    // The folder to extract into, starting the choice in seriesFolder; none when none was chosen.
    virtual std::optional<disk::Path> askTarget(const disk::Path &seriesFolder) = 0;
    // False when the recipient cancels.
    virtual bool showProgress(std::uint64_t done, std::uint64_t total) = 0;
    virtual bool confirmOverwrite(const std::string &name) = 0;
    virtual void showError(const std::string &message) = 0;
    virtual void showSummary(const ExtractReport &report, const disk::Path &target) = 0;
};

// Checks the series at place, asks for a folder unless target is given,
// extracts and reports. Returns the exit status: 0 when every entry of the
// archive is in place.
int runUnpack(const disk::Path &place, const std::optional<disk::Path> &target, UnpackUi &ui);

// "3 files (1.20 MiB) extracted into /folder", then each list of entries
// that were refused, not made, kept or could not be put in place.
std::string summaryText(const ExtractReport &report, const disk::Path &target);
