/*
 * Windows front end: a folder picker, a small progress window with a Cancel button, and message
 * boxes for questions, errors and the summary. The progress window is made on the first
 * showProgress call, which also pumps the thread's messages each time; Cancel and the close box
 * only set m_cancelled, which the next showProgress returns. COM and the common controls are set
 * up for the object's life, and closeProgress removes the window before an error or the summary is
 * shown.
 */
#include "unpack/windows/WindowsUi.h"

#include "unpack/windows/Wide.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shobjidl.h>

namespace {

constexpr wchar_t kTitle[] = L"unpack";
constexpr wchar_t kProgressClass[] = L"UnpackProgress";
constexpr int kCancelId = 1;
constexpr int kSteps = 1000;
constexpr int kWidth = 380;
constexpr int kHeight = 150;

// Calls Release on the held COM pointer when it leaves scope, so every early return frees what was
// obtained so far.
template <typename T> struct Released {
    T *pointer = nullptr;
    ~Released() {
        if (pointer)
            pointer->Release();
    }
};

void useMessageFont(HWND window) {
    SendMessageW(window, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
}

} // namespace

void showMessage(const std::string &text, UINT style) {
    // MB_SETFOREGROUND brings the box to the front even without an owner window.
    MessageBoxW(nullptr, wide(text).c_str(), kTitle, style | MB_SETFOREGROUND);
}

WindowsUi::WindowsUi() {
    // The file dialog is a COM object and needs apartment-threaded COM on this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
    // Registers the progress bar class before any bar is made.
    InitCommonControlsEx(&controls);
}

WindowsUi::~WindowsUi() {
    closeProgress();
    CoUninitialize();
}

std::optional<disk::Path> WindowsUi::askTarget(const disk::Path &seriesFolder) {
    Released<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&dialog.pointer))))
        return std::nullopt;
    DWORD options = 0;
    dialog.pointer->GetOptions(&options);
    // Keeps the dialog's own options and adds folder picking limited to real file system folders,
    // so the result has a file path.
    dialog.pointer->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
    dialog.pointer->SetTitle(L"Select a folder for extracting");
    Released<IShellItem> start;
    // The dialog starts in the series folder when that path can be parsed; otherwise it keeps its
    // own start.
    if (SUCCEEDED(SHCreateItemFromParsingName(wide(seriesFolder.text()).c_str(), nullptr,
                                              IID_PPV_ARGS(&start.pointer))))
        dialog.pointer->SetFolder(start.pointer);
    Released<IShellItem> chosen;
    // Cancelling the dialog makes Show fail, which returns no folder.
    if (FAILED(dialog.pointer->Show(nullptr)) || FAILED(dialog.pointer->GetResult(&chosen.pointer)))
        return std::nullopt;
    wchar_t *path = nullptr;
    if (FAILED(chosen.pointer->GetDisplayName(SIGDN_FILESYSPATH, &path)))
        return std::nullopt;
    const disk::Path folder(narrow(path));
    // The shell allocated this string; it is freed only after being copied into the Path.
    CoTaskMemFree(path);
    return folder;
}

LRESULT CALLBACK WindowsUi::progressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The object pointer is stored only after CreateWindowExW returns, so messages sent during
    // creation find null and get the default handling.
    auto *ui = reinterpret_cast<WindowsUi *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The close box and Cancel only raise the flag; the window stays until closeProgress, and the
    // work stops at the next showProgress.
    if (ui && (message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wParam) == kCancelId))) {
        ui->m_cancelled = true;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void WindowsUi::openProgress() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = progressProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kProgressClass;
    // On a later call the class already exists and registering fails, which leaves the first
    // registration in use.
    RegisterClassW(&windowClass);
    // Centred on the primary screen.
    const int left = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    // A caption and system menu without a sizing frame give a fixed window with only the close
    // box.
    m_progress = CreateWindowExW(0, kProgressClass, kTitle, WS_CAPTION | WS_SYSMENU, left, top,
                                 kWidth, kHeight, nullptr, nullptr, instance, nullptr);
    SetWindowLongPtrW(m_progress, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    const HWND label = CreateWindowExW(0, L"STATIC", L"Extracting...", WS_CHILD | WS_VISIBLE, 16,
                                       12, kWidth - 48, 20, m_progress, nullptr, instance, nullptr);
    m_bar = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE, 16, 36, kWidth - 48,
                            20, m_progress, nullptr, instance, nullptr);
    // The bar runs from 0 to kSteps, so progress shows in tenths of a percent.
    SendMessageW(m_bar, PBM_SETRANGE32, 0, kSteps);
    const HWND cancel = CreateWindowExW(
        0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
        kWidth - 120, 70, 88, 26, m_progress, HMENU(INT_PTR(kCancelId)), instance, nullptr);
    useMessageFont(label);
    useMessageFont(cancel);
    ShowWindow(m_progress, SW_SHOWNORMAL);
    SetForegroundWindow(m_progress);
}

void WindowsUi::closeProgress() {
    if (m_progress)
        DestroyWindow(m_progress);
    m_progress = nullptr;
    m_bar = nullptr;
}

bool WindowsUi::showProgress(std::uint64_t done, std::uint64_t total) {
    if (!m_progress)
        openProgress();
    // Done is capped at total and scaled to the bar: 250 of 1000 bytes gives step 250, and a total
    // of 0 shows the bar full.
    const int step = total == 0 ? kSteps : int(std::min(done, total) * kSteps / total);
    if (step != m_shownStep) {
        m_shownStep = step;
        SendMessageW(m_bar, PBM_SETPOS, WPARAM(step), 0);
    }
    MSG message;
    // Handles every waiting message, so the window repaints and Cancel works while the work runs
    // on this thread.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // IsDialogMessageW gives the window dialog keys: Tab between controls and Enter on the
        // default Cancel button.
        if (!IsDialogMessageW(m_progress, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return !m_cancelled;
}

int WindowsUi::ask(const std::string &text, UINT style) {
    // Owned by the progress window when one is open, so the question sits over it and blocks it
    // until answered.
    return MessageBoxW(m_progress, wide(text).c_str(), kTitle, style | MB_SETFOREGROUND);
}

bool WindowsUi::confirmOverwrite(const std::string &name) {
    // After one Cancel, every later file already there is kept without asking.
    if (m_overwriteAll == OverwriteAll::No)
        return false;
    const int answer = ask(name + " already exists. Replace it?\n\nYes: replace it.\nNo: keep "
                                  "it.\nCancel: keep it and every other file already there.",
                           MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer == IDCANCEL)
        m_overwriteAll = OverwriteAll::No;
    return answer == IDYES;
}

void WindowsUi::showError(const std::string &message) {
    closeProgress();
    showMessage(message, MB_OK | MB_ICONERROR);
}

void WindowsUi::showSummary(const ExtractReport &report, const disk::Path &target) {
    closeProgress();
    // The icon turns to a warning when the report is not complete; Yes opens the target folder in
    // Explorer.
    const int answer = ask(summaryText(report, target) + "\n\nOpen the folder in Explorer?",
                           MB_YESNO | (report.isComplete() ? MB_ICONINFORMATION : MB_ICONWARNING));
    if (answer == IDYES)
        ShellExecuteW(nullptr, L"explore", wide(target.text()).c_str(), nullptr, nullptr,
                      SW_SHOWNORMAL);
}
