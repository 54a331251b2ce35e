/*
 * Adds two folder names, holding double quotes and backslashes.
 */
#include "HostileFolders.h"

using namespace Qt::StringLiterals;

QList<HostileFolder> systemOnlyHostileFolderNames() {
    return {
        {"double quotes", u"say \"hi\""_s},
        {"backslash", u"back\\slash \\'"_s},
    };
}
