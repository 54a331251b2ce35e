/*
 * Turns the argument list into a CommandLine with at most one place, an optional --to target and a
 * help flag; error holds the last problem found.
 */
#include "unpack/core/CommandLine.h"

const char *const kUsage =
    "Usage: unpack [--to FOLDER] [PLACE]\n"
    "Checks a series of 7-Zip volumes (a.7z.001, a.7z.002, ...) and extracts it.\n"
    "  PLACE        the folder holding the series, or its first volume\n"
    "               (default: this program's folder)\n"
    "  --to FOLDER  extract into FOLDER instead of asking for one\n"
    "Exits with 0 only when every entry of the archive was extracted.\n";

CommandLine parseCommandLine(const std::vector<std::string> &arguments) {
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        if (argument == "-h" || argument == "--help" || argument == "/?") {
            line.help = true;
        } else if (argument == "--to" && i + 1 < arguments.size()) {
            line.target = disk::fromUtf8(arguments[++i]);
        } else if (argument.starts_with("--to=")) {
            line.target = disk::fromUtf8(argument.substr(5));
        } else if (argument.starts_with("-") && argument != "-") {
            line.error = "Unknown option or missing folder: " + argument;
        } else if (!line.place) {
            line.place = disk::fromUtf8(argument);
        } else {
            line.error = "Only one place to unpack from: " + argument;
        }
    }
    return line;
}
