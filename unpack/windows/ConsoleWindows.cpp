/*
 * Console input and output for Windows: text stays UTF-8 inside the program and is converted to
 * UTF-16 only when it meets a real console, while pipes and files get the UTF-8 bytes as they are.
 */
#include "unpack/core/Console.h"
#include "unpack/windows/Wide.h"

#include <windows.h>

namespace console {

namespace {

HANDLE handleOf(Stream stream) {
    return GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, which is how a console is told apart from
    // a redirected pipe or file.
    return handle && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

} // namespace

// A console takes wide characters whatever its code page; a pipe or a file
// gets UTF-8.
void write(Stream stream, const std::string &text) {
    const HANDLE handle = handleOf(stream);
    DWORD written = 0;
    if (isConsole(handle)) {
        const std::wstring wideText = wide(text);
        WriteConsoleW(handle, wideText.data(), DWORD(wideText.size()), &written, nullptr);
    } else if (handle && handle != INVALID_HANDLE_VALUE) {
        WriteFile(handle, text.data(), DWORD(text.size()), &written, nullptr);
    }
}

bool isTerminal(Stream stream) {
    return isConsole(handleOf(stream));
}

bool inputIsTerminal() {
    return isConsole(GetStdHandle(STD_INPUT_HANDLE));
}

std::optional<std::string> readLine() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::wstring line;
    wchar_t c = 0;
    DWORD got = 0;
    // Reads one character at a time up to the newline; a failed or empty read ends the loop.
    while (ReadConsoleW(input, &c, 1, &got, nullptr) && got == 1) {
        if (c == L'\n')
            return narrow(line);
        // The carriage return of a CR LF pair is dropped.
        if (c != L'\r')
            line += c;
    }
    if (line.empty())
        return std::nullopt;
    return narrow(line);
}

} // namespace console
