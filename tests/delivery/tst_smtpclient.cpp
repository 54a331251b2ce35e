/*
 * Runs SmtpClient and its helpers against the scripted TestSmtpServer: relay parsing, the EHLO
 * name, limits on reply size, connect failures, SIZE handling, and how a refusal or a break at
 * each SMTP step ends a series. Most tests write volumes through SendFixture, send them with
 * fx.send, and then read the server's stored messages back with parseMails. parseMails gives
 * per-letter JSON whose envelope records the greeting, the MAIL options and the transaction
 * number. fx.sent lists the letters counted as sent, and fx.resend goes on through the same
 * client, so tests can check both the failure and the recovery on one connection.
 */
#include "SendFixture.h"

#include <QHostInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Beyond what the system buffers on loopback, so that a server can fail
// while the letter is still being written.
constexpr qint64 kBigVolume = 64 * 1024 * 1024;

// i is the 1-based letter number, as the tests count letters.
QJsonObject envelopeOf(const QJsonArray &letters, int i) {
    return letters.at(i - 1).toObject().value(u"envelope"_s).toObject();
}

// A loopback listener with backlog 0 whose only queue place is taken:
// further connects hang until they time out.
class FullListener {
  public:
    // The zeroed address leaves port 0, so the system picks a free port, and getsockname reads
    // back which one. If bind, listen or getsockname fails, m_port stays 0, which connectTimesOut
    // checks.
    FullListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
            ::listen(m_fd, 0) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        // This connection is never accepted and stays open as long as the listener, taking the one
        // queue place.
        m_pending.connectToHost(QHostAddress::LocalHost, m_port);
        m_pending.waitForConnected(5000);
    }
    ~FullListener() { ::close(m_fd); }
    quint16 port() const { return m_port; }

  private:
    int m_fd = -1;
    quint16 m_port = 0;
    QTcpSocket m_pending;
};

} // namespace

class TestSmtpClient : public QObject {
    Q_OBJECT

  private slots:
    // The rules the rows fix are these. The default port is 25, and a port must be a number from 1
    // to 65535, given once. IPv6 goes in brackets with an optional port, while a bare IPv6 address
    // is taken whole with port 25. A name in brackets is refused. Outer blanks, including a tab,
    // are trimmed, but a blank inside is refused. Invalid rows carry dummy host and port values
    // that are never read.
    void relayParsing_data() {
        QTest::addColumn<QString>("relay");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host") << u"localhost"_s << true << u"localhost"_s << 25;
        QTest::newRow("host:port")
            << u"mail.example.org:2525"_s << true << u"mail.example.org"_s << 2525;
        QTest::newRow("IPv4:port") << u"127.0.0.1:587"_s << true << u"127.0.0.1"_s << 587;
        QTest::newRow("[IPv6]:port") << u"[::1]:2525"_s << true << u"::1"_s << 2525;
        QTest::newRow("[IPv6]") << u"[::1]"_s << true << u"::1"_s << 25;
        QTest::newRow("bare IPv6") << u"::1"_s << true << u"::1"_s << 25;
        QTest::newRow("empty") << QString() << false << QString() << 0;
        QTest::newRow("no port") << u"host:"_s << false << QString() << 0;
        QTest::newRow("port not a number") << u"host:abc"_s << false << QString() << 0;
        QTest::newRow("port too big") << u"host:70000"_s << false << QString() << 0;
        QTest::newRow("port zero") << u"host:0"_s << false << QString() << 0;
        QTest::newRow("two ports") << u"host:25:26"_s << false << QString() << 0;
        QTest::newRow("open bracket") << u"[::1"_s << false << QString() << 0;
        QTest::newRow("name in brackets") << u"[host]:25"_s << false << QString() << 0;
        QTest::newRow("blank inside") << u"mail host"_s << false << QString() << 0;
        QTest::newRow("blank before") << u" localhost"_s << true << u"localhost"_s << 25;
        QTest::newRow("blanks around host:port")
            << u"  mail.example.org:2525\t"_s << true << u"mail.example.org"_s << 2525;
        QTest::newRow("blanks around [IPv6]:port") << u" [::1]:2525 "_s << true << u"::1"_s << 2525;
        QTest::newRow("blanks only") << u"   "_s << false << QString() << 0;
    }

    void relayParsing() {
        QFETCH(QString, relay);
        QFETCH(bool, valid);
        const std::optional<RelayAddress> parsed = parseRelay(relay);
        QCOMPARE(parsed.has_value(), valid);
        if (valid) {
            // Fetched only for valid rows, whose values are meaningful.
            QFETCH(QString, host);
            QFETCH(int, port);
            QCOMPARE(parsed->host, host);
            QCOMPARE(int(parsed->port), port);
        }
    }

    // The host name is used only when it is a dotted domain; otherwise the local address is sent
    // as a literal. For example, "pc1" with ::1 gives "[IPv6:::1]", the tag followed by the
    // address, and the "%lo" zone of a link-local address is dropped.
    void ehloNames_data() {
        QTest::addColumn<QString>("hostName");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("name");
        QTest::newRow("dotted domain")
            << u"pc1.example.org"_s << u"127.0.0.1"_s << u"pc1.example.org"_s;
        QTest::newRow("bare name, IPv4") << u"pc1"_s << u"192.0.2.7"_s << u"[192.0.2.7]"_s;
        QTest::newRow("bare name, IPv6") << u"pc1"_s << u"::1"_s << u"[IPv6:::1]"_s;
        QTest::newRow("no name") << QString() << u"127.0.0.1"_s << u"[127.0.0.1]"_s;
        QTest::newRow("not a domain") << u"my pc.local"_s << u"127.0.0.1"_s << u"[127.0.0.1]"_s;
        QTest::newRow("zone index dropped") << u"pc1"_s << u"fe80::1%lo"_s << u"[IPv6:fe80::1]"_s;
    }

    void ehloNames() {
        QFETCH(QString, hostName);
        QFETCH(QString, local);
        QFETCH(QString, name);
        QCOMPARE(ehloName(hostName, QHostAddress(local)), name);
    }

    // The server hears the name that this machine's host name and the
    // loopback address give.
    void greetsWithEhloName() {
        // The expected name comes from ehloName itself, fed this machine's host name and the
        // loopback address. The test therefore pins which inputs the client uses, not what the
        // name is.
        SendFixture fx;
        QVERIFY(fx.writeVolumes({1000}));
        TestSmtpServer server;
        SmtpClient client;
        QCOMPARE(fx.send(client, server.relay()), QString());
        QTemporaryDir payload;
        QCOMPARE(envelopeOf(parseMails(server.messages(), payload.path()), 1)
                     .value(u"host_name"_s)
                     .toString(),
                 ehloName(QHostInfo::localHostName(), QHostAddress(QHostAddress::LocalHost)));
    }

    // The rows bound the limits from both sides: one 4090-character line passes and a
    // 5000-character one fails, while 512 lines pass and 513 fail.
    void longReplies_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("longest line taken") << 1 << 4090 << true;
        QTest::newRow("most lines taken") << 512 << 10 << true;
        QTest::newRow("line too long") << 1 << 5000 << false;
        QTest::newRow("too many lines") << 513 << 10 << false;
    }

    // The EHLO reply is sized by the row. An over-long reply makes Connect fail with the text
    // below and leaves the client unconnected.
    void longReplies() {
        QFETCH(int, lines);
        QFETCH(int, length);
        QFETCH(bool, accepted);
        TestSmtpServer server({u"--long-ehlo"_s, QString::number(lines), QString::number(length)});
        SmtpClient client;
        const QString error =
            errorOf([&] { client.Connect(relayOf(server.relay()), kConnectTimeoutMs); });
        QCOMPARE(error, accepted ? QString() : u"The SMTP server sent an over-long reply (EHLO)"_s);
        QCOMPARE(client.Connected(), accepted);
    }

    // A server that stops taking the letter ends the series once no byte
    // could be written for the stall limit, here made short.
    void stalledServerGivesUp() {
        // dataBlockMs of 200 appears in the message as 0.2 seconds. The large volume fills the
        // socket buffers, so the stall is met mid-write; nothing then counts as sent, the server
        // holds nothing, and the connection is gone.
        SendFixture fx;
        QVERIFY(fx.writeVolumes({kBigVolume}));
        TestSmtpServer server({u"--stall-data"_s});
        SmtpLimits limits;
        limits.dataBlockMs = 200;
        SmtpClient client(limits);
        QCOMPARE(fx.send(client, server.relay()),
                 u"The SMTP server took no data for 0.2 seconds; the connection was dropped"_s);
        QVERIFY(!client.Connected());
        QCOMPARE(fx.sent, QList<int>());
        QCOMPARE(server.messages(), QStringList());
    }

    void headerRefusalSendsNothing_data() {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("refusal");
        const QString plain =
            u"Message refused: the %1 address \"%2\" is not a plain e-mail address."_s;
        QTest::newRow("parameters after the sender")
            << u"x@y.z> SIZE=1 BODY=8BITMIME"_s << u"to@example.org"_s
            << plain.arg(u"sender"_s, u"x@y.z> SIZE=1 BODY=8BITMIME"_s);
        QTest::newRow("control character")
            << u"from@example.org"_s << u"to@example.org, a\u0001b@c.d"_s
            << plain.arg(u"recipient"_s, u"a\u0001b@c.d"_s);
        QTest::newRow("non-ASCII") << u"from@example.org"_s << u"ё@example.org"_s
                                   << plain.arg(u"recipient"_s, u"ё@example.org"_s);
        QTest::newRow("name split at the comma") << u"from@example.org"_s << u"Doe, John <j@d.e>"_s
                                                 << plain.arg(u"recipient"_s, u"Doe"_s);
    }

    // Refused before RSET: the connection stays, and the next series is the
    // server's first transaction.
    void headerRefusalSendsNothing() {
        QFETCH(QString, sender);
        QFETCH(QString, recipients);
        QFETCH(QString, refusal);
        SendFixture fx;
        QVERIFY(fx.writeVolumes({1000}));
        // A copy of the valid input, kept for the second send.
        const SeriesInput good = fx.input;
        fx.input.sender = sender;
        fx.input.recipients = recipients;
        TestSmtpServer server;
        SmtpClient client;
        QCOMPARE(fx.send(client, server.relay()), refusal);
        QVERIFY(client.Connected());
        QCOMPARE(server.messages(), QStringList());

        // The same client sends the valid series. The server must hold two letters, the volume and
        // the closing one, and the first must be in transaction 1, so the refused attempt opened
        // no transaction there.
        fx.input = good;
        QCOMPARE(fx.resend(client, {}), QString());
        QTemporaryDir payload;
        const QJsonArray letters = parseMails(server.messages(), payload.path());
        QCOMPARE(letters.size(), 2);
        QCOMPARE(envelopeOf(letters, 1).value(u"transaction"_s).toInt(), 1);
    }

    void garbageRelayGivesConnectError() {
        // An unparsable relay is reported as a connect failure, with the same opening words as an
        // unreachable server.
        SmtpClient client;
        QVERIFY(errorOf([&] {
                    client.Connect(relayOf(u"host:abc"_s), kConnectTimeoutMs);
                }).startsWith(u"Cannot connect to SMTP server"_s));
        QVERIFY(!client.Connected());
    }

    void nothingListening() {
        // The system picks a free loopback port, which is closed again at once, so the connect
        // below finds no listener there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        SmtpClient client;
        const QString error = errorOf(
            [&] { client.Connect(relayOf(u"127.0.0.1:%1"_s.arg(port)), kConnectTimeoutMs); });
        QVERIFY2(error.startsWith(u"Cannot connect to SMTP server 127.0.0.1:"_s),
                 qPrintable(error));
        QVERIFY(!client.Connected());
    }

    void connectTimesOut() {
        FullListener listener;
        QVERIFY(listener.port() != 0);
        SmtpClient client;
        const QString error = errorOf([&] {
            client.Connect(relayOf(u"127.0.0.1:%1"_s.arg(listener.port())), kConnectTimeoutMs);
        });
        // The expected text implies that kConnectTimeoutMs is 30 ms, and that the message quotes
        // the timeout it was given.
        QVERIFY2(error.contains(u"no connection within 30 ms"_s), qPrintable(error));
        QVERIFY(!client.Connected());
    }

    // When EHLO is refused the client falls back to HELO, which announces no extensions, so no
    // size limit is known. With one volume there are two letters, numbered "Part 001/2", and both
    // must be greeted with HELO.
    void heloWhenEhloRefused() {
        SendFixture fx;
        QVERIFY(fx.writeVolumes({1000}));
        TestSmtpServer server({u"--refuse-ehlo"_s});
        SmtpClient client;
        QCOMPARE(fx.send(client, server.relay()), QString());
        QVERIFY(!client.sizeLimit());
        QTemporaryDir payload;
        const QJsonArray letters = parseMails(server.messages(), payload.path());
        QCOMPARE(letters.size(), 2);
        QCOMPARE(letters.at(0).toObject().value(u"subject"_s).toString(),
                 u"Holiday photos (Part 001/2)"_s);
        for (int i = 1; i <= 2; ++i)
            QCOMPARE(envelopeOf(letters, i).value(u"greeting"_s).toString(), u"HELO"_s);
        client.Disconnect();
        QVERIFY(!client.Connected());
    }

    // MAIL FROM carries the exact size of what the DATA phase delivers.
    void sizeAnnounced() {
        // The ".dot" body line makes the wire form differ from what arrives after unstuffing. The
        // check therefore ties SIZE to the stored message of each letter, not to the bytes on the
        // wire. The server's --size 1000000 must also be learned as the client's sizeLimit.
        SendFixture fx;
        QVERIFY(fx.writeVolumes({3000}));
        fx.input.bodyLines = {u".dot"_s, u"x"_s};
        TestSmtpServer server({u"--size"_s, u"1000000"_s});
        SmtpClient client;
        QCOMPARE(fx.send(client, server.relay()), QString());
        QCOMPARE(client.sizeLimit(), std::optional<qint64>(1000000));
        QTemporaryDir payload;
        const QJsonArray letters = parseMails(server.messages(), payload.path());
        QCOMPARE(letters.size(), 2);
        for (int i = 1; i <= 2; ++i) {
            const QJsonObject envelope = envelopeOf(letters, i);
            QCOMPARE(envelope.value(u"greeting"_s).toString(), u"EHLO"_s);
            const qint64 delivered = fileBytes(server.messages().at(i - 1)).size();
            QCOMPARE(envelope.value(u"mail_options"_s).toArray(),
                     QJsonArray{u"SIZE=%1"_s.arg(delivered)});
        }
    }

    // The relay's SIZE is checked against every letter before the first goes out.
    void sizeLimitRefusedBeforeAnyLetter() {
        // A volume of 100 KiB against a limit of 50 KiB. The refusal must say that letter 1 needs
        // more than 100 KB and must suggest a part size under 50 KB. The connection stays, and
        // nothing is sent.
        SendFixture fx;
        QVERIFY(fx.writeVolumes({100 * 1024, 1000}));
        TestSmtpServer server({u"--size"_s, QString::number(50 * 1024)});
        SmtpClient client;
        const QString error = fx.send(client, server.relay());
        static const QRegularExpression refusal(
            u"^The SMTP server accepts letters of at most 50 KB; letter 1 of this series needs "
            "([0-9]+) KB\\. Set the part size to ([0-9]+) KB or less\\.$"_s);
        const QRegularExpressionMatch match = refusal.match(error);
        QVERIFY2(match.hasMatch(), qPrintable(error));
        QVERIFY(match.captured(1).toInt() > 100);
        QVERIFY(match.captured(2).toInt() < 50);
        QVERIFY(client.Connected());
        QCOMPARE(fx.sent, QList<int>());
        QCOMPARE(server.messages(), QStringList());
    }

    // A refused recipient ends the series after the letters already sent;
    // the connection stays, and the series goes on from the refused letter.
    void rcptRefusedEndsTheSeries() {
        // Two volumes give three letters. RCPT is refused in transaction 2, so only letter 1
        // counts as sent. Resuming from letter 2 under the same series id brings fx.sent to {1, 2,
        // 3}.
        SendFixture fx;
        QVERIFY(fx.writeVolumes({1000, 1000}));
        TestSmtpServer server({u"--refuse-rcpt-at"_s, u"2"_s});
        SmtpClient client;
        QCOMPARE(fx.send(client, server.relay(), {1, u"5eed"_s}),
                 u"RCPT TO refused: 550 5.1.1 no such user"_s);
        QCOMPARE(fx.sent, QList<int>{1});
        QCOMPARE(server.messages().size(), 1);
        QVERIFY(client.Connected());

        QCOMPARE(fx.resend(client, {2, u"5eed"_s}), QString());
        QCOMPARE(fx.sent, (QList<int>{1, 2, 3}));
        QTemporaryDir payload;
        const QJsonArray letters = parseMails(server.messages(), payload.path());
        QCOMPARE(letters.size(), 3);
        const QStringList subjects{u"Holiday photos (Part 001/3)"_s,
                                   u"Holiday photos (Part 002/3)"_s, u"Holiday photos"_s};
        // Message-IDs carry the series id and the letter number. Letters 2 and 3 must reply to
        // letter 1's id, so a resumed series keeps its thread, and the closing letter has the bare
        // subject.
        const QString firstId = letters.at(0).toObject().value(u"Message-ID"_s).toString();
        QVERIFY2(firstId.startsWith(u"<lorvane.5eed.1@"_s), qPrintable(firstId));
        for (int i = 1; i <= 3; ++i) {
            const QJsonObject letter = letters.at(i - 1).toObject();
            QCOMPARE(letter.value(u"subject"_s).toString(), subjects.at(i - 1));
            QVERIFY(
                letter.value(u"Message-ID"_s).toString().startsWith(u"<lorvane.5eed.%1@"_s.arg(i)));
            QCOMPARE(letter.value(u"In-Reply-To"_s).toString(), i == 1 ? QString() : firstId);
        }
    }

    // connected tells whether the client keeps the connection after the failure. A bad greeting,
    // an unreadable reply or a lost connection drops it, while a refused DATA or a refusal after
    // the data leaves it open. delivered is how many whole letters the server must hold.
    void failureEndsTheSeries_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("delivered");
        QTest::addColumn<bool>("connected");
        // The text Qt's socket reports when the peer closes.
        const QString closed = u"The remote host closed the connection"_s;
        QTest::newRow("greeting other than 220")
            << QStringList{u"--greeting"_s, u"554 5.3.2 not accepting mail"_s}
            << u"SMTP server refused the connection: 554 5.3.2 not accepting mail"_s << 0 << false;
        QTest::newRow("greeting that is no reply")
            << QStringList{u"--greeting"_s, u"HTTP/1.1 400 Bad Request"_s}
            << u"Unexpected reply of the SMTP server (greeting): HTTP/1.1 400 Bad Request"_s << 0
            << false;
        QTest::newRow("MAIL FROM answered with no reply")
            << QStringList{u"--reply"_s, u"MAIL"_s, u"hello there"_s}
            << u"Unexpected reply of the SMTP server (MAIL FROM): hello there"_s << 0 << false;
        QTest::newRow("DATA answered other than 354")
            << QStringList{u"--reply"_s, u"DATA"_s, u"451 4.3.0 try again later"_s}
            << u"DATA refused: 451 4.3.0 try again later"_s << 0 << true;
        QTest::newRow("refused after the end of data")
            << QStringList{u"--after-data-reply"_s, u"554 5.7.1 rejected as spam"_s}
            << u"Message refused: 554 5.7.1 rejected as spam"_s << 0 << true;
        QTest::newRow("connection lost at MAIL FROM of letter 2")
            << QStringList{u"--drop-at"_s, u"2"_s}
            << u"Connection to the SMTP server lost (MAIL FROM): "_s + closed << 1 << false;
        QTest::newRow("connection lost in the data of letter 2")
            << QStringList{u"--drop-in-data"_s, u"2"_s}
            << u"Connection to the SMTP server lost while sending the letter: "_s + closed << 1
            << false;
    }

    // The series ends at the failure with the reply named; the server holds
    // only the letters counted sent, each one whole.
    void failureEndsTheSeries() {
        QFETCH(QStringList, options);
        QFETCH(QString, error);
        QFETCH(int, delivered);
        QFETCH(bool, connected);
        SendFixture fx;
        // A small first volume and a large second one, so the drop-in-data row breaks during the
        // long write of letter 2, after letter 1 is complete.
        QVERIFY(fx.writeVolumes({2000, kBigVolume}));
        TestSmtpServer server(options);
        SmtpClient client;
        QCOMPARE(fx.send(client, server.relay()), error);
        QCOMPARE(client.Connected(), connected);
        // After a dropped connection, going on must fail at once with this text rather than try to
        // send.
        if (!connected)
            QCOMPARE(fx.resend(client, {}), u"Not connected to the SMTP server"_s);

        QList<int> sent;
        for (int i = 1; i <= delivered; ++i)
            sent.append(i);
        QCOMPARE(fx.sent, sent);
        QTemporaryDir payload;
        const QJsonArray letters = parseMails(server.messages(), payload.path());
        QCOMPARE(letters.size(), delivered);
        // Every letter counted as delivered must parse without defects, and its attachment must
        // equal the volume file byte for byte. Letter i's attachment is read from folder i, under
        // the extension CorrectExt gives for volume i.
        for (int i = 1; i <= delivered; ++i) {
            QCOMPARE(letters.at(i - 1).toObject().value(u"defects"_s).toArray(), QJsonArray());
            QCOMPARE(fileBytes(payload.filePath(u"%1/a.7z.%2"_s.arg(i).arg(CorrectExt(i)))),
                     fileBytes(VolumePath(fx.input.workDir, i)));
        }
    }

    // Dot-stuffing on the wire: lines starting with a dot arrive intact.
    void dotLinesArriveIntact() {
        SendFixture fx;
        QVERIFY(fx.writeVolumes({1000}));
        // A lone "." would end the data early, and ".hidden" and "..two" would lose a dot without
        // stuffing. "end." has its dot only at the end and needs none. Both letters carry the
        // body, so both are checked.
        fx.input.bodyLines = {u"."_s, u".hidden"_s, u"..two"_s, u"end."_s};
        TestSmtpServer server;
        SmtpClient client;
        QCOMPARE(fx.send(client, server.relay()), QString());
        QTemporaryDir payload;
        const QJsonArray letters = parseMails(server.messages(), payload.path());
        QCOMPARE(letters.size(), 2);
        for (const QJsonValue &letter : letters)
            QCOMPARE(letter.toObject().value(u"body"_s).toString().replace(u"\r\n"_s, u"\n"_s),
                     fx.input.bodyLines.join(u'\n'));
    }

    void notConnectedAfterDisconnect() {
        TestSmtpServer server;
        SmtpClient client;
        // Called directly, without errorOf, since this server accepts at once.
        client.Connect(relayOf(server.relay()), kConnectTimeoutMs);
        QVERIFY(client.Connected());
        client.Disconnect();
        QVERIFY(!client.Connected());
    }
};

QTEST_GUILESS_MAIN(TestSmtpClient)
#include "tst_smtpclient.moc"
