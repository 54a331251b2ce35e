#include "SystemTraits.h"

#include <string>
#include <windows.h>

// Windows refuses control characters and \ / : * ? " < > | in a name and
// drops a trailing dot or blank.
bool fileNamesHoldAnyCharacter() {
    return false;
}

// A read-only folder on Windows still takes new files; a file has attributes, not mode bits.
bool filesHaveModeBits() {
    return false;
}

bool consoleOutputHolds(const QString &text) {
    const std::wstring wide = text.toStdWString();
    BOOL lost = FALSE;
    WideCharToMultiByte(CP_OEMCP, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, &lost);
    return !lost;
}
