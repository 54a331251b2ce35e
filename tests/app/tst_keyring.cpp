// Relay passwords in a real keyring: gnome-keyring-daemon in a private D-Bus
// session, both started for this test and ended with it.
#include "PromptKeys.h"
#include "SecureSender.h"
#include "delivery/PasswordStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLibrary>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"app password 7"_s;

// The session bus listens at a path fixed before Qt starts, so that nothing
// in this process can reach for another bus first.
QString busAddress(const QString &folder) {
    return u"unix:path="_s + folder + u"/bus"_s;
}

// dbus-daemon and gnome-keyring-daemon with their home, data and runtime
// folders under folder; both end with this object.
class PrivateKeyring {
  public:
    explicit PrivateKeyring(const QString &folder) : m_folder(folder) {
        // A test that crashes or is killed takes both daemons with it.
        for (QProcess *daemon : {&m_bus, &m_keyring})
            daemon->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    }
    ~PrivateKeyring() {
        for (QProcess *daemon : {&m_keyring, &m_bus}) {
            daemon->terminate();
            if (!daemon->waitForFinished(10000))
                daemon->kill();
            daemon->waitForFinished();
        }
    }

    // Starts both; "" once the keyring serves the bus, else why not.
    QString start() {
        const QString bus = QStandardPaths::findExecutable(u"dbus-daemon"_s);
        const QString keyring = QStandardPaths::findExecutable(u"gnome-keyring-daemon"_s);
        if (bus.isEmpty() || keyring.isEmpty() || !QLibrary(u"secret-1"_s, 0).load())
            return u"needs dbus-daemon, gnome-keyring-daemon and libsecret "
                   "(scripts/setup.sh installs dbus-daemon, gnome-keyring, libsecret-1-0)"_s;
        QDir(m_folder).mkpath(u"runtime"_s);
        QFile::setPermissions(m_folder + u"/runtime"_s,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, m_folder);
        environment.insert(u"XDG_DATA_HOME"_s, m_folder + u"/data"_s);
        environment.insert(u"XDG_RUNTIME_DIR"_s, m_folder + u"/runtime"_s);

        m_bus.setProcessEnvironment(environment);
        m_bus.start(bus, {u"--session"_s, u"--nofork"_s, u"--address="_s + busAddress(m_folder),
                          u"--print-address=1"_s});
        // The address is printed once the bus listens.
        if (!m_bus.waitForReadyRead(20000))
            return u"dbus-daemon did not start: "_s +
                   QString::fromLocal8Bit(m_bus.readAllStandardError());

        m_keyring.setProcessEnvironment(environment);
        m_keyring.start(keyring, {u"--foreground"_s, u"--unlock"_s, u"--components=secrets"_s});
        m_keyring.write("unlock"); // the login keyring's own password, read to the end of input
        m_keyring.closeWriteChannel();
        const bool serving = QTest::qWaitFor(
            [] {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                    u"org.freedesktop.secrets"_s);
            },
            20000);
        return serving ? QString()
                       : u"gnome-keyring-daemon did not start: "_s +
                             QString::fromLocal8Bit(m_keyring.readAllStandardError());
    }

  private:
    QString m_folder;
    QProcess m_bus;
    QProcess m_keyring;
};

} // namespace

class TestKeyring : public QObject {
    Q_OBJECT

    PrivateKeyring keyring;
    TestCertificates certificates;

  public:
    explicit TestKeyring(const QString &folder) : keyring(folder) {}

  private slots:
    void initTestCase() {
        if (const QString missing = keyring.start(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY(certificates.isValid());
    }

    void init() { forgetRelayPassword(u"alice"_s, u"127.0.0.1"_s); }

    // One password per user and host: kept, given back, and gone once forgotten.
    void rememberReadForget() {
        QVERIFY(rememberRelayPassword(u"alice"_s, u"mail.example.com"_s, u"pässword 1"_s));
        const KeyringLookup stored = readRelayPassword(u"alice"_s, u"mail.example.com"_s);
        QCOMPARE(stored.unavailable, QString());
        QCOMPARE(stored.password, std::optional(u"pässword 1"_s));
        QCOMPARE(readRelayPassword(u"alice"_s, u"smtp.example.com"_s).password, std::nullopt);
        QCOMPARE(readRelayPassword(u"bob"_s, u"mail.example.com"_s).password, std::nullopt);

        forgetRelayPassword(u"alice"_s, u"mail.example.com"_s);
        const KeyringLookup forgotten = readRelayPassword(u"alice"_s, u"mail.example.com"_s);
        QCOMPARE(forgotten.unavailable, QString());
        QCOMPARE(forgotten.password, std::nullopt);
    }

    void secondSend_data() {
        QTest::addColumn<bool>("tickRemember");
        QTest::newRow("Remember ticked: asked once") << true;
        QTest::newRow("Remember left off: asked again") << false;
    }

    // The first send asks with Remember on offer; a second send to the same
    // user and host asks again only when Remember was left off.
    void secondSend() {
        QFETCH(bool, tickRemember);
        SecureSender sender(certificates, kPassword, SecureSender::Prompt::Real);
        sender.trust(certificates);
        PromptTypist user(kPassword, tickRemember);

        sender.send();
        QCOMPARE(user.rememberOffered, QList<bool>{true});
        QCOMPARE(readRelayPassword(u"alice"_s, u"127.0.0.1"_s).password,
                 tickRemember ? std::optional(kPassword) : std::nullopt);
        sender.send();

        QVERIFY(user.focusInField);
        QCOMPARE(user.questions.size(), tickRemember ? 1 : 2);
        QCOMPARE(sender.prompts.errors, QStringList());
        QCOMPARE(sender.prompts.messages, QStringList(2, u"Job done"_s));
        QCOMPARE(sender.lettersOverTlsAsAlice(), 2 * kSecureLetters);
        QVERIFY(!sender.anywhereShown(kPassword));
    }

    // A remembered password the server refuses is forgotten: the send ends
    // naming the 535 reply, and the next one asks.
    void refusedLoginForgetsThePassword() {
        QVERIFY(rememberRelayPassword(u"alice"_s, u"127.0.0.1"_s, u"an old password"_s));
        SecureSender sender(certificates, kPassword, SecureSender::Prompt::Real);
        sender.trust(certificates);
        PromptTypist user(kPassword, false);

        sender.send();
        QCOMPARE(user.questions, QStringList());
        QCOMPARE(sender.prompts.errors.size(), 1);
        QVERIFY2(sender.prompts.errors.first().contains(u"refused the login of alice: 535"_s),
                 qPrintable(sender.prompts.errors.first()));
        QCOMPARE(sender.server.messages(), QStringList());
        QCOMPARE(readRelayPassword(u"alice"_s, u"127.0.0.1"_s).password, std::nullopt);

        sender.send();
        QCOMPARE(user.questions, QStringList{u"Password for alice at 127.0.0.1"_s});
        QCOMPARE(sender.prompts.messages, QStringList{u"Job done"_s});
        QCOMPARE(sender.lettersOverTlsAsAlice(), kSecureLetters);
        QVERIFY(!sender.anywhereShown(u"an old password"_s));
    }
};

int main(int argc, char **argv) {
    const QTemporaryDir session;
    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress(session.path()).toUtf8());
    QApplication app(argc, argv);
    TestKeyring test(session.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyring.moc"
