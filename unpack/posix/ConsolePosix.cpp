#include "unpack/core/Console.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace console {

void write(Stream stream, const std::string &text) {
    std::FILE *file = stream == Stream::Out ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

bool isTerminal(Stream stream) {
    return isatty(stream == Stream::Out ? STDOUT_FILENO : STDERR_FILENO) != 0;
}

bool inputIsTerminal() {
    return isatty(STDIN_FILENO) != 0;
}

std::optional<std::string> readLine() {
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    return line;
}

} // namespace console
