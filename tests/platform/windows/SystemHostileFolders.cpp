#include "HostileFolders.h"

// A Windows file name holds none of the characters the other systems add.
QList<HostileFolder> systemOnlyHostileFolderNames() {
    return {};
}
