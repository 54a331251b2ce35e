#pragma once

#include "delivery/MailMessage.h"
#include "delivery/RelayAddress.h"
#include "settings/AppError.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QDeadlineTimer;
class QSslSocket;

// The relay's connect time-out for the plain forms: it bounds only setting up
// the TCP connection.
inline constexpr int kConnectTimeoutMs = 30;
// The secure forms reach providers across the Internet, where setting up a
// connection takes longer than a local relay ever does.
inline constexpr int kSecureConnectTimeoutMs = 30 * 1000;

// How long each step may wait for the server (RFC 5321, 4.5.3.2); a limit
// on a reply bounds the whole reply, however many lines it has.
struct SmtpLimits {
    int greetingMs = 5 * 60 * 1000;   // the greeting, and the TLS handshake
    int commandMs = 5 * 60 * 1000;    // EHLO, STARTTLS, AUTH, RSET, MAIL, RCPT, QUIT
    int dataReplyMs = 2 * 60 * 1000;  // the reply to DATA
    int dataBlockMs = 3 * 60 * 1000;  // each block of the letter taken
    int endOfDataMs = 10 * 60 * 1000; // the reply to the end of data
    // How long a silent server may keep the greeting before the status says so.
    int greetingNoticeMs = 3 * 1000;
};

// The server refused the login (535): a remembered password is wrong.
class LoginRefused : public AppError {
  public:
    using AppError::AppError;
};

// The part of the session a server's reply answered.
enum class SmtpStep {
    Session,   // greeting, EHLO, STARTTLS, login, RSET
    Sender,    // MAIL FROM
    Recipient, // RCPT TO
    Letter,    // DATA and the end of data
};

// The server answered a step with a refusal (a 4xx or 5xx reply).
class SmtpRefused : public AppError {
  public:
    SmtpRefused(const QString &message, int code, SmtpStep step, const QString &reply)
        : AppError(message), m_code(code), m_step(step), m_reply(reply) {}
    int code() const { return m_code; }
    SmtpStep step() const { return m_step; }
    // The server's own words, code included.
    QString reply() const { return m_reply; }
    // 4xx: the server asks to try again later.
    bool temporary() const { return m_code >= 400 && m_code < 500; }

  private:
    int m_code;
    SmtpStep m_step;
    QString m_reply;
};

// A blocking SMTP client on the calling thread. Every failure throws AppError
// with a text that quotes the server's reply where there is one.
class SmtpClient {
  public:
    // How handing bytes to the system ended.
    enum class WriteOutcome { Written, Stalled, Lost };

    explicit SmtpClient(SmtpLimits limits = {});
    ~SmtpClient();

    bool Connected() const;
    // QUIT, then close.
    void Disconnect();
    // The login's password, for a relay that names a user.
    void SetPassword(const QString &password) { m_password = password; }
    // A PEM file of further authorities to trust besides the system's.
    void SetCaFile(const QString &path) { m_caFile = path; }
    // Runs while the client waits for the server, so a window can repaint.
    void SetWaitHook(std::function<void()> hook) { m_whileWaiting = std::move(hook); }
    // Gets a line for the window's status while the server keeps silent, and
    // an empty one once the wait is over.
    void SetStatusHook(std::function<void(const QString &)> hook) { m_onStatus = std::move(hook); }

    // Resolves, connects within timeoutMs, sets up TLS where the form asks for
    // it, reads the greeting, EHLO (HELO when refused on a plain session) and
    // logs in when the relay names a user.
    void Connect(const RelayAddress &relay, int timeoutMs);
    // One mail transaction: RSET, MAIL FROM, RCPT TO each, DATA, the message, ".".
    // onWork gets the bytes of content written so far for this letter after each write.
    void Send(const MailMessage &message, const std::function<void(qint64)> &onWork = {});

    // The SIZE limit the server announced in its EHLO reply (0: announced without a limit).
    std::optional<qint64> sizeLimit() const { return m_sizeLimit; }
    // True once the session runs over TLS.
    bool encrypted() const;

  private:
    struct Reply {
        int code = 0;
        QStringList lines;
        QString text() const { return lines.join(u'\n'); }
    };

    void openSocket(const RelayAddress &relay, int timeoutMs);
    void startTls(const RelayAddress &relay);
    void greet(const RelayAddress &relay);
    QStringList ehlo(bool plainMayFallBack);
    void logIn(const RelayAddress &relay, const QStringList &ehloLines);
    void sendLine(const QByteArray &line, const QString &step);
    QString readReplyLine(const QString &step, const QDeadlineTimer &deadline, int limitMs);
    Reply readReply(const QString &step, int limitMs);
    Reply command(const QByteArray &line, const QString &step, std::initializer_list<int> accepted,
                  int limitMs);
    void refuseOutOfTurn(const QString &step);
    bool waitSliced(const std::function<bool(int)> &wait, const std::function<bool()> &done,
                    const QDeadlineTimer &deadline);
    [[noreturn]] void throwLost(const QString &step);
    [[noreturn]] void throwTimedOut(const QString &step, int limitMs);
    [[noreturn]] void throwStalled();
    [[noreturn]] void throwOverlong(const QString &step);
    [[noreturn]] void throwRefused(const QString &step, const Reply &reply);
    void noticeSlowGreeting();
    void greetingSettled();
    void writeData(const MailMessage &message, const std::function<void(qint64)> &onWork);
    WriteOutcome drainOutcome();
    void drop();

    SmtpLimits m_limits;
    QString m_password;
    QString m_caFile;
    std::function<void()> m_whileWaiting;
    std::function<void(const QString &)> m_onStatus;
    // From connecting until the greeting: when the status is to say so.
    bool m_awaitingGreeting = false;
    QDeadlineTimer m_greetingNotice;
    bool m_statusShown = false;
    // The other form's advice for a greeting or handshake that never comes.
    QString m_formHint;
    std::unique_ptr<QSslSocket> m_socket;
    std::optional<qint64> m_sizeLimit;
    bool m_stalled = false;
};
