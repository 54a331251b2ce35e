#pragma once

#include <QString>
#include <optional>

// What a keyring answers for one user and host.
struct KeyringLookup {
    std::optional<QString> password;
    // Why no keyring can be used here, or "" when one answered.
    QString unavailable;
};

// Passwords kept by the system, one per user and host: the Secret Service
// (through QtKeychain) here, the Credential Manager on Windows.
class Keyring {
  public:
    virtual ~Keyring() = default;
    virtual KeyringLookup read(const QString &user, const QString &host) = 0;
    // Stores the password; false when the keyring refused it.
    virtual bool remember(const QString &user, const QString &host, const QString &password) = 0;
    virtual void forget(const QString &user, const QString &host) = 0;
};

// The keyring in use: the system's, or the one a ScopedKeyring put in its place.
Keyring &keyring();

// Puts another keyring in the system's place while it lives (tests not about the keyring).
class ScopedKeyring {
  public:
    explicit ScopedKeyring(Keyring &replacement);
    ~ScopedKeyring();
    ScopedKeyring(const ScopedKeyring &) = delete;
    ScopedKeyring &operator=(const ScopedKeyring &) = delete;

  private:
    Keyring *m_previous;
};
