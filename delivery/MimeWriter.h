#pragma once

#include "delivery/MailMessage.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <functional>

struct MimeOptions {
    QDateTime date = QDateTime::currentDateTime();
    QString boundary;   // generated when empty
    bool draft = false; // adds "X-Unsent: 1" for a mail client's outbox
};

// The send dialog shows progress only at multiples of this many bytes.
inline constexpr qint64 kProgressStep = 2000;

// Writes the whole message (headers, text part, Base64 attachments in lines of
// 76) to out, streaming the attachments. onWork gets the bytes of content
// (everything after the header block) written so far, after each write and at
// every multiple of kProgressStep, each of which it gets exactly once.
// Throws AppError when a file cannot be read or out fails, and a refusal when
// a header text cannot be written (see checkHeaderTexts).
void writeMime(QIODevice &out, const MailMessage &message, const MimeOptions &options,
               const std::function<void(qint64)> &onWork = {});

// The exact size writeMime would write, without reading the attachments' contents.
qint64 mimeSize(const MailMessage &message, const MimeOptions &options);

// Throws the AppError refusal "Message refused: <why>." when a header text
// cannot be written: a CR or LF in one, a sender or recipient that is no plain
// address, or a control character in a name. Every check of a letter's header
// texts goes through here, so a fault reads the same wherever it is found.
void checkHeaderTexts(const MailMessage &message);
