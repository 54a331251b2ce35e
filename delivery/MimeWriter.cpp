/*
 * Writes a MailMessage as a multipart/mixed MIME message: a header block, a windows-1251 text
 * part, one Base64 part per attachment, and a closing delimiter. writeMime runs checkHeaderTexts
 * first. It writes the header block straight to out and the rest through a ContentWriter, which
 * counts bytes for progress and streams each attachment in chunks. mimeSize builds the same header
 * block, text part and attachment headers but adds base64Size of each file's size in place of its
 * content, so base64Size must follow writeBase64File's line layout. Both get their boundary from
 * boundaryOf.
 */
#include "delivery/MimeWriter.h"

#include "delivery/WorkFiles.h"
#include "settings/AppError.h"
#include "settings/Cp1251.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");
constexpr qsizetype kBase64LineBytes = 57;  // 76 Base64 characters
constexpr qsizetype kEncodedWordBytes = 36; // a word of 67, so "Subject: " and one word fit 76
// 65550 bytes, a whole number of 57-byte lines and so of 3-byte groups, so each chunk encodes to
// full 76-character lines with no padding and only the last chunk can end in a short line.
constexpr qsizetype kChunkBytes = kBase64LineBytes * 1150;
constexpr qsizetype kMaxQpLine = 76;
constexpr qsizetype kMax7bitLine = 998;

bool isPlainAscii(const QByteArray &bytes) {
    // Printable ASCII only: tab, the other controls and bytes of 0x80 and up fail, whether char is
    // signed or not.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

bool hasLineBreak(const QString &text) {
    return text.contains(u'\r') || text.contains(u'\n');
}

bool hasControlCharacter(const QString &text) {
    // Tab counts as a control character here.
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// Why a sender or recipient text cannot go into the envelope and the headers.
std::optional<QString> mailboxFault(const QString &mailbox, const QString &role) {
    // Line breaks are looked for in the whole text, control characters only in the name; the
    // address must pass the stricter plain-address test.
    if (hasLineBreak(mailbox))
        return u"the %1 holds a line break"_s.arg(role);
    if (hasControlCharacter(mailboxDisplayName(mailbox)))
        return u"the %1's name holds a control character"_s.arg(role);
    const QString address = mailboxAddress(mailbox);
    if (!isPlainAddress(address))
        return u"the %1 address \"%2\" is not a plain e-mail address"_s.arg(role, address);
    return std::nullopt;
}

// Why the message's header texts cannot be written.
std::optional<QString> headerTextFault(const MailMessage &message) {
    // The first fault found is returned: sender, then the recipients in order, then subject, then
    // the ids. An empty recipient list passes.
    if (auto fault = mailboxFault(message.sender(), u"sender"_s))
        return fault;
    for (const QString &recipient : message.recipients()) {
        if (auto fault = mailboxFault(recipient, u"recipient"_s))
            return fault;
    }
    if (hasLineBreak(message.subject()))
        return u"the subject holds a line break"_s;
    if (hasLineBreak(message.messageId()) || hasLineBreak(message.inReplyTo()))
        return u"a message id holds a line break"_s;
    return std::nullopt;
}

// RFC 2047 B words (at most 75 characters each), separated by folding white space.
QByteArray encodedWords(const QByteArray &ansi, const QByteArray &separator) {
    QByteArrayList words;
    // Cut at fixed byte counts; windows-1251 has one byte per character, so no letter is split
    // across words. Empty input gives no words.
    for (qsizetype at = 0; at < ansi.size(); at += kEncodedWordBytes)
        words.append(
            QByteArray("=?windows-1251?B?" + ansi.mid(at, kEncodedWordBytes).toBase64() + "?="));
    return words.join(separator);
}

QByteArray quoted(const QByteArray &ascii) {
    QByteArray escaped = ascii;
    // Backslashes are escaped first, or the backslashes added before quotes would be doubled.
    escaped.replace('\\', "\\\\").replace('"', "\\\"");
    return QByteArray('"' + escaped + '"');
}

// Old readers take the name parameter as RFC 2047 words inside quotes.
QByteArray quotedWords(const QByteArray &ansi) {
    return QByteArray('"' + encodedWords(ansi, " ") + '"');
}

QByteArray headerText(const QString &text) {
    const QByteArray ansi = toAnsi(text);
    // Short plain text goes as it is; anything else as encoded words, which fold.
    if (isPlainAscii(ansi) && ansi.size() <= 68)
        return ansi;
    return encodedWords(ansi, "\r\n ");
}

QByteArray mailbox(const QString &text) {
    // Lossless for an address that passed isPlainAddress, which writeMime ensures through
    // checkHeaderTexts.
    const QByteArray address = mailboxAddress(text).toLatin1();
    const QByteArray name = toAnsi(mailboxDisplayName(text));
    if (name.isEmpty())
        return address;
    // A plain name becomes a quoted string and any other a run of encoded words; no name leaves
    // the bare address.
    const QByteArray shownName = isPlainAscii(name) ? quoted(name) : encodedWords(name, "\r\n ");
    return shownName + " <" + address + '>';
}

QByteArray rfc5322Date(const QDateTime &date) {
    // e.g. an offset of 10800 s is 180 min and gives "+0300"; -12600 s gives "-0330".
    const int offsetMinutes = date.offsetFromUtc() / 60;
    const QString zone =
        QString::asprintf("%c%02d%02d", offsetMinutes < 0 ? '-' : '+', std::abs(offsetMinutes) / 60,
                          std::abs(offsetMinutes) % 60);
    // The C locale keeps day and month names in English whatever the user's locale.
    return QLocale::c().toString(date, u"ddd, dd MMM yyyy hh:mm:ss "_s).toLatin1() +
           zone.toLatin1();
}

QByteArray headerBlock(const MailMessage &message, const MimeOptions &options,
                       const QByteArray &boundary) {
    QByteArrayList recipients;
    for (const QString &recipient : message.recipients())
        recipients.append(mailbox(recipient));

    QByteArray block;
    block += "From: " + mailbox(message.sender()) + kCrLf;
    block += "To: " + recipients.join(",\r\n ") + kCrLf;
    block += "Subject: " + headerText(message.subject()) + kCrLf;
    block += "Date: " +
             rfc5322Date(options.date.isValid() ? options.date : QDateTime::currentDateTime()) +
             kCrLf;
    if (!message.messageId().isEmpty())
        block += "Message-ID: " + message.messageId().toLatin1() + kCrLf;
    if (!message.inReplyTo().isEmpty()) {
        block += "In-Reply-To: " + message.inReplyTo().toLatin1() + kCrLf;
        // Both name the same message, the one this letter replies to.
        block += "References: " + message.inReplyTo().toLatin1() + kCrLf;
    }
    block += "MIME-Version: 1.0" + kCrLf;
    block += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + kCrLf;
    if (options.draft)
        block += "X-Unsent: 1" + kCrLf;
    // The empty line ends the header block.
    block += kCrLf;
    return block;
}

bool fitsSevenBit(const QByteArrayList &lines) {
    return std::all_of(lines.begin(), lines.end(), [](const QByteArray &line) {
        // Each line must have at most 998 bytes and no NUL, CR, LF or byte of 0x7f and up. One
        // failing line switches the whole text to quoted-printable.
        return line.size() <= kMax7bitLine && std::all_of(line.begin(), line.end(), [](char c) {
                   return c > 0 && c < 0x7f && c != '\r' && c != '\n';
               });
    });
}

// One body line as quoted-printable, soft-broken so no encoded line exceeds 76.
QByteArray quotedPrintableLine(const QByteArray &line) {
    QByteArray out;
    qsizetype lineLength = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const uchar c = uchar(line.at(i));
        const bool lastChar = i + 1 == line.size();
        // Printable bytes other than '=' go as they are, and so do space and tab unless they end
        // the line: "a b " gives "a b=20".
        const bool literal =
            (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lastChar);
        const QByteArray token =
            literal ? QByteArray(1, char(c))
                    : QByteArray('=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0'));
        // Breaks before a token that would pass 75 characters, which leaves room for the
        // soft-break '='; a token is never split.
        if (lineLength + token.size() > kMaxQpLine - 1) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += token;
        lineLength += token.size();
    }
    return out + kCrLf;
}

QByteArray textPart(const MailMessage &message, const QByteArray &boundary) {
    QByteArrayList lines;
    for (const QString &line : message.body())
        lines.append(toAnsi(line));
    const bool sevenBit = fitsSevenBit(lines);

    // The text goes in the sender's own code page, and says so: a reader that
    // guessed ASCII would show every non-Latin letter as garbage.
    QByteArray part =
        "--" + boundary + kCrLf + "Content-Type: text/plain; charset=windows-1251" + kCrLf;
    part += "Content-Transfer-Encoding: " + QByteArray(sevenBit ? "7bit" : "quoted-printable") +
            kCrLf + kCrLf;
    for (const QByteArray &line : lines)
        part += sevenBit ? line + kCrLf : quotedPrintableLine(line);
    return part;
}

// RFC 2231 extended value: charset, empty language, percent-encoded bytes.
QByteArray rfc2231Value(const QByteArray &ansi) {
    // Letters, digits, "-._~" and the listed characters stay as they are; every other byte becomes
    // %XX.
    return "windows-1251''" + ansi.toPercentEncoding("!#$&+^`{}|~");
}

QByteArray attachmentHeader(const QString &path, const QByteArray &boundary) {
    const QByteArray name = toAnsi(QFileInfo(path).fileName());
    // A plain name goes quoted in both parameters; any other name goes as quoted encoded words in
    // name and as a percent-encoded value in filename*.
    const bool plain = isPlainAscii(name);
    const QByteArray nameParam = "name=" + (plain ? quoted(name) : quotedWords(name));
    const QByteArray fileNameParam = plain ? QByteArray("filename=" + quoted(name))
                                           : QByteArray("filename*=" + rfc2231Value(name));
    return "--" + boundary + kCrLf + "Content-Type: application/octet-stream;\r\n " + nameParam +
           kCrLf + "Content-Transfer-Encoding: base64" + kCrLf +
           "Content-Disposition: attachment;\r\n " + fileNameParam + kCrLf + kCrLf;
}

QByteArray closingDelimiter(const QByteArray &boundary) {
    return "--" + boundary + "--" + kCrLf;
}

qint64 base64Size(qint64 bytes) {
    // Must match writeBase64File: each full 57 bytes give 76 characters plus CRLF, the rest padded
    // 4-character groups plus CRLF, and an empty file 0.
    const qint64 fullLines = bytes / kBase64LineBytes;
    const qint64 rest = bytes % kBase64LineBytes;
    return fullLines * (76 + 2) + (rest ? (rest + 2) / 3 * 4 + 2 : 0);
}

QByteArray boundaryOf(const MimeOptions &options) {
    if (!options.boundary.isEmpty())
        return options.boundary.toLatin1();
    // "=_" never occurs in Base64 or quoted-printable text.
    QByteArray random(16, Qt::Uninitialized);
    // Four 32-bit values fill the 16 bytes. As hex they make a 34-character boundary every time,
    // so mimeSize's count holds for whatever boundary writeMime picks.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(random.data()), 4);
    return "=_" + random.toHex();
}

// Reads up to max bytes, going on after short reads until the end of the file.
qint64 readFull(QFile &file, char *buffer, qint64 max) {
    // A read error gives -1 even after some bytes came; 0 means the file ended.
    qint64 total = 0;
    while (total < max) {
        const qint64 got = file.read(buffer + total, max - total);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

class ContentWriter {
  public:
    ContentWriter(QIODevice &out, const std::function<void(qint64)> &onWork)
        : m_out(out), m_onWork(onWork) {}

    // A write that would pass a multiple of kProgressStep stops there and
    // reports first, so that no such count is skipped.
    void write(const char *data, qint64 size) {
        while (size > 0) {
            // e.g. with 1500 bytes written, 1000 more go as 500, reaching 2000 and reported there,
            // then 500.
            const qint64 piece = std::min(size, kProgressStep - m_written % kProgressStep);
            writeReported(data, piece);
            data += piece;
            size -= piece;
        }
    }
    void write(const QByteArray &bytes) { write(bytes.constData(), bytes.size()); }

    void writeBase64File(const QString &path) {
        QFile file(path);
        openRegularFile(file, u"attachment "_s + path);
        QByteArray chunk(kChunkBytes, Qt::Uninitialized);
        char line[76 + 2];
        for (;;) {
            // readFull keeps every chunk but the last at kChunkBytes, so each chunk's Base64 ends
            // on a line boundary.
            const qint64 got = readFull(file, chunk.data(), kChunkBytes);
            if (got < 0)
                throw AppError(u"Cannot read attachment %1: %2"_s.arg(path, file.errorString()));
            // An empty file writes nothing, matching base64Size(0).
            if (got == 0)
                return;
            const QByteArray encoded = QByteArray::fromRawData(chunk.constData(), got).toBase64();
            for (qsizetype at = 0; at < encoded.size(); at += 76) {
                const qsizetype length = std::min<qsizetype>(76, encoded.size() - at);
                std::memcpy(line, encoded.constData() + at, size_t(length));
                line[length] = '\r';
                line[length + 1] = '\n';
                write(line, length + 2);
            }
        }
    }

  private:
    void writeReported(const char *data, qint64 size) {
        // A short write is an error; after every piece, onWork gets the running total.
        if (m_out.write(data, size) != size)
            throw AppError(u"Cannot write the message: "_s + m_out.errorString());
        m_written += size;
        if (m_onWork)
            m_onWork(m_written);
    }

    QIODevice &m_out;
    // Held by reference, so the writer must not outlive the caller's function; in writeMime both
    // last for the call.
    const std::function<void(qint64)> &m_onWork;
    qint64 m_written = 0;
};

} // namespace

void checkHeaderTexts(const MailMessage &message) {
    if (const std::optional<QString> fault = headerTextFault(message))
        throw AppError::refusal(u"Message refused: %1."_s.arg(*fault));
}

void writeMime(QIODevice &out, const MailMessage &message, const MimeOptions &options,
               const std::function<void(qint64)> &onWork) {
    checkHeaderTexts(message);
    const QByteArray boundary = boundaryOf(options);
    const QByteArray header = headerBlock(message, options, boundary);
    // The header goes straight to out, outside ContentWriter, so onWork counts only content bytes.
    if (out.write(header) != header.size())
        throw AppError(u"Cannot write the message: "_s + out.errorString());

    ContentWriter content(out, onWork);
    content.write(textPart(message, boundary));
    // Attachments go in the message's order, each header followed by its Base64 body.
    for (const QString &path : message.attachments()) {
        content.write(attachmentHeader(path, boundary));
        content.writeBase64File(path);
    }
    content.write(closingDelimiter(boundary));
}

qint64 mimeSize(const MailMessage &message, const MimeOptions &options) {
    const QByteArray boundary = boundaryOf(options);
    // Built from the same functions writeMime writes with; only the attachment bodies are sized
    // from file sizes instead of being read.
    qint64 size =
        headerBlock(message, options, boundary).size() + textPart(message, boundary).size();
    for (const QString &path : message.attachments())
        size += attachmentHeader(path, boundary).size() + base64Size(QFileInfo(path).size());
    return size + closingDelimiter(boundary).size();
}
