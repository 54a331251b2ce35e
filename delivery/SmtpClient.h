#pragma once

#include "delivery/MailMessage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QHostAddress;
class QTcpSocket;

// Where the relay field points: "host" means port 25.
struct RelayAddress {
    QString host;
    quint16 port = 25;
};
// "host", "host:port", "[IPv6]:port", or a bare IPv6 address on port 25, with
// blanks around it ignored; nothing for any other text.
std::optional<RelayAddress> parseRelay(const QString &relay);

// The relay's connect time-out: it bounds only setting up the TCP connection.
inline constexpr int kConnectTimeoutMs = 30;

// How long the server may take no data before the connection is given up:
// RFC 5321's data block time-out. Replies are awaited without limit.
inline constexpr int kWriteStallMs = 10 * 60 * 1000;

// The name to greet with: the local host name when it is a dotted domain,
// else the address literal of the connection's local address.
QString ehloName(const QString &hostName, const QHostAddress &local);

// A blocking SMTP client on the calling thread. Every failure throws AppError
// with a text that quotes the server's reply where there is one.
class SmtpClient {
  public:
    // writeStallMs: how long no byte of a command or letter may be taken.
    explicit SmtpClient(int writeStallMs = kWriteStallMs);
    ~SmtpClient();

    bool Connected() const;
    // QUIT, then close.
    void Disconnect();
    // "host" (port 25), "host:port" or "[IPv6]:port".
    void SetHost(const QString &relay) { m_relay = relay; }
    // Resolves, connects within timeoutMs, reads the greeting, EHLO (HELO when refused).
    void Connect(int timeoutMs);
    // One mail transaction: RSET, MAIL FROM, RCPT TO each, DATA, the message, ".".
    // onWork gets the bytes of content written so far for this letter after each write.
    void Send(const MailMessage &message, const std::function<void(qint64)> &onWork = {});

    // The SIZE limit the server announced in its EHLO reply (0: announced without a limit).
    std::optional<qint64> sizeLimit() const { return m_sizeLimit; }

  private:
    struct Reply {
        int code = 0;
        QStringList lines;
        QString text() const { return lines.join(u'\n'); }
    };

    void greet();
    void sendLine(const QByteArray &line, const QString &step);
    QString readReplyLine(const QString &step);
    Reply readReply(const QString &step);
    Reply command(const QByteArray &line, const QString &step, std::initializer_list<int> accepted);
    [[noreturn]] void throwLost(const QString &step);
    [[noreturn]] void throwStalled();
    [[noreturn]] void throwOverlong(const QString &step);
    void writeData(const MailMessage &message, const std::function<void(qint64)> &onWork);
    void drop();

    int m_writeStallMs;
    QString m_relay = QStringLiteral("localhost");
    std::unique_ptr<QTcpSocket> m_socket;
    std::optional<qint64> m_sizeLimit;
};
