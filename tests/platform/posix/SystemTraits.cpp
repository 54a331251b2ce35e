#include "SystemTraits.h"

bool fileNamesHoldAnyCharacter() {
    return true;
}

bool filesHaveModeBits() {
    return true;
}
