/*
 * Keeps SMTP passwords as generic Credential Manager entries, one per user and host, each named
 * from a fixed prefix plus user@host. read tells a found password, a missing entry and a failure
 * apart; remember stores the password as UTF-16 bytes and reports success; forget ignores the
 * result. systemKeyring returns one instance made on first use.
 */
#include "platform/SystemKeyring.h"

#include "platform/windows/SystemMessage.h"

#include <string>
#include <windows.h>
// After windows.h, which it builds on.
#include <wincred.h>

using namespace Qt::StringLiterals;

namespace {

// One generic credential per user and host, kept for this user on this machine.
std::wstring targetOf(const QString &user, const QString &host) {
    return QString(u"Lorvane SMTP/"_s + user + u'@' + host).toStdWString();
}

class CredentialManagerKeyring : public Keyring {
  public:
    KeyringLookup read(const QString &user, const QString &host) override {
        const std::wstring target = targetOf(user, host);
        PCREDENTIALW credential = nullptr;
        if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
            const DWORD code = GetLastError();
            if (code == ERROR_NOT_FOUND)
                return {std::nullopt, {}};
            return {std::nullopt,
                    u"The Credential Manager did not answer: %1"_s.arg(systemMessage(code))};
        }
        // The password is kept as UTF-16, as it was written.
        const QString password =
            QString::fromWCharArray(reinterpret_cast<const wchar_t *>(credential->CredentialBlob),
                                    int(credential->CredentialBlobSize / sizeof(wchar_t)));
        // The text has already been copied into password, so the buffer the system allocated can
        // be freed here.
        CredFree(credential);
        return {password, {}};
    }

    bool remember(const QString &user, const QString &host, const QString &password) override {
        std::wstring target = targetOf(user, host);
        std::wstring userName = user.toStdWString();
        std::wstring blob = password.toStdWString();
        CREDENTIALW credential = {};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = target.data();
        credential.UserName = userName.data();
        // Size in bytes with no terminating zero: "abc" gives 6, which read turns back into 3
        // characters.
        credential.CredentialBlobSize = DWORD(blob.size() * sizeof(wchar_t));
        credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
        // Kept across logons for this user on this machine; writing the same target again replaces
        // the earlier entry.
        credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
        const bool written = CredWriteW(&credential, 0) != 0;
        // Wipes this copy of the password before the string frees it.
        SecureZeroMemory(blob.data(), blob.size() * sizeof(wchar_t));
        return written;
    }

    void forget(const QString &user, const QString &host) override {
        // Nothing to forget is as good as forgotten.
        CredDeleteW(targetOf(user, host).c_str(), CRED_TYPE_GENERIC, 0);
    }
};

} // namespace

Keyring &systemKeyring() {
    static CredentialManagerKeyring keyring;
    return keyring;
}
