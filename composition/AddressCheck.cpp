/*
 * Tests only the outward form of an e-mail address: one character it must hold and a fixed set it
 * must not.
 */
#include "composition/AddressCheck.h"

using namespace Qt::StringLiterals;

bool looksLikeAddress(const QString &text) {
    static const QString kForbidden = u"\"!#$%&()/\\"_s;
    if (!text.contains(u'@'))
        return false;
    for (const QChar c : kForbidden) {
        if (text.contains(c))
            return false;
    }
    return true;
}
