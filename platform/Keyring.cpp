/*
 * keyring() returns a process-wide replacement when one is set, else the system keyring;
 * ScopedKeyring installs one and restores the previous one, so scopes nest.
 */
#include "platform/Keyring.h"

#include "platform/SystemKeyring.h"

namespace {

Keyring *&replacement() {
    static Keyring *installed = nullptr;
    return installed;
}

} // namespace

Keyring &keyring() {
    return replacement() ? *replacement() : systemKeyring();
}

ScopedKeyring::ScopedKeyring(Keyring &replacementKeyring) : m_previous(replacement()) {
    replacement() = &replacementKeyring;
}

ScopedKeyring::~ScopedKeyring() {
    replacement() = m_previous;
}
