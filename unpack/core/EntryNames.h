#pragma once

#include <string>
#include <string_view>
#include <vector>

// Windows takes "\" as a separator too and gives some names a meaning of
// their own; Linux takes any byte but "/" and NUL.
enum class NameRules { Linux, Windows };

#ifdef _WIN32
inline constexpr NameRules kPlatformNames = NameRules::Windows;
#else
inline constexpr NameRules kPlatformNames = NameRules::Linux;
#endif

struct EntryName {
    std::vector<std::string> parts; // the folders and the name, "." left out
    std::string refusal;            // why the name may not be written; empty when it may
};

// Splits an entry name as the archive holds it (UTF-8) into the parts it
// would have below the target folder, or says why it would not stay there or
// could not be written as it is.
EntryName checkEntryName(std::string_view name, NameRules rules);
