#pragma once

#include "unpack/core/RunUnpack.h"

#include <windows.h>

// What a recipient who double-clicked unpack.exe sees: the system's folder
// picker, a small progress window with Cancel, message boxes titled "unpack"
// for questions and errors, and a summary that offers to open the folder.
class WindowsUi : public UnpackUi {
  public:
    WindowsUi();
    ~WindowsUi() override;
    std::optional<disk::Path> askTarget(const disk::Path &seriesFolder) override;
    bool showProgress(std::uint64_t done, std::uint64_t total) override;
    bool confirmOverwrite(const std::string &name) override;
    void showError(const std::string &message) override;
    void showSummary(const ExtractReport &report, const disk::Path &target) override;

  private:
    static LRESULT CALLBACK progressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void openProgress();
    void closeProgress();
    int ask(const std::string &text, UINT style);

    HWND m_progress = nullptr;
    HWND m_bar = nullptr;
    bool m_cancelled = false;
    int m_shownStep = -1;
    enum class OverwriteAll { Ask, No } m_overwriteAll = OverwriteAll::Ask;
};

// Shows a message box titled "unpack".
void showMessage(const std::string &text, UINT style);
