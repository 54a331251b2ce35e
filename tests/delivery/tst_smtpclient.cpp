#include "MailTools.h"

#include "delivery/MimeWriter.h"
#include "delivery/SmtpClient.h"
#include "settings/AppError.h"

#include <QHostInfo>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

MailMessage smallLetter(const QString &subject, const QStringList &body = {u"Hello"_s})
{
    MailMessage message;
    message.SetSender(u"Sender <from@example.org>"_s);
    message.SetRecipients(u"to@example.org"_s);
    message.SetSubject(subject);
    message.SetBody(body);
    return message;
}

// The text of the AppError that call throws, or "" when it throws none.
template <typename Call>
QString errorOf(Call call)
{
    try {
        call();
    } catch (const AppError &error) {
        return error.message();
    }
    return {};
}

// A loopback listener with backlog 0 whose only queue place is taken:
// further connects hang until they time out.
class FullListener {
public:
    FullListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(m_fd, 0) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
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
    void relayParsing_data()
    {
        QTest::addColumn<QString>("relay");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host") << u"localhost"_s << true << u"localhost"_s << 25;
        QTest::newRow("host:port") << u"mail.example.org:2525"_s << true << u"mail.example.org"_s << 2525;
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
        QTest::newRow("blanks around host:port") << u"  mail.example.org:2525\t"_s << true << u"mail.example.org"_s << 2525;
        QTest::newRow("blanks around [IPv6]:port") << u" [::1]:2525 "_s << true << u"::1"_s << 2525;
        QTest::newRow("blanks only") << u"   "_s << false << QString() << 0;
    }

    void relayParsing()
    {
        QFETCH(QString, relay);
        QFETCH(bool, valid);
        const std::optional<RelayAddress> parsed = parseRelay(relay);
        QCOMPARE(parsed.has_value(), valid);
        if (valid) {
            QFETCH(QString, host);
            QFETCH(int, port);
            QCOMPARE(parsed->host, host);
            QCOMPARE(int(parsed->port), port);
        }
    }

    void ehloNames_data()
    {
        QTest::addColumn<QString>("hostName");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("name");
        QTest::newRow("dotted domain") << u"pc1.example.org"_s << u"127.0.0.1"_s << u"pc1.example.org"_s;
        QTest::newRow("bare name, IPv4") << u"pc1"_s << u"192.0.2.7"_s << u"[192.0.2.7]"_s;
        QTest::newRow("bare name, IPv6") << u"pc1"_s << u"::1"_s << u"[IPv6:::1]"_s;
        QTest::newRow("no name") << QString() << u"127.0.0.1"_s << u"[127.0.0.1]"_s;
        QTest::newRow("not a domain") << u"my pc.local"_s << u"127.0.0.1"_s << u"[127.0.0.1]"_s;
        QTest::newRow("zone index dropped") << u"pc1"_s << u"fe80::1%lo"_s << u"[IPv6:fe80::1]"_s;
    }

    void ehloNames()
    {
        QFETCH(QString, hostName);
        QFETCH(QString, local);
        QFETCH(QString, name);
        QCOMPARE(ehloName(hostName, QHostAddress(local)), name);
    }

    // The server hears the name that this machine's host name and the
    // loopback address give.
    void greetsWithEhloName()
    {
        TestSmtpServer server;
        SmtpClient client;
        client.SetHost(server.relay());
        client.Connect(kConnectTimeoutMs);
        client.Send(smallLetter(u"Greeting"_s));
        QTemporaryDir payload;
        const QJsonObject envelope = parseMails(server.messages(), payload.path()).at(0).toObject()
                                         .value(u"envelope"_s).toObject();
        QCOMPARE(envelope.value(u"host_name"_s).toString(),
                 ehloName(QHostInfo::localHostName(), QHostAddress(QHostAddress::LocalHost)));
    }

    void longReplies_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("longest line taken") << 1 << 4090 << true;
        QTest::newRow("most lines taken") << 512 << 10 << true;
        QTest::newRow("line too long") << 1 << 5000 << false;
        QTest::newRow("too many lines") << 513 << 10 << false;
    }

    void longReplies()
    {
        QFETCH(int, lines);
        QFETCH(int, length);
        QFETCH(bool, accepted);
        TestSmtpServer server({u"--long-ehlo"_s, QString::number(lines), QString::number(length)});
        SmtpClient client;
        client.SetHost(server.relay());
        const QString error = errorOf([&] { client.Connect(kConnectTimeoutMs); });
        QCOMPARE(error, accepted ? QString() : u"The SMTP server sent an over-long reply (EHLO)"_s);
        QCOMPARE(client.Connected(), accepted);
    }

    // A server that stops taking the letter ends the send once no byte could
    // be written for the stall limit, here made short.
    void stalledServerGivesUp()
    {
        TestSmtpServer server({u"--stall-data"_s});
        QTemporaryDir dir;
        QFile big(dir.filePath(u"big.bin"_s));
        // Beyond what the system buffers on loopback.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(64 * 1024 * 1024));
        big.close();
        MailMessage message = smallLetter(u"Stalled"_s);
        message.AddFileAttachment(big.fileName());
        SmtpClient client(200);
        client.SetHost(server.relay());
        client.Connect(kConnectTimeoutMs);
        QCOMPARE(errorOf([&] { client.Send(message); }),
                 u"The SMTP server took no data for 0.2 seconds; the connection was dropped"_s);
        QVERIFY(!client.Connected());
    }

    void refusedAddressNeverSent_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipients");
        QTest::newRow("parameters after the sender") << u"x@y.z> SIZE=1 BODY=8BITMIME"_s << u"to@example.org"_s;
        QTest::newRow("control character") << u"from@example.org"_s << u"to@example.org, a\u0001b@c.d"_s;
        QTest::newRow("non-ASCII") << u"from@example.org"_s << u"ё@example.org"_s;
        QTest::newRow("name split at the comma") << u"from@example.org"_s << u"Doe, John <j@d.e>"_s;
    }

    // Refused before RSET: the next letter is the server's first transaction.
    void refusedAddressNeverSent()
    {
        QFETCH(QString, sender);
        QFETCH(QString, recipients);
        TestSmtpServer server;
        SmtpClient client;
        client.SetHost(server.relay());
        client.Connect(kConnectTimeoutMs);
        MailMessage bad = smallLetter(u"Bad"_s);
        bad.SetSender(sender);
        bad.SetRecipients(recipients);
        const QString error = errorOf([&] { client.Send(bad); });
        QVERIFY2(error.startsWith(u"Message refused: the "_s) && error.contains(u"is not a plain e-mail address"_s),
                 qPrintable(error));
        QVERIFY(client.Connected());
        client.Send(smallLetter(u"Good"_s));
        QTemporaryDir payload;
        const QJsonArray letters = parseMails(server.messages(), payload.path());
        QCOMPARE(letters.size(), 1);
        QCOMPARE(letters.at(0).toObject().value(u"envelope"_s).toObject().value(u"transaction"_s).toInt(), 1);
    }

    void garbageRelayGivesConnectError()
    {
        SmtpClient client;
        client.SetHost(u"host:abc"_s);
        QVERIFY(errorOf([&] { client.Connect(kConnectTimeoutMs); }).startsWith(u"Cannot connect to SMTP server"_s));
        QVERIFY(!client.Connected());
    }

    void nothingListening()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        SmtpClient client;
        client.SetHost(u"127.0.0.1:%1"_s.arg(port));
        const QString error = errorOf([&] { client.Connect(kConnectTimeoutMs); });
        QVERIFY2(error.startsWith(u"Cannot connect to SMTP server 127.0.0.1:"_s), qPrintable(error));
        QVERIFY(!client.Connected());
    }

    void connectTimesOut()
    {
        FullListener listener;
        QVERIFY(listener.port() != 0);
        SmtpClient client;
        client.SetHost(u"127.0.0.1:%1"_s.arg(listener.port()));
        const QString error = errorOf([&] { client.Connect(kConnectTimeoutMs); });
        QVERIFY2(error.contains(u"no connection within 30 ms"_s), qPrintable(error));
        QVERIFY(!client.Connected());
    }

    void heloWhenEhloRefused()
    {
        TestSmtpServer server({u"--refuse-ehlo"_s});
        SmtpClient client;
        client.SetHost(server.relay());
        client.Connect(kConnectTimeoutMs);
        QVERIFY(client.Connected());
        QVERIFY(!client.sizeLimit());
        client.Send(smallLetter(u"By HELO"_s));
        QTemporaryDir payload;
        const QJsonObject letter = parseMails(server.messages(), payload.path()).at(0).toObject();
        QCOMPARE(letter.value(u"subject"_s).toString(), u"By HELO"_s);
        QCOMPARE(letter.value(u"envelope"_s).toObject().value(u"greeting"_s).toString(), u"HELO"_s);
        client.Disconnect();
        QVERIFY(!client.Connected());
    }

    // MAIL FROM carries the exact size of what the DATA phase delivers.
    void sizeAnnounced()
    {
        TestSmtpServer server({u"--size"_s, u"1000000"_s});
        SmtpClient client;
        client.SetHost(server.relay());
        client.Connect(kConnectTimeoutMs);
        QCOMPARE(client.sizeLimit(), std::optional<qint64>(1000000));
        const MailMessage message = smallLetter(u"Sized"_s, {u".dot"_s, u"x"_s});
        client.Send(message);
        QTemporaryDir payload;
        const QJsonObject letter = parseMails(server.messages(), payload.path()).at(0).toObject();
        const QJsonObject envelope = letter.value(u"envelope"_s).toObject();
        QCOMPARE(envelope.value(u"greeting"_s).toString(), u"EHLO"_s);
        const qint64 delivered = fileBytes(server.messages().at(0)).size();
        QCOMPARE(mimeSize(message, MimeOptions()), delivered);
        QCOMPARE(envelope.value(u"mail_options"_s).toArray(), QJsonArray{u"SIZE=%1"_s.arg(delivered)});
    }

    void sizeRefusedByServer()
    {
        TestSmtpServer server({u"--size"_s, u"200"_s});
        SmtpClient client;
        client.SetHost(server.relay());
        client.Connect(kConnectTimeoutMs);
        const QString error = errorOf([&] { client.Send(smallLetter(u"Too big"_s)); });
        QVERIFY2(error.startsWith(u"MAIL FROM refused: 552"_s), qPrintable(error));
    }

    // The refused letter names the server's reply; the first stays sent and
    // the connection serves the next letter.
    void rcptRefusedForSecondLetter()
    {
        TestSmtpServer server({u"--refuse-rcpt-at"_s, u"2"_s});
        SmtpClient client;
        client.SetHost(server.relay());
        client.Connect(kConnectTimeoutMs);
        client.Send(smallLetter(u"One"_s));
        QCOMPARE(errorOf([&] { client.Send(smallLetter(u"Two"_s)); }), u"RCPT TO refused: 550 5.1.1 no such user"_s);
        QVERIFY(client.Connected());
        client.Send(smallLetter(u"Three"_s));
        QTemporaryDir payload;
        const QJsonArray letters = parseMails(server.messages(), payload.path());
        QCOMPARE(letters.size(), 2);
        QCOMPARE(letters.at(0).toObject().value(u"subject"_s).toString(), u"One"_s);
        QCOMPARE(letters.at(1).toObject().value(u"subject"_s).toString(), u"Three"_s);
    }

    void connectionDropped()
    {
        TestSmtpServer server({u"--drop-at"_s, u"2"_s});
        SmtpClient client;
        client.SetHost(server.relay());
        client.Connect(kConnectTimeoutMs);
        client.Send(smallLetter(u"One"_s));
        const QString error = errorOf([&] { client.Send(smallLetter(u"Two"_s)); });
        QVERIFY2(error.startsWith(u"Connection to the SMTP server lost (MAIL FROM)"_s), qPrintable(error));
        QVERIFY(!client.Connected());
        QVERIFY(errorOf([&] { client.Send(smallLetter(u"Three"_s)); }).startsWith(u"Not connected"_s));
        QCOMPARE(server.messages().size(), 1);
    }

    // Dot-stuffing on the wire: lines starting with a dot arrive intact.
    void dotLinesArriveIntact()
    {
        TestSmtpServer server;
        SmtpClient client;
        client.SetHost(server.relay());
        client.Connect(kConnectTimeoutMs);
        const QStringList body{u"."_s, u".hidden"_s, u"..two"_s, u"end."_s};
        client.Send(smallLetter(u"Dots"_s, body));
        QTemporaryDir payload;
        const QJsonObject letter = parseMails(server.messages(), payload.path()).at(0).toObject();
        QCOMPARE(letter.value(u"body"_s).toString().replace(u"\r\n"_s, u"\n"_s), body.join(u'\n'));
    }

    void notConnectedAfterDisconnect()
    {
        TestSmtpServer server;
        SmtpClient client;
        client.SetHost(server.relay());
        client.Connect(kConnectTimeoutMs);
        QVERIFY(client.Connected());
        client.Disconnect();
        QVERIFY(!client.Connected());
    }
};

QTEST_GUILESS_MAIN(TestSmtpClient)
#include "tst_smtpclient.moc"
