#pragma once

#include "delivery/LetterSeries.h"
#include "delivery/RelayAddress.h"

#include <functional>

class SmtpClient;

// What the send routine reports while the series goes out.
struct SendHooks {
    // Letter i is about to go out; fileSize is the size of its volume (for the
    // closing letter: of unpack.exe, or of message.txt when it goes without).
    std::function<void(int i, qint64 fileSize)> letterStarting;
    // The bytes of content written so far for the letter under way.
    std::function<void(qint64 bytes)> work;
    // The server accepted letter i.
    std::function<void(int i)> letterSent;
};

// Where sending starts: letter firstLetter of the series with the given id
// (a fresh id when empty).
struct SendStart {
    int firstLetter = 1;
    QString seriesId;
};

// Drops an earlier connection and connects to relay within the connect
// time-out of its form. A connect that fails throws AppError; no connection
// open afterwards is the refusal "SMTP server not aviable".
void connectRelay(SmtpClient &client, const RelayAddress &relay);

// Sends letters start.firstLetter to input.letterCount of the series over the
// connected client: the volume letters, then the closing letter. Checks the
// relay's SIZE limit first. Any failure throws AppError and ends the series.
void sendSeries(SmtpClient &client, const SeriesInput &input, const SendHooks &hooks,
                const SendStart &start = {});
