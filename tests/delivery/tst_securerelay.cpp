// The secure relay forms against a loopback server with TLS and a login,
// and the waits that end.
#include "SendFixture.h"
#include "TestCertificates.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// What the server saved, letter by letter: over TLS, and as which login.
struct Received {
    int letters = 0;
    bool allOverTls = true;
    QStringList logins;
};

Received receivedBy(const TestSmtpServer &server) {
    Received received;
    for (const QString &eml : server.messages()) {
        QFile json(eml.chopped(4) + u".json"_s);
        json.open(QIODevice::ReadOnly);
        const QJsonObject envelope = QJsonDocument::fromJson(json.readAll()).object();
        ++received.letters;
        received.allOverTls = received.allOverTls && envelope.value(u"tls"_s).toBool();
        received.logins.append(envelope.value(u"auth_user"_s).toString());
    }
    return received;
}

QString secureRelay(const QString &scheme, const QString &user, quint16 port) {
    const QString login = user.isEmpty() ? QString() : user + u'@';
    return scheme + u"://"_s + login + u"127.0.0.1:"_s + QString::number(port);
}

} // namespace

class TestSecureRelay : public QObject {
    Q_OBJECT

    TestCertificates certificates;

  private slots:
    void initTestCase() { QVERIFY(certificates.isValid()); }

    void relayForms_data() {
        QTest::addColumn<QString>("relay");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("security");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        const int plain = int(RelaySecurity::Plain);
        const int starttls = int(RelaySecurity::StartTls);
        const int implicit = int(RelaySecurity::ImplicitTls);
        QTest::newRow("plain host keeps port 25")
            << u"mail.example.com"_s << true << plain << QString() << u"mail.example.com"_s << 25;
        QTest::newRow("smtp defaults to 587") << u"smtp://mail.example.com"_s << true << starttls
                                              << QString() << u"mail.example.com"_s << 587;
        QTest::newRow("smtps defaults to 465") << u"smtps://mail.example.com"_s << true << implicit
                                               << QString() << u"mail.example.com"_s << 465;
        QTest::newRow("user and port") << u" smtp://alice@mail.example.com:2587 "_s << true
                                       << starttls << u"alice"_s << u"mail.example.com"_s << 2587;
        QTest::newRow("login with @ in it")
            << u"smtp://alice@example.com@mail.example.com"_s << true << starttls
            << u"alice@example.com"_s << u"mail.example.com"_s << 587;
        QTest::newRow("percent-encoded login")
            << u"SMTPS://alice%40example.com@[::1]:4465"_s << true << implicit
            << u"alice@example.com"_s << u"::1"_s << 4465;
        QTest::newRow("password in the field") << u"smtp://alice:secret@mail.example.com"_s << false
                                               << 0 << QString() << QString() << 0;
        QTest::newRow("password behind an encoded colon")
            << u"smtp://alice%3Asecret@mail.example.com"_s << false << 0 << QString() << QString()
            << 0;
        QTest::newRow("empty user")
            << u"smtp://@mail.example.com"_s << false << 0 << QString() << QString() << 0;
        QTest::newRow("user without host")
            << u"smtp://alice@"_s << false << 0 << QString() << QString() << 0;
        QTest::newRow("user in a plain form")
            << u"alice@mail.example.com"_s << false << 0 << QString() << QString() << 0;
        QTest::newRow("other scheme")
            << u"http://mail.example.com"_s << false << 0 << QString() << QString() << 0;
    }

    void relayForms() {
        QFETCH(QString, relay);
        QFETCH(bool, valid);
        const std::optional<RelayAddress> parsed = parseRelay(relay);
        QCOMPARE(parsed.has_value(), valid);
        if (!valid)
            return;
        QFETCH(int, security);
        QFETCH(QString, user);
        QFETCH(QString, host);
        QFETCH(int, port);
        QCOMPARE(int(parsed->security), security);
        QCOMPARE(parsed->user, user);
        QCOMPARE(parsed->host, host);
        QCOMPARE(int(parsed->port), port);
    }

    void relayKeepable_data() {
        QTest::addColumn<QString>("relay");
        QTest::addColumn<bool>("keepable");
        QTest::newRow("host") << u"mail.example.com"_s << true;
        QTest::newRow("Cyrillic login")
            << u"smtp://\u0430\u043d\u043d\u0430@mail.example.com"_s << true;
        QTest::newRow("percent-encoded login") << u"smtp://%C3%A9lise@mail.example.com"_s << true;
        QTest::newRow("letter Windows-1251 lacks")
            << u"smtp://\u00e9lise@mail.example.com"_s << false;
    }

    // The settings file keeps only what Windows-1251 holds.
    void relayKeepable() {
        QFETCH(QString, relay);
        QFETCH(bool, keepable);
        const std::optional<AppError> failure = failureOf([&] { checkRelayKeepable(relay); });
        QCOMPARE(!failure, keepable);
        QVERIFY(!failure || failure->isRefusal());
    }

    void passwordInTheFieldIsRefused_data() {
        QTest::addColumn<QString>("login");
        QTest::newRow("written colon") << u"alice:pw"_s;
        QTest::newRow("encoded colon") << u"alice%3Apw"_s;
    }

    // The field is saved as typed, so a password in it is refused, never sent.
    void passwordInTheFieldIsRefused() {
        QFETCH(QString, login);
        SendFixture fx;
        QVERIFY(fx.writeVolumes({1000}));
        TestSmtpServer server(certificates.loopbackServer() +
                              QStringList{u"--auth"_s, u"alice:pw"_s});
        SmtpClient client;
        client.SetCaFile(certificates.authority());
        const std::optional<AppError> failure = failureOf([&] {
            connectRelay(client,
                         relayOf(u"smtp://%1@127.0.0.1:%2"_s.arg(login).arg(server.port())));
        });
        QVERIFY(failure && failure->isRefusal());
        QVERIFY2(failure->message().contains(u"password"_s), qPrintable(failure->message()));
        QVERIFY(!client.Connected());
    }

    void loginsDeliverTheSeries_data() {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QStringList>("serverOptions");
        QTest::newRow("STARTTLS, AUTH PLAIN") << u"smtp"_s << QStringList{};
        QTest::newRow("STARTTLS, AUTH LOGIN")
            << u"smtp"_s << QStringList{u"--auth-exclude"_s, u"PLAIN"_s};
        QTest::newRow("implicit TLS, AUTH PLAIN") << u"smtps"_s << QStringList{u"--implicit-tls"_s};
    }

    void loginsDeliverTheSeries() {
        QFETCH(QString, scheme);
        QFETCH(QStringList, serverOptions);
        SendFixture fx;
        QVERIFY(fx.writeVolumes({3000, 3000, 1200}));
        TestSmtpServer server(certificates.loopbackServer() + serverOptions +
                              QStringList{u"--auth"_s, u"alice:Pa ss:wörd"_s});
        SmtpClient client;
        client.SetCaFile(certificates.authority());
        client.SetPassword(u"Pa ss:wörd"_s);

        QCOMPARE(fx.send(client, secureRelay(scheme, u"alice"_s, server.port())), QString());
        QVERIFY(client.encrypted());
        const Received received = receivedBy(server);
        QCOMPARE(received.letters, 4);
        QVERIFY(received.allOverTls);
        QCOMPARE(received.logins, QStringList(4, u"alice"_s));
        QCOMPARE(fx.sent, (QList<int>{1, 2, 3, 4}));
    }

    // Without a user the secure forms send over TLS without a login.
    void tlsWithoutLogin() {
        SendFixture fx;
        QVERIFY(fx.writeVolumes({1000}));
        TestSmtpServer server(certificates.loopbackServer());
        SmtpClient client;
        client.SetCaFile(certificates.authority());
        QCOMPARE(fx.send(client, secureRelay(u"smtp"_s, QString(), server.port())), QString());
        QCOMPARE(receivedBy(server).letters, 2);
        QVERIFY(receivedBy(server).allOverTls);
    }

    void refusedBeforeAnyLetter_data() {
        QTest::addColumn<QStringList>("serverOptions");
        QTest::addColumn<bool>("trustAuthority");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        const QStringList login{u"--auth"_s, u"alice:right"_s};
        QTest::newRow("no STARTTLS offered")
            << QStringList{} << true << u"right"_s
            << u"The SMTP server 127.0.0.1:%1 does not offer STARTTLS"_s;
        QTest::newRow("wrong password")
            << certificates.loopbackServer() + login << true << u"wrong"_s
            << u"The SMTP server 127.0.0.1:%1 refused the login of alice: 535"_s;
        QTest::newRow("authority not trusted")
            << certificates.loopbackServer() + login << false << u"right"_s
            << u"No secure connection to the SMTP server 127.0.0.1:%1: "_s;
        QTest::newRow("certificate for another host")
            << certificates.otherHostServer() + login << true << u"right"_s
            << u"No secure connection to the SMTP server 127.0.0.1:%1: The host name did not match"_s;
        QTest::newRow("key too short")
            << certificates.weakKeyServer() + login << true << u"right"_s
            << u"No secure connection to the SMTP server 127.0.0.1:%1: the certificate \"weak\" "
               "has a 1024-bit RSA key"_s;
    }

    void refusedBeforeAnyLetter() {
        QFETCH(QStringList, serverOptions);
        QFETCH(bool, trustAuthority);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        SendFixture fx;
        QVERIFY(fx.writeVolumes({1000}));
        TestSmtpServer server(serverOptions);
        SmtpClient client;
        if (trustAuthority)
            client.SetCaFile(certificates.authority());
        client.SetPassword(password);

        const QString error = fx.send(client, secureRelay(u"smtp"_s, u"alice"_s, server.port()));
        QVERIFY2(error.startsWith(expected.arg(server.port())), qPrintable(error));
        if (!trustAuthority) // the remedy for a private authority is named
            QVERIFY2(error.contains(u"key cafile of section [system]"_s), qPrintable(error));
        QVERIFY(!client.Connected());
        QCOMPARE(server.messages(), QStringList());
        QVERIFY(fx.sent.isEmpty());
    }

    void wrongPasswordIsALoginRefusal() {
        TestSmtpServer server(certificates.loopbackServer() + QStringList{u"--auth"_s, u"a:b"_s});
        SmtpClient client;
        client.SetCaFile(certificates.authority());
        client.SetPassword(u"not b"_s);
        try {
            client.Connect(relayOf(secureRelay(u"smtp"_s, u"a"_s, server.port())),
                           kSecureConnectTimeoutMs);
            QFAIL("the login went through");
        } catch (const LoginRefused &refused) {
            QVERIFY(!refused.message().contains(u"not b"_s));
        }
    }

    void waitsThatEnd_data() {
        QTest::addColumn<QStringList>("serverOptions");
        QTest::addColumn<QString>("expected");
        QTest::newRow("silent greeting")
            << QStringList{u"--silent-greeting"_s}
            << u"The SMTP server did not answer within 2 seconds (greeting); the connection was "
               "dropped. A server on port 465 expects encryption from the first byte: write the "
               "relay in the smtps:// form."_s;
        QTest::newRow("silent end of data")
            << QStringList{u"--silent-end-of-data"_s}
            << u"The SMTP server did not answer within 2 seconds (end of data); the connection was dropped"_s;
        QTest::newRow("EHLO reply trickling past its limit")
            << QStringList{u"--slow-ehlo"_s, u"8"_s, u"400"_s}
            << u"The SMTP server did not answer within 2 seconds (EHLO); the connection was dropped"_s;
        QTest::newRow("reply out of turn")
            << QStringList{u"--out-of-turn"_s}
            << u"The SMTP server answered out of turn (DATA): 250 OK"_s;
    }

    void formThatDoesNotFitThePort_data() {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QStringList>("serverOptions");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("waitShown");
        // An implicit-TLS server says nothing until the client's handshake.
        QTest::newRow("smtp:// to an implicit-TLS port")
            << u"smtp"_s << certificates.loopbackServer() + QStringList{u"--implicit-tls"_s}
            << u"did not answer within 2 seconds (greeting); the connection was dropped. A server "
               "on port 465 expects encryption from the first byte: write the relay in the "
               "smtps:// form."_s
            << true;
        // A plain server greets in the clear, which no TLS handshake takes.
        QTest::newRow("smtps:// to a plain port")
            << u"smtps"_s << certificates.loopbackServer()
            << u". A server on port 587 or 25 starts without encryption: write the relay in the "
               "smtp:// form."_s
            << false;
    }

    // The status tells of the wait, and the message names the other form.
    void formThatDoesNotFitThePort() {
        QFETCH(QString, scheme);
        QFETCH(QStringList, serverOptions);
        QFETCH(QString, ending);
        QFETCH(bool, waitShown);
        SendFixture fx;
        QVERIFY(fx.writeVolumes({1000}));
        TestSmtpServer server(serverOptions);
        SmtpLimits limits;
        limits.greetingMs = 2000;
        limits.greetingNoticeMs = 300;
        SmtpClient client(limits);
        client.SetCaFile(certificates.authority());
        QStringList statuses;
        client.SetStatusHook([&](const QString &status) { statuses.append(status); });

        const QString error = fx.send(client, secureRelay(scheme, QString(), server.port()));
        QVERIFY2(error.endsWith(ending), qPrintable(error));
        const QStringList shown{u"Waiting for the server's greeting"_s, QString()};
        QCOMPARE(statuses, waitShown ? shown : QStringList());
        QCOMPARE(server.messages(), QStringList());
    }

    // Each ends with its message, nothing delivered and no letter counted sent.
    void waitsThatEnd() {
        QFETCH(QStringList, serverOptions);
        QFETCH(QString, expected);
        SendFixture fx;
        QVERIFY(fx.writeVolumes({1000}));
        TestSmtpServer server(serverOptions);
        SmtpLimits limits;
        // Short, yet ample for a loaded machine.
        limits.greetingMs = limits.commandMs = limits.endOfDataMs = 2000;
        SmtpClient client(limits);
        int waits = 0;
        client.SetWaitHook([&] { ++waits; });

        QCOMPARE(fx.send(client, server.relay()), expected);
        QVERIFY(!client.Connected());
        QCOMPARE(server.messages(), QStringList());
        QVERIFY(fx.sent.isEmpty());
        if (!expected.contains(u"out of turn"_s))
            QVERIFY(waits > 0); // the window could repaint meanwhile
    }
};

QTEST_GUILESS_MAIN(TestSecureRelay)
#include "tst_securerelay.moc"
