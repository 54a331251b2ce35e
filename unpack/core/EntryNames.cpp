/*
 * Decides whether an archive entry name may be written below the target folder and, if so, splits
 * it into the folders and name it would have there. checkEntryName splits on "/" (and "\" under
 * Windows rules) and checks the whole name. Under Windows rules it also runs windowsRefusal over
 * every part. It then walks the parts, dropping empty and "." ones and refusing "..", over-long
 * parts, absolute names and names that leave nothing. The first reason found wins, and a refused
 * entry is returned with no parts.
 */
#include "unpack/core/EntryNames.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// A part longer than this is refused under either set of rules.
constexpr std::size_t kLongestPart = 255; // bytes on Linux, at least as many on Windows

constexpr std::array<std::string_view, 7> kDevices = {"CON",    "PRN",     "AUX",   "NUL",
                                                      "CONIN$", "CONOUT$", "CLOCK$"};
constexpr std::array<std::string_view, 2> kNumberedDevices = {"COM", "LPT"};
// Windows takes the superscripts 1, 2 and 3 (UTF-8) for device numbers too.
constexpr std::array<std::string_view, 3> kSuperscriptDigits = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};

std::string upper(std::string_view text) {
    std::string result(text);
    for (char &c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// "CON", "con.txt", "CONIN$", "COM0.log", "LPT9" and "COM\u00B9" all open a device on Windows.
bool isDeviceName(std::string_view part) {
    // The stem ends at the first dot, so "con.tar.gz" gives "CON". Trailing blanks are dropped
    // after upper-casing, so "con .txt" becomes "CON " and then "CON", and still matches.
    std::string stem = upper(part.substr(0, part.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end())
        return true;
    // A numbered device needs the three-letter prefix plus something after it, so a bare "COM" is
    // not one. The rest must be a single ASCII digit ("LPT0" to "LPT9") or exactly one of the
    // superscript sequences; "COM10" is not a device.
    if (stem.size() < 4 || std::find(kNumberedDevices.begin(), kNumberedDevices.end(),
                                     std::string_view(stem).substr(0, 3)) == kNumberedDevices.end())
        return false;
    const std::string_view number = std::string_view(stem).substr(3);
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') ||
           std::find(kSuperscriptDigits.begin(), kSuperscriptDigits.end(), number) !=
               kSuperscriptDigits.end();
}

bool isDriveLetter(std::string_view name) {
    return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// Returns the first Windows-only reason for name, or empty. The whole-name tests (UNC, drive
// letter) come before the per-part tests. Empty, "." and ".." parts are skipped here and left to
// checkEntryName.
std::string windowsRefusal(std::string_view name, const std::vector<std::string_view> &parts) {
    if (name.starts_with("\\\\") || name.starts_with("//"))
        return "a network (UNC) name";
    if (isDriveLetter(name))
        return "starts with a drive letter";
    for (const std::string_view part : parts) {
        if (part.empty() || part == "." || part == "..")
            continue;
        // Any colon is refused, which also catches a drive-like prefix in a later part such as
        // "a/C:b".
        if (part.find(':') != std::string_view::npos)
            return "holds \":\", which would write an alternate data stream";
        if (std::any_of(part.begin(), part.end(), [](char c) {
                return isControl(static_cast<unsigned char>(c)) ||
                       std::string_view("<>\"|?*").find(c) != std::string_view::npos;
            }))
            return "holds a character Windows does not take in names";
        if (isDeviceName(part))
            return "a reserved device name on Windows";
        // Tested last, so a part already refused for its characters or as a device gets that
        // reason instead.
        if (part.back() == '.' || part.back() == ' ')
            return "ends in a dot or a blank, which Windows would drop";
    }
    return {};
}

// Always yields at least one part: empty text gives {""}, and "/a//b/" gives "", "a", "", "b", "".
// On the last pass end is npos, and substr clamps the wrapped length to the rest of the text.
std::vector<std::string_view> split(std::string_view name, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find_first_of(separators, start);
        parts.push_back(name.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

EntryName checkEntryName(std::string_view name, NameRules rules) {
    EntryName entry;
    const bool windows = rules == NameRules::Windows;
    // Split before the checks because windowsRefusal needs the parts; an empty name still gives
    // one empty part, so parts.front() below is valid.
    const std::vector<std::string_view> parts = split(name, windows ? "/\\" : "/");
    if (name.empty())
        entry.refusal = "has no name";
    else if (name.find('\0') != std::string_view::npos)
        entry.refusal = "holds a NUL character";
    else if (windows)
        entry.refusal = windowsRefusal(name, parts);
    // An empty first part followed by more parts means a leading separator, as in "/etc/x". A lone
    // empty part was already refused as "has no name".
    if (entry.refusal.empty() && parts.front().empty() && parts.size() > 1)
        entry.refusal = "an absolute name";
    // Parts are checked in order, so "a/../b" is refused at ".." even though it would stay inside.
    // "./a//b" gives {"a", "b"}.
    for (const std::string_view part : parts) {
        if (!entry.refusal.empty())
            break;
        if (part == "..")
            entry.refusal = "climbs out of the folder with \"..\"";
        else if (part.size() > kLongestPart)
            entry.refusal = "a part of the name is longer than 255 bytes";
        else if (!part.empty() && part != ".")
            entry.parts.emplace_back(part);
    }
    // Names such as "." or "./" leave no parts and would name the target itself.
    if (entry.refusal.empty() && entry.parts.empty())
        entry.refusal = "names the folder itself";
    // Parts collected before a later part was refused are discarded, so parts are non-empty only
    // when refusal is empty.
    if (!entry.refusal.empty())
        entry.parts.clear();
    return entry;
}
