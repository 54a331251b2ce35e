#include "unpack/core/CommandLine.h"
#include "unpack/core/Console.h"
#include "unpack/core/TerminalUi.h"
#include "unpack/windows/Wide.h"
#include "unpack/windows/WindowsUi.h"

#include <windows.h>

namespace {

// Explorer gives a double-clicked console program a console of its own; a
// program started from cmd.exe, PowerShell or a script shares one, or has
// its output redirected.
bool startedByDoubleClick() {
    DWORD processes[2];
    const DWORD sharing = GetConsoleProcessList(processes, 2);
    return sharing == 1 && GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR;
}

BOOL WINAPI stopOnConsoleEvent(DWORD event) {
    requestStop();
    // Closing the console ends the process once this returns: leave the
    // extraction a moment to remove its staging folder.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(4000);
    return TRUE;
}

disk::Path programFolder() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), DWORD(path.size())));
    return disk::Path(narrow(path)).parent_path();
}

} // namespace

int wmain(int argc, wchar_t *argv[]) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(narrow(argv[i]));
    const CommandLine line = parseCommandLine(arguments);
    const bool windowed = startedByDoubleClick();
    if (line.help || !line.error.empty()) {
        const std::string text = (line.error.empty() ? "" : line.error + "\n\n") + kUsage;
        if (windowed)
            showMessage(text, line.help ? MB_ICONINFORMATION : MB_ICONERROR);
        else
            console::write(line.help ? console::Stream::Out : console::Stream::Err, text);
        return line.help ? 0 : 2;
    }
    const disk::Path place = line.place.value_or(programFolder());
    if (windowed && !line.target) {
        FreeConsole();
        WindowsUi ui;
        return runUnpack(place, std::nullopt, ui);
    }
    SetConsoleCtrlHandler(stopOnConsoleEvent, TRUE);
    TerminalUi ui;
    return runUnpack(place, line.target, ui);
}
