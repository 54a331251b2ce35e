#pragma once

#include "unpack/core/RunUnpack.h"

// Prompts on the terminal when there is one; without one it asks nothing,
// keeps files that are already there and says so in the summary.
class TerminalUi : public UnpackUi {
  public:
    std::optional<disk::Path> askTarget(const disk::Path &seriesFolder) override;
    bool showProgress(std::uint64_t done, std::uint64_t total) override;
    bool confirmOverwrite(const std::string &name) override;
    void showError(const std::string &message) override;
    void showSummary(const ExtractReport &report, const disk::Path &target) override;

  private:
    std::string ask(const std::string &question);
    void endProgressLine();

    std::optional<bool> m_progressShown; // on a terminal only
    int m_shownPercent = -1;
    enum class OverwriteAll { Ask, Yes, No } m_overwriteAll = OverwriteAll::Ask;
};
