#pragma once

#include <QString>
#include <optional>

// Relay passwords in the system keyring, one per user and host. Nothing else
// of the program ever holds them.
struct KeyringLookup {
    std::optional<QString> password;
    // Why no keyring can be used here, or "" when one answered.
    QString unavailable;
};

KeyringLookup readRelayPassword(const QString &user, const QString &host);
// Stores the password; false when the keyring refused it.
bool rememberRelayPassword(const QString &user, const QString &host, const QString &password);
void forgetRelayPassword(const QString &user, const QString &host);
