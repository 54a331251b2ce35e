// The send dialog to a relay that requires STARTTLS and a login, through the
// windows: the password prompt, the authority named by key cafile, a refused
// login and a certificate that does not verify. No keyring answers here.
#include "FakeKeyring.h"
#include "PromptKeys.h"
#include "SecureSender.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace {

const QString kPassword = u"s3cret Пароль"_s;
// What the keyboard types: QTest clicks ASCII keys only.
const QString kTypedPassword = u"s3cret Password"_s;

} // namespace

Q_DECLARE_METATYPE(std::optional<Prompts::PasswordAnswer>)

class TestSecureSend : public QObject {
    Q_OBJECT

    TestCertificates certificates;

  private slots:
    void initTestCase() { QVERIFY(certificates.isValid()); }

    // As a new user: the prompt asks, the whole series arrives over TLS after
    // the login, "Job done"; the password is kept nowhere else.
    void wholeSeriesAfterThePrompt() {
        SecureSender sender(certificates, kPassword);
        sender.trust(certificates);
        sender.answer = Prompts::PasswordAnswer{kPassword, false};

        sender.send();

        QCOMPARE(sender.questions, QStringList{u"Password for alice at 127.0.0.1"_s});
        // Without a keyring the box says why it cannot remember.
        QVERIFY(!sender.rememberUnavailable.first().isEmpty());
        QCOMPARE(sender.prompts.errors, QStringList());
        QCOMPARE(sender.prompts.messages, QStringList{u"Job done"_s});
        QCOMPARE(sender.server.messages().size(), kSecureLetters);
        QCOMPARE(sender.lettersOverTlsAsAlice(), kSecureLetters);
        QCOMPARE(IniStore(sender.settingsFile()).readString(u"system"_s, u"account"_s, {}),
                 sender.relay());
        QVERIFY(!sender.anywhereShown(kPassword));
    }

    // The real prompt: the focus is in its field, typing and Enter send.
    void typedAtThePrompt() {
        SecureSender sender(certificates, kTypedPassword, SecureSender::Prompt::Real);
        sender.trust(certificates);
        PromptTypist user(kTypedPassword, false);

        sender.send();

        QCOMPARE(user.questions, QStringList{u"Password for alice at 127.0.0.1"_s});
        QVERIFY(user.focusInField);
        QCOMPARE(user.rememberOffered, QList<bool>{false});
        QCOMPARE(sender.prompts.errors, QStringList());
        QCOMPARE(sender.prompts.messages, QStringList{u"Job done"_s});
        QCOMPARE(sender.lettersOverTlsAsAlice(), kSecureLetters);
        QVERIFY(!sender.anywhereShown(kTypedPassword));
    }

    void nothingSent_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<std::optional<Prompts::PasswordAnswer>>("answer");
        QTest::addColumn<QStringList>("errorParts");
        QTest::newRow("authority not named")
            << false << std::optional(Prompts::PasswordAnswer{kPassword, false})
            << QStringList{u"No secure connection to the SMTP server 127.0.0.1:PORT: "_s,
                           u"certificate"_s};
        QTest::newRow("wrong password")
            << true << std::optional(Prompts::PasswordAnswer{u"not the password"_s, false})
            << QStringList{u"The SMTP server 127.0.0.1:PORT refused the login of alice: 535"_s};
        QTest::newRow("Escape at the prompt")
            << true << std::optional<Prompts::PasswordAnswer>() << QStringList();
    }

    // Each ends before any letter and before packing; Escape shows no box.
    void nothingSent() {
        QFETCH(bool, trusted);
        QFETCH(std::optional<Prompts::PasswordAnswer>, answer);
        QFETCH(QStringList, errorParts);
        SecureSender sender(certificates, kPassword);
        if (trusted)
            sender.trust(certificates);
        sender.answer = answer;

        sender.send();

        QCOMPARE(sender.questions.size(), 1);
        QCOMPARE(sender.server.messages(), QStringList());
        QVERIFY(!sender.packed());
        QCOMPARE(sender.prompts.messages, QStringList());
        QCOMPARE(sender.prompts.errors.size(), errorParts.isEmpty() ? 0 : 1);
        const QString port = QString::number(sender.server.port());
        for (const QString &part : std::as_const(errorParts))
            QVERIFY2(sender.prompts.errors.first().contains(QString(part).replace(u"PORT"_s, port)),
                     qPrintable(sender.prompts.errors.first()));
        QVERIFY(!sender.anywhereShown(kPassword));
        if (answer)
            QVERIFY(!sender.anywhereShown(answer->password));
    }
};

int main(int argc, char **argv) {
    FakeKeyring noKeyring;
    noKeyring.unavailable = u"No system keyring answered: none in this test"_s;
    const ScopedKeyring scoped(noKeyring);
    QApplication app(argc, argv);
    TestSecureSend test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_securesend.moc"
