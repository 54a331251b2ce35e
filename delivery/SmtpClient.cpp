#include "delivery/SmtpClient.h"

#include "delivery/MimeWriter.h"
#include "settings/AppError.h"

#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>
#include <QTcpSocket>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kSocketChunk = 256 * 1024;
// RFC 5321 allows 512 octets a reply line; anything far beyond is no SMTP server.
constexpr qint64 kMaxReplyLineBytes = 4096;
constexpr qsizetype kMaxReplyLines = 512;

enum class WriteOutcome { Written, Stalled, Lost };

// Waits until the socket has handed everything to the system. Stalled: no
// byte could be written for stallMs.
WriteOutcome drain(QTcpSocket &socket, int stallMs) {
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(stallMs))
            return socket.error() == QAbstractSocket::SocketTimeoutError ? WriteOutcome::Stalled
                                                                         : WriteOutcome::Lost;
    }
    return WriteOutcome::Written;
}

// The DATA stream: dot-stuffs the CR LF lines and hands the socket big chunks,
// so the writer may write line by line without a system call per line.
class DotStuffingSink : public QIODevice {
  public:
    DotStuffingSink(QTcpSocket &socket, int stallMs) : m_socket(socket), m_stallMs(stallMs) {
        m_buffer.reserve(kSocketChunk + 1024);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // Ends the data with the lone dot line and sends everything.
    bool finish() {
        m_buffer += m_atLineStart ? ".\r\n" : "\r\n.\r\n";
        return flushToSocket();
    }

    WriteOutcome outcome() const { return m_outcome; }

  protected:
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *data, qint64 size) override {
        qint64 at = 0;
        while (at < size) {
            if (m_atLineStart && data[at] == '.')
                m_buffer += '.';
            const void *newline = std::memchr(data + at, '\n', size_t(size - at));
            const qint64 end = newline ? static_cast<const char *>(newline) - data + 1 : size;
            m_buffer.append(data + at, end - at);
            m_atLineStart = newline != nullptr;
            at = end;
        }
        if (m_buffer.size() >= kSocketChunk && !flushToSocket())
            return -1;
        return size;
    }

  private:
    bool flushToSocket() {
        m_outcome = m_socket.write(m_buffer) == m_buffer.size() ? drain(m_socket, m_stallMs)
                                                                : WriteOutcome::Lost;
        m_buffer.clear();
        if (m_outcome == WriteOutcome::Written)
            return true;
        setErrorString(m_socket.errorString());
        return false;
    }

    QTcpSocket &m_socket;
    const int m_stallMs;
    WriteOutcome m_outcome = WriteOutcome::Written;
    QByteArray m_buffer;
    bool m_atLineStart = true;
};

std::optional<quint16> portOf(const QString &text) {
    static const QRegularExpression digits(u"^[0-9]{1,5}$"_s);
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int port = text.toInt();
    if (port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

bool isIpv6(const QString &text) {
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

std::optional<qint64> sizeLimitOf(const QStringList &ehloLines) {
    for (const QString &line : ehloLines.mid(1)) {
        const QStringList words = line.mid(4).split(u' ', Qt::SkipEmptyParts);
        if (!words.isEmpty() && words.first().compare(u"SIZE"_s, Qt::CaseInsensitive) == 0)
            return words.size() > 1 ? words.at(1).toLongLong() : 0;
    }
    return std::nullopt;
}

} // namespace

QString ehloName(const QString &hostName, const QHostAddress &local) {
    static const QRegularExpression dottedDomain(u"\\A[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+\\z"_s);
    if (dottedDomain.match(hostName).hasMatch())
        return hostName;
    QHostAddress address = local;
    address.setScopeId(QString()); // a zone index has no place in a literal
    if (address.protocol() == QAbstractSocket::IPv6Protocol)
        return u"[IPv6:%1]"_s.arg(address.toString());
    return u"[%1]"_s.arg(address.toString());
}

std::optional<RelayAddress> parseRelay(const QString &text) {
    const QString relay = text.trimmed();
    static const QRegularExpression bracketed(u"^\\[([^\\]]+)\\](?::([^:]*))?$"_s);
    if (relay.startsWith(u'[')) {
        const QRegularExpressionMatch match = bracketed.match(relay);
        if (!match.hasMatch() || !isIpv6(match.captured(1)))
            return std::nullopt;
        if (!match.hasCaptured(2))
            return RelayAddress{match.captured(1), 25};
        const std::optional<quint16> port = portOf(match.captured(2));
        if (!port)
            return std::nullopt;
        return RelayAddress{match.captured(1), *port};
    }
    if (relay.count(u':') > 1)
        return isIpv6(relay) ? std::optional(RelayAddress{relay, 25}) : std::nullopt;

    const QString host = relay.section(u':', 0, 0);
    static const QRegularExpression hostName(u"^[A-Za-z0-9._-]+$"_s);
    if (!hostName.match(host).hasMatch())
        return std::nullopt;
    if (!relay.contains(u':'))
        return RelayAddress{host, 25};
    const std::optional<quint16> port = portOf(relay.section(u':', 1));
    if (!port)
        return std::nullopt;
    return RelayAddress{host, *port};
}

SmtpClient::SmtpClient(int writeStallMs) : m_writeStallMs(writeStallMs) {}

// Dropped without QUIT, as when the program ends.
SmtpClient::~SmtpClient() = default;

bool SmtpClient::Connected() const {
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void SmtpClient::Disconnect() {
    if (Connected()) {
        try {
            command("QUIT", u"QUIT"_s, {221});
        } catch (const AppError &) {
            // The connection goes either way.
        }
    }
    drop();
}

void SmtpClient::Connect(int timeoutMs) {
    drop();
    const std::optional<RelayAddress> relay = parseRelay(m_relay);
    if (!relay)
        throw AppError(
            u"Cannot connect to SMTP server \"%1\": not a host name, host:port or [IPv6 address]:port"_s
                .arg(m_relay));

    // Name resolution is not part of the connect time-out.
    QList<QHostAddress> addresses;
    QHostAddress literal;
    if (literal.setAddress(relay->host)) {
        addresses.append(literal);
    } else {
        const QHostInfo info = QHostInfo::fromName(relay->host);
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            throw AppError(u"Cannot connect to SMTP server %1: host not found (%2)"_s.arg(
                m_relay, info.errorString()));
        addresses = info.addresses();
    }

    QString lastError;
    for (const QHostAddress &address : std::as_const(addresses)) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(address, relay->port);
        if (socket->waitForConnected(timeoutMs)) {
            m_socket = std::move(socket);
            break;
        }
        lastError = socket->error() == QAbstractSocket::SocketTimeoutError
                        ? u"no connection within %1 ms"_s.arg(timeoutMs)
                        : socket->errorString();
        socket->abort();
    }
    if (!m_socket)
        throw AppError(u"Cannot connect to SMTP server %1: %2"_s.arg(m_relay, lastError));

    try {
        greet();
    } catch (const AppError &) {
        drop();
        throw;
    }
}

void SmtpClient::greet() {
    const Reply greeting = readReply(u"greeting"_s);
    if (greeting.code != 220)
        throw AppError(u"SMTP server refused the connection: "_s + greeting.text());

    const QByteArray me = ehloName(QHostInfo::localHostName(), m_socket->localAddress()).toLatin1();
    const Reply ehlo = command("EHLO " + me, u"EHLO"_s, {250, 500, 501, 502, 504, 550});
    if (ehlo.code == 250) {
        m_sizeLimit = sizeLimitOf(ehlo.lines);
        return;
    }
    command("HELO " + me, u"HELO"_s, {250});
}

void SmtpClient::Send(const MailMessage &message, const std::function<void(qint64)> &onWork) {
    if (!Connected())
        throw AppError(u"Not connected to the SMTP server"_s);
    const QString refusal = headerTextRefusal(message);
    if (!refusal.isEmpty())
        throw AppError(u"Message refused: "_s + refusal);
    // A missing file must fail before the transaction, never halfway through the data.
    for (const QString &path : message.attachments()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(u"Cannot read attachment %1: %2"_s.arg(path, file.errorString()));
    }

    command("RSET", u"RSET"_s, {250});
    QByteArray mailFrom = "MAIL FROM:<" + message.senderAddress().toLatin1() + '>';
    if (m_sizeLimit)
        mailFrom += " SIZE=" + QByteArray::number(mimeSize(message, MimeOptions()));
    command(mailFrom, u"MAIL FROM"_s, {250});
    for (const QString &recipient : message.recipients())
        command("RCPT TO:<" + mailboxAddress(recipient).toLatin1() + '>', u"RCPT TO"_s, {250, 251});
    command("DATA", u"DATA"_s, {354});
    writeData(message, onWork);
    const Reply accepted = readReply(u"end of data"_s);
    if (accepted.code != 250)
        throw AppError(u"Message refused: "_s + accepted.text());
}

void SmtpClient::writeData(const MailMessage &message, const std::function<void(qint64)> &onWork) {
    DotStuffingSink sink(*m_socket, m_writeStallMs);
    QString error;
    try {
        writeMime(sink, message, MimeOptions(), onWork);
        if (sink.finish())
            return;
    } catch (const AppError &failure) {
        error = failure.message();
    }
    if (sink.outcome() == WriteOutcome::Stalled)
        throwStalled();
    // Without the closing dot the server drops the unfinished letter.
    const bool lost = m_socket->state() != QAbstractSocket::ConnectedState;
    const QString socketError = m_socket->errorString();
    drop();
    if (lost || error.isEmpty())
        throw AppError(u"Connection to the SMTP server lost while sending the letter: "_s +
                       socketError);
    throw AppError(error);
}

void SmtpClient::sendLine(const QByteArray &line, const QString &step) {
    m_socket->write(line + "\r\n");
    switch (drain(*m_socket, m_writeStallMs)) {
    case WriteOutcome::Written:
        return;
    case WriteOutcome::Stalled:
        throwStalled();
    case WriteOutcome::Lost:
        throwLost(step);
    }
}

QString SmtpClient::readReplyLine(const QString &step) {
    while (!m_socket->canReadLine()) {
        if (m_socket->bytesAvailable() > kMaxReplyLineBytes)
            throwOverlong(step);
        if (!m_socket->waitForReadyRead(-1))
            throwLost(step);
    }
    const QByteArray line = m_socket->readLine();
    if (line.size() > kMaxReplyLineBytes)
        throwOverlong(step);
    return QString::fromLatin1(line).trimmed();
}

SmtpClient::Reply SmtpClient::readReply(const QString &step) {
    static const QRegularExpression replyLine(u"^([0-9]{3})([ -]|$)"_s);
    Reply reply;
    for (;;) {
        const QString line = readReplyLine(step);
        if (reply.lines.size() == kMaxReplyLines)
            throwOverlong(step);
        const QRegularExpressionMatch match = replyLine.match(line);
        if (!match.hasMatch()) {
            drop();
            throw AppError(u"Unexpected reply of the SMTP server (%1): %2"_s.arg(step, line));
        }
        reply.lines.append(line);
        if (match.captured(2) != u"-"_s) {
            reply.code = match.captured(1).toInt();
            return reply;
        }
    }
}

SmtpClient::Reply SmtpClient::command(const QByteArray &line, const QString &step,
                                      std::initializer_list<int> accepted) {
    sendLine(line, step);
    Reply reply = readReply(step);
    if (std::find(accepted.begin(), accepted.end(), reply.code) == accepted.end())
        throw AppError(u"%1 refused: %2"_s.arg(step, reply.text()));
    return reply;
}

void SmtpClient::throwLost(const QString &step) {
    const QString reason = m_socket->errorString();
    drop();
    throw AppError(u"Connection to the SMTP server lost (%1): %2"_s.arg(step, reason));
}

void SmtpClient::throwStalled() {
    drop();
    throw AppError(u"The SMTP server took no data for %1 seconds; the connection was dropped"_s.arg(
        m_writeStallMs / 1000.0));
}

void SmtpClient::throwOverlong(const QString &step) {
    drop();
    throw AppError(u"The SMTP server sent an over-long reply (%1)"_s.arg(step));
}

void SmtpClient::drop() {
    if (m_socket)
        m_socket->abort();
    m_socket.reset();
    m_sizeLimit.reset();
}
