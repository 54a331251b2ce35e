/*
 * Converts between UTF-8 and UTF-16 with the Win32 code page calls, each in two passes: the first
 * learns the length, the second fills a string of that length.
 */
#include "unpack/windows/Wide.h"

#include <windows.h>

std::wstring wide(std::string_view text) {
    // An empty input is returned at once, since a length of zero makes the conversion call fail.
    if (text.empty())
        return {};
    // Given an explicit length, the result carries no terminating null to strip.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring result(std::size_t(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size);
    return result;
}

std::string narrow(std::wstring_view text) {
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), result.data(), size, nullptr,
                        nullptr);
    return result;
}
