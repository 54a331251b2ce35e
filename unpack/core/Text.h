#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The name with control characters written as \xNN (C1 controls as \uNNNN),
// so that no name can move the cursor, colour the terminal or start a line
// of its own.
std::string shownName(std::string_view name);

// "250 bytes", "1.20 MiB": sizes as the summary and the messages give them.
std::string formattedSize(std::uint64_t bytes);

// Bytes as lower-case hex digits, two to a byte.
std::string hexOf(const unsigned char *bytes, std::size_t size);
