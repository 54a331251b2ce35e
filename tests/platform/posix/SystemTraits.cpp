#include "SystemTraits.h"

bool fileNamesHoldAnyCharacter() {
    return true;
}

bool filesHaveModeBits() {
    return true;
}

// Console programs write UTF-8 here.
bool consoleOutputHolds(const QString &) {
    return true;
}
