#pragma once

#include "delivery/MailMessage.h"

#include <QString>
#include <QStringList>
#include <optional>

// What every letter of a series shares.
struct SeriesInput {
    QString appDir;
    QString workDir;
    QString sender;
    QString recipients;
    QString subject;
    QStringList bodyLines;
    // As packing made them, in series order.
    QStringList volumes;
    // The closing letter goes without unpack.exe (the server refused it), its
    // text ending with noUnpackerLine, which tells the recipient so.
    bool withoutUnpacker = false;
    QString noUnpackerLine;
    int letterCount() const { return int(volumes.size()) + 1; }
    // The file that letter i carries besides message.txt, if any.
    QString carriedFile(int i) const;
};

// Letter i (1-based, volumes first, then the closing letter at letterCount).
MailMessage buildLetter(const SeriesInput &input, int i, const QString &seriesId);
// A Message-ID for the series' letter i.
QString letterMessageId(const QString &seriesId, int i);
// A fresh random id for one series.
QString newSeriesId();
// Throws an AppError refusal, "Message refused: ...", naming the first sender,
// recipient or subject that cannot be sent (see checkHeaderTexts of a letter).
void checkHeaderTexts(const SeriesInput &input);

// Returns when every letter of the series fits the relay's SIZE limit (none,
// or 0: no limit); else throws an AppError refusal naming the limit and the
// largest part size in KB that fits.
void checkSizeLimit(const SeriesInput &input, std::optional<qint64> limit, const QString &seriesId);

// The outbox file name of letter i: "letter-001.eml" on, sorting in series order.
QString outboxFileName(int i, int letterCount);

// Writes every letter of the series as an unsent draft into appDir + "outbox/"
// (earlier .eml files removed first). Throws AppError when a file cannot be written.
void writeOutbox(const SeriesInput &input);
