#pragma once

#include "platform/Keyring.h"

// Relay passwords in the keyring, one per user and host. Nothing else of the
// program ever holds them.
KeyringLookup readRelayPassword(const QString &user, const QString &host);
// Stores the password; false when the keyring refused it.
bool rememberRelayPassword(const QString &user, const QString &host, const QString &password);
void forgetRelayPassword(const QString &user, const QString &host);
