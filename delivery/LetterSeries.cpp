/*
 * Turns one packed series into its letters and vets them before they are sent or written.
 * buildLetter makes letter i from the shared SeriesInput. Each volume letter carries one volume,
 * and the closing letter carries the unpacker unless withoutUnpacker is set. Every letter also
 * carries the letter text file. All letters of a series share one random series id; their
 * Message-IDs are made from it, and every letter after the first refers back to letter 1.
 * checkSizeLimit measures each letter with mimeSize and, when a volume letter is too big, works
 * out a part size that would fit; writeOutbox checks the header texts, clears the outbox and saves
 * every letter there as a draft.
 */
#include "delivery/LetterSeries.h"

#include "delivery/MimeWriter.h"
#include "platform/ProgramFiles.h"
#include "series/Volumes.h"
#include "settings/AppError.h"

#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

// The domain part of our Message-IDs must be a dot-atom.
QString messageIdDomain() {
    // Whole-string match of dot-separated labels of letters, digits and hyphens, so an empty host
    // name or one with an underscore falls back to the fixed domain below.
    static const QRegularExpression dotAtom(u"^[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*$"_s);
    const QString host = QHostInfo::localHostName();
    return dotAtom.match(host).hasMatch() ? host : u"lorvane.invalid"_s;
}

qint64 base64Size(qint64 bytes) {
    // Base64 in lines of 76 characters plus CRLF: e.g. 100 bytes are one full 57-byte line (78)
    // and 43 bytes, 15 groups of 4 plus CRLF (62), 140 in all.
    return bytes / 57 * 78 + (bytes % 57 ? (bytes % 57 + 2) / 3 * 4 + 2 : 0);
}

// The largest file size whose Base64 form takes at most room bytes.
qint64 largestFitting(qint64 room) {
    if (room <= 0)
        return 0;
    // Starts from the whole 57-byte lines that fit, then steps up one byte at a time: for room 140
    // it starts at 57 and stops at 102, since 103 bytes need 144.
    qint64 bytes = room / 78 * 57;
    while (base64Size(bytes + 1) <= room)
        ++bytes;
    return bytes;
}

// Rounded up: a limit of 100 bytes is no limit of "0 KB".
QString kilobytes(qint64 bytes) {
    // e.g. 1025 bytes give 2.
    return QString::number((bytes + 1023) / 1024);
}

} // namespace

QString letterMessageId(const QString &seriesId, int i) {
    return u"<lorvane.%1.%2@%3>"_s.arg(seriesId).arg(i).arg(messageIdDomain());
}

QString newSeriesId() {
    // Up to 16 lowercase hex digits, without leading zeros.
    return QString::number(QRandomGenerator::global()->generate64(), 16);
}

QString SeriesInput::carriedFile(int i) const {
    // Letters 1 to letterCount() - 1 carry volume i - 1; the closing letter carries the unpacker,
    // or nothing when withoutUnpacker is set.
    if (i < letterCount())
        return volumes.at(i - 1);
    return withoutUnpacker ? QString() : unpackerPath(appDir);
}

MailMessage buildLetter(const SeriesInput &input, int i, const QString &seriesId) {
    MailMessage letter;
    const bool closing = i == input.letterCount();
    // The extra line goes only into the closing letter, and only when that letter goes without the
    // unpacker.
    letter.SetBody(closing && input.withoutUnpacker && !input.noUnpackerLine.isEmpty()
                       ? input.bodyLines + QStringList{input.noUnpackerLine}
                       : input.bodyLines);
    letter.SetSender(input.sender);
    letter.SetRecipients(input.recipients.trimmed());
    letter.SetPriority(Priority::Normal);
    letter.SetSubject(closing ? input.subject
                              : input.subject + u" (Part "_s + CorrectExt(i) + u'/' +
                                    QString::number(input.letterCount()) + u')');
    // The carried file is added before the letter text, so a volume letter's first attachment is
    // its volume; checkSizeLimit relies on that order.
    if (const QString carried = input.carriedFile(i); !carried.isEmpty())
        letter.AddFileAttachment(carried);
    letter.AddFileAttachment(letterTextPath(input.appDir));
    letter.SetMessageId(letterMessageId(seriesId, i));
    // Every later letter points at letter 1, which makes one thread per series.
    if (i > 1)
        letter.SetInReplyTo(letterMessageId(seriesId, 1));
    return letter;
}

void checkHeaderTexts(const SeriesInput &input) {
    // Read as the letters will read them.
    MailMessage letter;
    letter.SetSender(input.sender);
    letter.SetRecipients(input.recipients);
    letter.SetSubject(input.subject);
    checkHeaderTexts(letter);
}

void checkSizeLimit(const SeriesInput &input, std::optional<qint64> limit,
                    const QString &seriesId) {
    if (!limit || *limit <= 0)
        return;
    int firstTooBig = 0;
    qint64 firstTooBigSize = 0;
    qint64 volumeOverhead = 0; // a volume letter without its volume
    for (int i = 1; i <= input.letterCount(); ++i) {
        // Built with the real series id, so the Message-ID headers measured are the ones the
        // letters will carry.
        const MailMessage letter = buildLetter(input, i, seriesId);
        const qint64 size = mimeSize(letter, MimeOptions());
        // A smaller part size cannot shrink the closing letter, so it is refused at once, even if
        // a volume letter was also too big.
        if (i == input.letterCount() && size > *limit)
            throw AppError::refusal(
                u"The SMTP server accepts letters of at most %1 KB; the closing letter with unpack.exe needs %2 KB."_s
                    .arg(kilobytes(*limit), kilobytes(size)));
        if (i == input.letterCount())
            break;
        if (size > *limit && firstTooBig == 0) {
            firstTooBig = i;
            firstTooBigSize = size;
        }
        // The largest overhead over all volume letters: the letter's size minus the Base64 size of
        // its volume.
        volumeOverhead = std::max(
            volumeOverhead, size - base64Size(QFileInfo(letter.attachments().first()).size()));
    }
    if (firstTooBig == 0)
        return;
    // Worked: a limit of 1000000 and an overhead of 2000 leave 998000 bytes of Base64, which hold
    // 729306 file bytes; that is 712 KB, rounded down so the advice fits.
    const qint64 partKb = largestFitting(*limit - volumeOverhead) / 1024;
    throw AppError::refusal(
        u"The SMTP server accepts letters of at most %1 KB; letter %2 of this series needs %3 KB. "
        "Set the part size to %4 KB or less."_s.arg(kilobytes(*limit), QString::number(firstTooBig),
                                                    kilobytes(firstTooBigSize),
                                                    QString::number(partKb)));
}

QString outboxFileName(int i, int letterCount) {
    // Zero-padded to the widest number so that the closing letter sorts last.
    const int width = std::max(3, int(QString::number(letterCount).size()));
    return u"letter-%1.eml"_s.arg(i, width, 10, QChar(u'0'));
}

void writeOutbox(const SeriesInput &input) {
    // Checked before the outbox is touched, so a refused series leaves the earlier letters in
    // place.
    checkHeaderTexts(input);

    const QString outbox = outboxPath(input.appDir);
    if (!QDir().mkpath(outbox))
        throw AppError(u"Cannot create the folder %1"_s.arg(outbox));
    QDir folder(outbox);
    // Old letters are removed first, so a shorter series leaves no stale files behind.
    for (const QString &old : folder.entryList({u"*.eml"_s}, QDir::Files)) {
        if (!folder.remove(old))
            throw AppError(u"Cannot delete %1"_s.arg(outbox + old));
    }

    const QString seriesId = newSeriesId();
    MimeOptions options;
    options.draft = true;
    for (int i = 1; i <= input.letterCount(); ++i) {
        const QString path = outbox + outboxFileName(i, input.letterCount());
        // QSaveFile writes to a temporary file, so a letter appears under its name only once
        // commit succeeds; letters before a failing one stay written.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw AppError(u"Cannot write %1: %2"_s.arg(path, file.errorString()));
        try {
            writeMime(file, buildLetter(input, i, seriesId), options);
        } catch (const AppError &failure) {
            // Discards the partial file before rethrowing with the path added.
            file.cancelWriting();
            throw AppError(u"Cannot write %1: %2"_s.arg(path, failure.message()));
        }
        if (!file.commit())
            throw AppError(u"Cannot write %1: %2"_s.arg(path, file.errorString()));
    }
}
