/*
 * Keeps SMTP passwords in the system keyring through QtKeychain, one entry per user and host under
 * a fixed service name. Each job runs to its end before the call returns, and systemKeyring hands
 * out one instance made on first use.
 */
#include "platform/SystemKeyring.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace {

const QString kService = u"Lorvane SMTP"_s;

// "ann" and "mail" give "ann@mail".
QString keyOf(const QString &user, const QString &host) {
    return user + u'@' + host;
}

// Runs a keychain job to its end on this thread.
void runToEnd(QKeychain::Job &job) {
    // The job lives on the caller's stack, so it must not delete itself once it has finished.
    job.setAutoDelete(false);
    job.setInsecureFallback(false); // never a plain-text file instead of the keyring
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Other events still run while the job waits, but user input stays queued until it ends.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

class SecretServiceKeyring : public Keyring {
  public:
    KeyringLookup read(const QString &user, const QString &host) override {
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(keyOf(user, host));
        runToEnd(job);
        switch (job.error()) {
        case QKeychain::NoError:
            return {job.textData(), {}};
        // A missing entry is no fault: no password and no message.
        case QKeychain::EntryNotFound:
            return {std::nullopt, {}};
        default:
            return {std::nullopt,
                    u"No keyring is available to remember the password. The system says: %1"_s.arg(
                        job.errorString())};
        }
    }

    bool remember(const QString &user, const QString &host, const QString &password) override {
        QKeychain::WritePasswordJob job(kService);
        job.setKey(keyOf(user, host));
        job.setTextData(password);
        runToEnd(job);
        return job.error() == QKeychain::NoError;
    }

    void forget(const QString &user, const QString &host) override {
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(keyOf(user, host));
        runToEnd(job);
    }
};

} // namespace

Keyring &systemKeyring() {
    static SecretServiceKeyring keyring;
    return keyring;
}
