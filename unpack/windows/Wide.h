#pragma once

#include <string>
#include <string_view>

// UTF-8, as the core keeps text, to and from the UTF-16 of the Win32 API.
std::wstring wide(std::string_view text);
std::string narrow(std::wstring_view text);
