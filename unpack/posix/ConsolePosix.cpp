/*
 * Terminal input and output for POSIX systems: writes that are flushed at once, terminal checks by
 * isatty, and a line reader that gives up as soon as a stop is requested.
 */
#include "unpack/core/Console.h"

#include "unpack/core/Extraction.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace console {

void write(Stream stream, const std::string &text) {
    std::FILE *file = stream == Stream::Out ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), file);
    // Flushed after every write, so a prompt is on screen before readLine starts waiting.
    std::fflush(file);
}

bool isTerminal(Stream stream) {
    return isatty(stream == Stream::Out ? STDOUT_FILENO : STDERR_FILENO) != 0;
}

bool inputIsTerminal() {
    return isatty(STDIN_FILENO) != 0;
}

// Waits in short steps, so that a signal that came just before the wait
// still ends it.
std::optional<std::string> readLine() {
    constexpr int kStepMs = 100;
    std::string line;
    for (;;) {
        if (stopRequested())
            return std::nullopt;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        // Waits at most 100 ms, so stopRequested is checked again at least that often; an
        // interrupted poll just loops.
        const int ready = poll(&input, 1, kStepMs);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        char c = 0;
        // A poll error, end of input or a failed read ends the line: text gathered so far is still
        // returned, and no text at all becomes nullopt.
        if (ready < 0 || read(STDIN_FILENO, &c, 1) != 1)
            return line.empty() ? std::nullopt : std::optional(line);
        // The newline itself is not part of the result.
        if (c == '\n')
            return line;
        line += c;
    }
}

} // namespace console
