#pragma once

#include "platform/Keyring.h"

#include <QMap>

// A keyring in memory for tests not about the keyring; with unavailable set
// it answers as a system without a keyring does.
class FakeKeyring : public Keyring {
  public:
    QString unavailable;
    QMap<QString, QString> passwords; // by "user@host"

    KeyringLookup read(const QString &user, const QString &host) override {
        if (!unavailable.isEmpty())
            return {std::nullopt, unavailable};
        const auto found = passwords.constFind(keyOf(user, host));
        if (found == passwords.cend())
            return {std::nullopt, {}};
        return {*found, {}};
    }
    bool remember(const QString &user, const QString &host, const QString &password) override {
        if (!unavailable.isEmpty())
            return false;
        passwords.insert(keyOf(user, host), password);
        return true;
    }
    void forget(const QString &user, const QString &host) override {
        passwords.remove(keyOf(user, host));
    }

  private:
    static QString keyOf(const QString &user, const QString &host) {
        return user + QLatin1Char('@') + host;
    }
};
