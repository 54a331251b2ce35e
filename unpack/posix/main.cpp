/*
 * Entry point of the terminal program: it parses the arguments, prints the usage on --help or a
 * bad command line, then installs the stop handlers and runs the extraction on the given place or
 * on the program's own folder.
 */
#include "unpack/core/CommandLine.h"
#include "unpack/core/Console.h"
#include "unpack/core/TerminalUi.h"

#include <csignal>
#include <filesystem>
#include <unistd.h>

namespace {

void stopOnSignal(int) {
    requestStop();
}

// Without SA_RESTART a prompt waiting for input returns at once.
void stopOnInterrupt() {
    // Zero-filled, so sa_flags is empty; the same handler serves an interrupt and a termination
    // request.
    struct sigaction action = {};
    action.sa_handler = stopOnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

disk::Path programFolder(const char *argv0) {
    std::error_code error;
    // /proc/self/exe names the running file however it was started; where it cannot be read,
    // argv[0] is made absolute instead.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? disk::absolute(disk::fromUtf8(argv0)) : disk::fromUtf8(self.string()))
        .parent_path();
}

} // namespace

int main(int argc, char *argv[]) {
    const CommandLine line = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.help || !line.error.empty()) {
        console::write(line.help ? console::Stream::Out : console::Stream::Err,
                       (line.error.empty() ? "" : "unpack: " + line.error + "\n") + kUsage);
        // Help goes to standard output with status 0; a bad command line goes to standard error
        // with status 2.
        return line.help ? 0 : 2;
    }
    stopOnInterrupt();
    TerminalUi ui;
    return runUnpack(line.place.value_or(programFolder(argv[0])), line.target, ui);
}
