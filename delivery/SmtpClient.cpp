/*
 * Runs a blocking SMTP session on one QSslSocket. Connect resolves the host, connects, starts TLS
 * where the form asks for it, reads the greeting, runs EHLO or HELO, STARTTLS and login. Send then
 * runs one transaction per letter and streams the body through DotStuffingSink. Every wait goes
 * through waitSliced or drainOutcome, which poll in 50 ms slices and call the wait hook so the
 * window keeps repainting. Replies are read whole under one deadline, and bytes the server sends
 * outside an expected reply end the session. Each failure path in the socket steps drops the
 * socket, which also clears the announced SIZE limit, and throws AppError or a subclass that names
 * the step.
 */
#include "delivery/SmtpClient.h"

#include "delivery/MimeWriter.h"
#include "delivery/WorkFiles.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Buffered DATA bytes go to the socket once they reach 256 KiB; the extra reserve lets a line
// appended past that mark usually fit without growing the buffer.
constexpr qsizetype kSocketChunk = 256 * 1024;
// RFC 5321 allows 512 octets a reply line; anything far beyond is no SMTP server.
constexpr qint64 kMaxReplyLineBytes = 4096;
// A reply with more lines than this counts as over-long and ends the session.
constexpr qsizetype kMaxReplyLines = 512;
// Waits are cut into slices so that the window can repaint in between.
constexpr qint64 kWaitSliceMs = 50;

using WriteOutcome = SmtpClient::WriteOutcome;

// The DATA stream: dot-stuffs the CR LF lines and hands the socket big chunks,
// so the writer may write line by line without a system call per line.
class DotStuffingSink : public QIODevice {
  public:
    // drain runs after each chunk is written and decides whether it counts as Written, Stalled or
    // Lost. The device opens unbuffered, so every write reaches writeData at once.
    DotStuffingSink(QSslSocket &socket, std::function<WriteOutcome()> drain)
        : m_socket(socket), m_drain(std::move(drain)) {
        m_buffer.reserve(kSocketChunk + 1024);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // Sends everything written so far.
    bool flush() { return flushToSocket(); }
    // Ends the data with the lone dot line and sends it.
    bool finish() {
        // A body that already ended in a line break needs only the dot line; otherwise CR LF comes
        // first so the dot stands on a line of its own.
        m_buffer += m_atLineStart ? ".\r\n" : "\r\n.\r\n";
        return flushToSocket();
    }

    WriteOutcome outcome() const { return m_outcome; }

  protected:
    // Write-only device: reading always fails.
    qint64 readData(char *, qint64) override { return -1; }

    // Walks the data one line at a time and doubles a dot that begins a line. Line starts carry
    // across calls, so a line split over two writes is still stuffed. Example: writing ".x\n."
    // appends "..x\n.." and leaves m_atLineStart false.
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
        // Only a full chunk is sent here; smaller amounts wait for flush or finish. Returning -1
        // makes the write fail, and outcome() tells why.
        if (m_buffer.size() >= kSocketChunk && !flushToSocket())
            return -1;
        return size;
    }

  private:
    bool flushToSocket() {
        // A short socket write counts as Lost without waiting; otherwise drain waits for the bytes
        // to leave. The buffer is cleared either way, so nothing is sent twice.
        m_outcome = m_socket.write(m_buffer) == m_buffer.size() ? m_drain() : WriteOutcome::Lost;
        m_buffer.clear();
        if (m_outcome == WriteOutcome::Written)
            return true;
        // The writer's failure then carries the socket's own reason.
        setErrorString(m_socket.errorString());
        return false;
    }

    QSslSocket &m_socket;
    std::function<WriteOutcome()> m_drain;
    WriteOutcome m_outcome = WriteOutcome::Written;
    QByteArray m_buffer;
    // Starts true because the first byte of the data begins a line, so a leading dot is stuffed
    // too.
    bool m_atLineStart = true;
};

// Skips the first EHLO line and each line's four-character code prefix, then looks for SIZE. SIZE
// without a number gives 0, as does a number that does not parse. Example: "250-SIZE 10485760"
// gives 10485760; no SIZE line gives nullopt.
std::optional<qint64> sizeLimitOf(const QStringList &ehloLines) {
    for (const QString &line : ehloLines.mid(1)) {
        const QStringList words = line.mid(4).split(u' ', Qt::SkipEmptyParts);
        if (!words.isEmpty() && words.first().compare(u"SIZE"_s, Qt::CaseInsensitive) == 0)
            return words.size() > 1 ? words.at(1).toLongLong() : 0;
    }
    return std::nullopt;
}

// The EHLO keywords, upper case, each with its parameters ("AUTH=PLAIN" as "AUTH PLAIN").
QStringList extensionWords(const QStringList &ehloLines, const QString &keyword) {
    // Replacing '=' by a space turns "AUTH=PLAIN LOGIN" into the words AUTH, PLAIN, LOGIN. The
    // keyword is the first word of the result, so any non-empty result means the server offers it.
    for (const QString &line : ehloLines.mid(1)) {
        const QStringList words =
            line.mid(4).toUpper().replace(u'=', u' ').split(u' ', Qt::SkipEmptyParts);
        if (!words.isEmpty() && words.first() == keyword)
            return words;
    }
    return {};
}

// Starts from Qt's default configuration, so the system's authorities stay trusted, and demands
// peer verification. A cafile adds authorities; one that yields no PEM certificate stops the
// connect with an error naming the setting.
QSslConfiguration tlsConfiguration(const QString &caFile) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (authorities.isEmpty())
            throw AppError(u"The certificate file \"%1\" (key cafile of section system) "
                           "cannot be read or holds no PEM certificate"_s.arg(caFile));
        config.addCaCertificates(authorities);
    }
    return config;
}

// Names the key type for the weak-key message; a value not listed reads as opaque.
QString keyAlgorithmName(QSsl::KeyAlgorithm algorithm) {
    switch (algorithm) {
    case QSsl::Rsa:
        return u"RSA"_s;
    case QSsl::Dsa:
        return u"DSA"_s;
    case QSsl::Ec:
        return u"EC"_s;
    case QSsl::Dh:
        return u"DH"_s;
    case QSsl::Opaque:
        break;
    }
    return u"opaque"_s;
}

// The TLS library refuses keys and signatures below its security level with
// codes Qt knows no name for ("Unknown error"); this says what in the
// certificate is too weak (the bounds of the library's default level).
QString handshakeProblem(const QSslError &error) {
    const QSslCertificate certificate = error.certificate();
    // Only the errors Qt leaves unnamed are explained further; every other error keeps Qt's text.
    if (error.error() != QSslError::UnspecifiedError || certificate.isNull())
        return error.errorString();
    const QString name = certificate.subjectInfo(QSslCertificate::CommonName).value(0);
    const QSslKey key = certificate.publicKey();
    // Elliptic-curve keys count as short below 224 bits, all other keys below 2048. A length of 0
    // skips the check. Example: a 1024-bit RSA key gives "has a 1024-bit RSA key, too short to be
    // trusted (at least 2048 bits)".
    const int shortest = key.algorithm() == QSsl::Ec ? 224 : 2048;
    if (key.length() > 0 && key.length() < shortest)
        return u"the certificate \"%1\" has a %2-bit %3 key, too short to be trusted (at "
               "least %4 bits)"_s.arg(name)
                   .arg(key.length())
                   .arg(keyAlgorithmName(key.algorithm()))
                   .arg(shortest);
    // The signature algorithm is read from the certificate's text form; a name starting with md or
    // sha1 counts as weak.
    static const QRegularExpression signedWith(u"Signature Algorithm: *(\\S+)"_s);
    const QString signature = signedWith.match(certificate.toText()).captured(1);
    if (signature.startsWith(u"md"_s, Qt::CaseInsensitive) ||
        signature.startsWith(u"sha1"_s, Qt::CaseInsensitive))
        return u"the certificate \"%1\" is signed with %2, too weak to be trusted"_s.arg(name,
                                                                                         signature);
    return u"the certificate \"%1\" failed a check of the system's TLS library that it gives "
           "no name for; most often a key or signature it holds too weak"_s.arg(name);
}

// What a relay written in the other form would do, for a greeting or a
// handshake that never comes: the port decides whether TLS starts at once.
QString otherFormHint(const RelayAddress &relay) {
    if (relay.security == RelaySecurity::ImplicitTls)
        return u" A server on port 587 or 25 starts without encryption: write the relay in the "
               "smtp:// form."_s;
    return u" A server on port 465 expects encryption from the first byte: write the relay in the "
           "smtps:// form."_s;
}

// True when any error says the chain ends at an authority not trusted; startTls then adds advice
// to name a cafile.
bool untrustedCertificate(const QList<QSslError> &errors) {
    for (const QSslError &error : errors) {
        switch (error.error()) {
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Maps a step label to the SmtpStep a refusal is filed under; labels not listed, such as EHLO,
// AUTH or RSET, count as Session.
SmtpStep stepOf(const QString &step) {
    if (step == u"MAIL FROM"_s)
        return SmtpStep::Sender;
    if (step == u"RCPT TO"_s)
        return SmtpStep::Recipient;
    if (step == u"DATA"_s || step == u"end of data"_s)
        return SmtpStep::Letter;
    return SmtpStep::Session;
}

// Whole minutes read as minutes, anything else as seconds with fractions. Example: 300000 gives "5
// minutes", 90000 gives "90 seconds".
QString minutes(int ms) {
    return ms >= 60000 && ms % 60000 == 0 ? u"%1 minutes"_s.arg(ms / 60000)
                                          : u"%1 seconds"_s.arg(ms / 1000.0);
}

} // namespace

SmtpClient::SmtpClient(SmtpLimits limits) : m_limits(limits) {}

// Dropped without QUIT, as when the program ends.
SmtpClient::~SmtpClient() = default;

bool SmtpClient::Connected() const {
    // False both when no socket exists, as after drop, and when the socket has left the connected
    // state.
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool SmtpClient::encrypted() const {
    return Connected() && m_socket->isEncrypted();
}

void SmtpClient::Disconnect() {
    if (Connected()) {
        try {
            // Any failure here, a refusal included, is swallowed because drop follows regardless.
            command("QUIT", u"QUIT"_s, {221}, m_limits.commandMs);
        } catch (const AppError &) {
            // The connection goes either way.
        }
    }
    drop();
}

void SmtpClient::Connect(const RelayAddress &relay, int timeoutMs) {
    // An earlier socket is aborted without QUIT before the new one opens.
    drop();
    m_formHint = otherFormHint(relay);
    openSocket(relay, timeoutMs);
    // The notice clock starts only after TCP connects, so resolution and connect time do not count
    // toward the slow-greeting status.
    m_awaitingGreeting = true;
    m_greetingNotice.setRemainingTime(m_limits.greetingNoticeMs);
    try {
        greet(relay);
    } catch (const AppError &) {
        // Clears a shown status line before rethrowing, so a failed connect leaves no waiting
        // message behind.
        greetingSettled();
        drop();
        throw;
    }
}

void SmtpClient::openSocket(const RelayAddress &relay, int timeoutMs) {
    QSslConfiguration tls;
    if (relay.security != RelaySecurity::Plain) {
        // TLS support and the cafile are checked before any connect, so these failures never
        // contact the server.
        if (!QSslSocket::supportsSsl())
            throw AppError(
                u"Cannot connect to SMTP server %1: this system offers no TLS"_s.arg(relay.text));
        tls = tlsConfiguration(m_caFile);
    }

    // Name resolution is not part of the connect time-out.
    QList<QHostAddress> addresses;
    QHostAddress literal;
    // A literal IP address is used as it is; only host names go through a blocking lookup.
    if (literal.setAddress(relay.host)) {
        addresses.append(literal);
    } else {
        const QHostInfo info = QHostInfo::fromName(relay.host);
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            throw AppError(u"Cannot connect to SMTP server %1: host not found (%2)"_s.arg(
                relay.text, info.errorString()));
        addresses = info.addresses();
    }

    QString lastError;
    // Each resolved address gets a fresh socket and the full timeout; the first to connect is
    // kept. Only the last address's failure is reported.
    for (const QHostAddress &address : std::as_const(addresses)) {
        auto socket = std::make_unique<QSslSocket>();
        if (relay.security != RelaySecurity::Plain)
            socket->setSslConfiguration(tls);
        socket->connectToHost(address, relay.port);
        if (socket->waitForConnected(timeoutMs)) {
            m_socket = std::move(socket);
            return;
        }
        lastError = socket->error() == QAbstractSocket::SocketTimeoutError
                        ? u"no connection within %1 ms"_s.arg(timeoutMs)
                        : socket->errorString();
        socket->abort();
    }
    throw AppError(u"Cannot connect to SMTP server %1: %2"_s.arg(relay.text, lastError));
}

// TLS with the server's certificate checked against the trusted authorities
// and the relay's host name; a certificate that does not verify ends here.
void SmtpClient::startTls(const RelayAddress &relay) {
    // The certificate must match the relay's host name, not the resolved address.
    m_socket->setPeerVerifyName(relay.host);
    m_socket->startClientEncryption();
    // The handshake shares the greeting limit and runs in slices so the wait hook keeps running.
    const bool settled =
        waitSliced([this](int ms) { return m_socket->waitForEncrypted(ms); },
                   [this] { return m_socket->isEncrypted(); }, QDeadlineTimer(m_limits.greetingMs));
    // Checked before settled, because a connection lost while waiting also reports settled and
    // must reach the error path below.
    if (m_socket->isEncrypted())
        return;
    if (!settled)
        throwTimedOut(u"TLS handshake"_s, m_limits.greetingMs);
    const QList<QSslError> errors = m_socket->sslHandshakeErrors();
    QStringList problems;
    for (const QSslError &error : errors)
        problems.append(handshakeProblem(error));
    QString why = problems.isEmpty() ? m_socket->errorString() : problems.join(u"; "_s);
    // An empty error list while the greeting is still awaited means the peer never spoke TLS, so
    // the other form's hint fits. With STARTTLS the greeting has already settled and no hint is
    // added.
    if (untrustedCertificate(errors))
        why += u". To trust the authority that issued the server's certificate, name its PEM file "
               "in key cafile of section [system] of lorvane.ini."_s;
    else if (errors.isEmpty() && m_awaitingGreeting)
        why += u'.' + m_formHint; // no TLS server at all: most likely the other form's port
    drop();
    throw AppError(
        u"No secure connection to the SMTP server %1: %2"_s.arg(relayDisplayName(relay), why));
}

void SmtpClient::greet(const RelayAddress &relay) {
    // With implicit TLS the handshake comes first, so the greeting itself arrives encrypted.
    if (relay.security == RelaySecurity::ImplicitTls)
        startTls(relay);
    const Reply greeting = readReply(u"greeting"_s, m_limits.greetingMs);
    // The slow-greeting status ends once the greeting reply is complete, whatever its code.
    greetingSettled();
    if (greeting.code != 220)
        throw SmtpRefused(u"SMTP server refused the connection: "_s + greeting.text(),
                          greeting.code, SmtpStep::Session, greeting.text());

    // Only a plain session may fall back to HELO; with TLS a refused EHLO ends the connect.
    QStringList extensions = ehlo(relay.security == RelaySecurity::Plain);
    if (relay.security == RelaySecurity::StartTls) {
        if (extensionWords(extensions, u"STARTTLS"_s).isEmpty())
            throw AppError(u"The SMTP server %1 does not offer STARTTLS, which the smtp:// form "
                           "requires; nothing was sent"_s.arg(relayDisplayName(relay)));
        command("STARTTLS", u"STARTTLS"_s, {220}, m_limits.commandMs);
        startTls(relay);
        // The second EHLO's list replaces the first, so SIZE and AUTH come from the encrypted
        // session.
        extensions = ehlo(false);
    }
    // After a HELO fallback the list is empty and SIZE stays unknown, so MAIL FROM then carries no
    // SIZE parameter.
    m_sizeLimit = extensions.isEmpty() ? std::nullopt : sizeLimitOf(extensions);
    if (!relay.user.isEmpty())
        logIn(relay, extensions);
}

// The EHLO reply's lines; empty after a plain session fell back to HELO.
QStringList SmtpClient::ehlo(bool plainMayFallBack) {
    // The name given comes from the local host name and the socket's local address, as Latin-1.
    const QByteArray me = ehloName(QHostInfo::localHostName(), m_socket->localAddress()).toLatin1();
    const Reply reply =
        command("EHLO " + me, u"EHLO"_s, {250, 500, 501, 502, 504, 550}, m_limits.commandMs);
    if (reply.code == 250)
        return reply.lines;
    if (!plainMayFallBack)
        throwRefused(u"EHLO"_s, reply);
    command("HELO " + me, u"HELO"_s, {250}, m_limits.commandMs);
    return {};
}

// PLAIN or LOGIN, whichever the server offers, and only over TLS.
void SmtpClient::logIn(const RelayAddress &relay, const QStringList &ehloLines) {
    // A plain relay that names a user fails here, before any credential is sent.
    if (!encrypted())
        throw AppError(u"No login over an unencrypted connection"_s);
    const QStringList mechanisms = extensionWords(ehloLines, u"AUTH"_s);
    const QByteArray user = relay.user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    const auto outcome = [&](const Reply &reply) {
        if (reply.code == 235)
            return;
        const QString text = u"The SMTP server %1 refused the login of %2: %3"_s.arg(
            relayDisplayName(relay), relay.user, reply.text());
        // 535 becomes LoginRefused so callers can tell a wrong password from other refusals.
        if (reply.code == 535)
            throw LoginRefused(text);
        throw SmtpRefused(text, reply.code, SmtpStep::Session, reply.text());
    };
    if (mechanisms.contains(u"PLAIN"_s)) {
        // An empty authorization identity, then user and password, NUL-separated, as one Base64
        // token. Example: user a, password b encode the bytes \0a\0b.
        const QByteArray token = QByteArray('\0' + user + '\0' + password).toBase64();
        // Sent and read separately rather than through command, so outcome can tell 535 from other
        // codes.
        sendLine("AUTH PLAIN " + token, u"AUTH"_s);
        return outcome(readReply(u"AUTH"_s, m_limits.commandMs));
    }
    if (mechanisms.contains(u"LOGIN"_s)) {
        // The 334 prompts are taken without reading their text: the user goes after the first, the
        // password after the second.
        command("AUTH LOGIN", u"AUTH"_s, {334}, m_limits.commandMs);
        command(user.toBase64(), u"AUTH"_s, {334}, m_limits.commandMs);
        sendLine(password.toBase64(), u"AUTH"_s);
        return outcome(readReply(u"AUTH"_s, m_limits.commandMs));
    }
    throw AppError(
        u"The SMTP server %1 offers no login this program can use (PLAIN or LOGIN)"_s.arg(
            relayDisplayName(relay)));
}

void SmtpClient::Send(const MailMessage &message, const std::function<void(qint64)> &onWork) {
    if (!Connected())
        throw AppError(u"Not connected to the SMTP server"_s);
    // Header texts are checked before anything is sent to the server.
    checkHeaderTexts(message);
    // A missing file must fail before the transaction, never halfway through the data.
    for (const QString &path : message.attachments()) {
        QFile file(path);
        // Opening each file only proves it can be opened; the QFile closes when it leaves scope.
        openRegularFile(file, u"attachment "_s + path);
    }

    // RSET first clears any transaction an earlier failed letter left open on the server.
    command("RSET", u"RSET"_s, {250}, m_limits.commandMs);
    QByteArray mailFrom = "MAIL FROM:<" + message.senderAddress().toLatin1() + '>';
    // SIZE is declared only when the server announced it, using the size writeMime produces with
    // the same default options.
    if (m_sizeLimit)
        mailFrom += " SIZE=" + QByteArray::number(mimeSize(message, MimeOptions()));
    command(mailFrom, u"MAIL FROM"_s, {250}, m_limits.commandMs);
    for (const QString &recipient : message.recipients())
        command("RCPT TO:<" + mailboxAddress(recipient).toLatin1() + '>', u"RCPT TO"_s, {250, 251},
                m_limits.commandMs);
    command("DATA", u"DATA"_s, {354}, m_limits.dataReplyMs);
    writeData(message, onWork);
    // The end-of-data reply gets the longest limit.
    const Reply accepted = readReply(u"end of data"_s, m_limits.endOfDataMs);
    if (accepted.code != 250)
        throw SmtpRefused(u"Message refused: "_s + accepted.text(), accepted.code, SmtpStep::Letter,
                          accepted.text());
}

void SmtpClient::writeData(const MailMessage &message, const std::function<void(qint64)> &onWork) {
    // The sink drains through drainOutcome, so each chunk waits until the socket has handed it to
    // the system.
    DotStuffingSink sink(*m_socket, [this] { return drainOutcome(); });
    QString error;
    try {
        writeMime(sink, message, MimeOptions(), onWork);
        // Whatever the server says before the end of data is out of turn: the
        // letter must not end with a reply that belongs to nothing.
        if (sink.flush()) {
            // A zero-time read pulls in anything already arrived, so refuseOutOfTurn sees it
            // before the closing dot.
            m_socket->waitForReadyRead(0);
            refuseOutOfTurn(u"data"_s);
            if (sink.finish())
                return;
        }
    } catch (const AppError &failure) {
        // A failure that already dropped the socket, such as an out-of-turn reply, is rethrown as
        // it is.
        if (!m_socket)
            throw; // dropped on the way: the failure names itself
        error = failure.message();
    }
    // A stall is reported ahead of any other cause.
    if (sink.outcome() == WriteOutcome::Stalled)
        throwStalled();
    // Without the closing dot the server drops the unfinished letter.
    const bool lost = sink.outcome() == WriteOutcome::Lost ||
                      m_socket->state() != QAbstractSocket::ConnectedState;
    const QString socketError = m_socket->errorString();
    drop();
    // An empty message without loss means flush or finish failed without throwing, so the socket's
    // reason is all there is.
    if (lost || error.isEmpty())
        throw AppError(u"Connection to the SMTP server lost while sending the letter: "_s +
                       socketError);
    throw AppError(error);
}

// Waits until the socket has handed everything to the system. Stalled: no
// byte could be written for the data block limit.
SmtpClient::WriteOutcome SmtpClient::drainOutcome() {
    const auto pending = [this] {
        // Counts both plain bytes queued and encrypted bytes not yet written.
        return m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite();
    };
    qint64 left = pending();
    // The limit restarts each time the pending count drops, so it bounds a stretch without
    // progress, not the whole transfer. Example: with 3 minutes, a server taking a few bytes each
    // minute never stalls.
    QDeadlineTimer deadline(m_limits.dataBlockMs);
    while (pending() > 0) {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return WriteOutcome::Lost;
        if (deadline.hasExpired())
            return WriteOutcome::Stalled;
        m_socket->waitForBytesWritten(int(std::min(kWaitSliceMs, deadline.remainingTime())));
        if (pending() < left) {
            left = pending();
            deadline.setRemainingTime(m_limits.dataBlockMs);
        }
        if (m_whileWaiting)
            m_whileWaiting();
    }
    return WriteOutcome::Written;
}

void SmtpClient::sendLine(const QByteArray &line, const QString &step) {
    // Unexpected bytes from the server are checked before every command line.
    refuseOutOfTurn(step);
    m_socket->write(line + "\r\n");
    // throwStalled and throwLost never return, so no case runs into the next.
    switch (drainOutcome()) {
    case WriteOutcome::Written:
        return;
    case WriteOutcome::Stalled:
        throwStalled();
    case WriteOutcome::Lost:
        throwLost(step);
    }
}

// Calls wait with slices of time until done() or the deadline has passed,
// running the wait hook in between. False when the deadline passed first.
bool SmtpClient::waitSliced(const std::function<bool(int)> &wait, const std::function<bool()> &done,
                            const QDeadlineTimer &deadline) {
    while (!done()) {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return true; // the caller names the loss
        if (deadline.hasExpired())
            return false;
        wait(int(std::min(kWaitSliceMs, deadline.remainingTime())));
        // Each slice also checks whether the slow-greeting status is due.
        noticeSlowGreeting();
        if (m_whileWaiting)
            m_whileWaiting();
    }
    return true;
}

QString SmtpClient::readReplyLine(const QString &step, const QDeadlineTimer &deadline,
                                  int limitMs) {
    const bool settled = waitSliced([this](int ms) { return m_socket->waitForReadyRead(ms); },
                                    [this] {
                                        // Stops on a full line or once more than
                                        // kMaxReplyLineBytes wait with no line end, so an endless
                                        // line is caught before the deadline.
                                        return m_socket->canReadLine() ||
                                               m_socket->bytesAvailable() > kMaxReplyLineBytes;
                                    },
                                    deadline);
    if (!settled)
        throwTimedOut(step, limitMs);
    // Settled without a full line means either an over-long line or a lost connection.
    if (!m_socket->canReadLine()) {
        if (m_socket->bytesAvailable() > kMaxReplyLineBytes)
            throwOverlong(step);
        throwLost(step);
    }
    const QByteArray line = m_socket->readLine();
    if (line.size() > kMaxReplyLineBytes)
        throwOverlong(step);
    // Trimming removes the CR LF and surrounding spaces.
    return QString::fromLatin1(line).trimmed();
}

SmtpClient::Reply SmtpClient::readReply(const QString &step, int limitMs) {
    // Three digits, then a space, a hyphen or the end; a hyphen marks a continuation. Example:
    // "250-SIZE 100" continues, while "250 OK" and a bare "250" end the reply.
    static const QRegularExpression replyLine(u"^([0-9]{3})([ -]|$)"_s);
    // The limit bounds the whole reply: a server trickling continuation
    // lines must not hold the session for lines times the limit.
    const QDeadlineTimer deadline(limitMs);
    Reply reply;
    for (;;) {
        const QString line = readReplyLine(step, deadline, limitMs);
        // Checked before appending, so a reply holds at most kMaxReplyLines lines.
        if (reply.lines.size() == kMaxReplyLines)
            throwOverlong(step);
        const QRegularExpressionMatch match = replyLine.match(line);
        if (!match.hasMatch()) {
            drop();
            throw AppError(u"Unexpected reply of the SMTP server (%1): %2"_s.arg(step, line));
        }
        reply.lines.append(line);
        if (match.captured(2) != u"-"_s) {
            // The code comes only from the last line.
            reply.code = match.captured(1).toInt();
            // Any byte after the last line is a reply to nothing and ends the session.
            refuseOutOfTurn(step);
            return reply;
        }
    }
}

// Without pipelining the server speaks only when asked: bytes beyond the reply
// it owed are a reply to nothing, and trusting them could count a refused
// letter as sent.
void SmtpClient::refuseOutOfTurn(const QString &step) {
    if (m_socket->bytesAvailable() == 0)
        return;
    // Only the first line of up to 200 peeked bytes is quoted in the error.
    const QString extra = QString::fromLatin1(m_socket->peek(200)).section(u'\n', 0, 0).trimmed();
    drop();
    throw AppError(u"The SMTP server answered out of turn (%1): %2"_s.arg(step, extra));
}

SmtpClient::Reply SmtpClient::command(const QByteArray &line, const QString &step,
                                      std::initializer_list<int> accepted, int limitMs) {
    sendLine(line, step);
    Reply reply = readReply(step, limitMs);
    // A code outside accepted throws SmtpRefused, filed under the step stepOf gives.
    if (std::find(accepted.begin(), accepted.end(), reply.code) == accepted.end())
        throwRefused(step, reply);
    return reply;
}

void SmtpClient::throwRefused(const QString &step, const Reply &reply) {
    throw SmtpRefused(u"%1 refused: %2"_s.arg(step, reply.text()), reply.code, stepOf(step),
                      reply.text());
}

void SmtpClient::noticeSlowGreeting() {
    // The status shows at most once per wait, and only after greetingNoticeMs have passed since
    // TCP connected.
    if (!m_awaitingGreeting || m_statusShown || !m_greetingNotice.hasExpired())
        return;
    m_statusShown = true;
    if (m_onStatus)
        m_onStatus(u"Waiting for the server's greeting"_s);
}

void SmtpClient::greetingSettled() {
    m_awaitingGreeting = false;
    // Clears the status only when this wait showed it.
    if (m_statusShown && m_onStatus)
        m_onStatus(QString());
    m_statusShown = false;
}

void SmtpClient::throwLost(const QString &step) {
    // The reason is read before drop destroys the socket.
    const QString reason = m_socket->errorString();
    drop();
    throw AppError(u"Connection to the SMTP server lost (%1): %2"_s.arg(step, reason));
}

void SmtpClient::throwTimedOut(const QString &step, int limitMs) {
    drop();
    // drop leaves m_awaitingGreeting alone, so a timed-out greeting or implicit-TLS handshake
    // still gets the other form's hint.
    const QString hint = m_awaitingGreeting ? u'.' + m_formHint : QString();
    throw AppError(
        u"The SMTP server did not answer within %1 (%2); the connection was dropped%3"_s.arg(
            minutes(limitMs), step, hint));
}

void SmtpClient::throwStalled() {
    drop();
    throw AppError(u"The SMTP server took no data for %1; the connection was dropped"_s.arg(
        minutes(m_limits.dataBlockMs)));
}

void SmtpClient::throwOverlong(const QString &step) {
    drop();
    throw AppError(u"The SMTP server sent an over-long reply (%1)"_s.arg(step));
}

void SmtpClient::drop() {
    // Aborts without QUIT and forgets the SIZE limit; the greeting flags, hint and hooks are kept.
    if (m_socket)
        m_socket->abort();
    m_socket.reset();
    m_sizeLimit.reset();
}
