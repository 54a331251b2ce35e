#pragma once

#include <optional>
#include <string>

// The console the program was started from, one implementation per platform:
// UTF-8 text on Linux, wide characters on a Windows console.
namespace console {

enum class Stream { Out, Err };

void write(Stream stream, const std::string &text);
bool isTerminal(Stream stream);
bool inputIsTerminal();
// A line typed at the console without its line end; none at the end of input.
std::optional<std::string> readLine();

} // namespace console
