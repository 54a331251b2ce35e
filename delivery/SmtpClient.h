#pragma once

#include "delivery/MailMessage.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

// The relay's connect time-out: it bounds only setting up the TCP connection.
inline constexpr int kConnectTimeoutMs = 30;

// A blocking SMTP client on the calling thread. Every failure throws AppError
// with a text that quotes the server's reply where there is one.
class SmtpClient {
public:
    SmtpClient();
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
    QString m_relay = QStringLiteral("localhost");
    std::unique_ptr<QTcpSocket> m_socket;
    std::optional<qint64> m_sizeLimit;
};
