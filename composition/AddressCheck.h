#pragma once

#include <QString>

// The outward form of an e-mail address: at least one '@' and none of
// the characters " ! # $ % & ( ) / and backslash.
bool looksLikeAddress(const QString &text);
