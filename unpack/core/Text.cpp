/*
 * Helpers that turn names, sizes and bytes into text for messages.
 */
#include "unpack/core/Text.h"

#include <array>
#include <cstdio>

namespace {

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// U+0080..U+009F, the C1 controls, are C2 80..C2 9F in UTF-8.
bool isC1At(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

} // namespace

std::string shownName(std::string_view name) {
    std::string shown;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        char escaped[8];
        if (isC1At(name, i))
            std::snprintf(escaped, sizeof escaped, "\\u%04X",
                          static_cast<unsigned char>(name[++i]));
        else if (isControl(c))
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        else {
            shown += name[i];
            continue;
        }
        shown += escaped;
    }
    return shown;
}

std::string formattedSize(std::uint64_t bytes) {
    // Below 1024 the exact count is given; 1536 gives 1.50 KiB, and the loop stops at PiB however
    // large the value is.
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    constexpr std::array<const char *, 5> kUnits = {"KiB", "MiB", "GiB", "TiB", "PiB"};
    double value = double(bytes) / 1024;
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < kUnits.size()) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %s", value, kUnits[unit]);
    return text;
}

std::string hexOf(const unsigned char *bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first, two lowercase digits per byte.
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0F];
    }
    return hex;
}
