/*
 * Forwards each relay password read, store and forget to the keyring, keyed by user and host, so
 * all three reach the same entry.
 */
#include "delivery/PasswordStore.h"

KeyringLookup readRelayPassword(const QString &user, const QString &host) {
    return keyring().read(user, host);
}

bool rememberRelayPassword(const QString &user, const QString &host, const QString &password) {
    return keyring().remember(user, host, password);
}

void forgetRelayPassword(const QString &user, const QString &host) {
    keyring().forget(user, host);
}
