#include "SystemTraits.h"

// Windows refuses control characters and \ / : * ? " < > | in a name and
// drops a trailing dot or blank.
bool fileNamesHoldAnyCharacter() {
    return false;
}

// A read-only folder on Windows still takes new files; a file has attributes, not mode bits.
bool filesHaveModeBits() {
    return false;
}
