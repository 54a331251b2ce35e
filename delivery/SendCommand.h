#pragma once

#include "delivery/SeriesProduction.h"
#include "delivery/SeriesResume.h"
#include "delivery/SeriesSender.h"

#include <functional>
#include <optional>

class SmtpClient;

// A password the user gave for the relay's login.
struct LoginAnswer {
    QString password;
    bool remember = false;
};

// Produces a fresh series for the request; the send command's own steps run
// before packing and right after the archiver has ended.
using SeriesProducer =
    std::function<SeriesInput(const SeriesRequest &request, const ProductionHooks &steps)>;

// What the send command is asked to send.
struct SendOrder {
    QString relayText;
    SeriesRequest request;
    // The broken series to finish instead of producing a fresh one.
    std::optional<ResumePoint> resume;
};

// What the send command asks of the window that runs it.
struct SendCommandHooks {
    // Asks for the login's password; nothing when the user cancels.
    std::function<std::optional<LoginAnswer>(const QString &question,
                                             const QString &rememberUnavailable)>
        askPassword;
    SeriesProducer produce;
    // The series is about to be made or taken up again: time to show progress.
    std::function<void()> progressStarting;
    // Right after the archiver has ended.
    std::function<void()> afterArchiver;
    // The series to send is known; its letters follow.
    std::function<void(int letterCount)> seriesReady;
    SendHooks sending;
};

enum class SendEnd { Sent, Cancelled };

// The broken series a request may finish, as its resume point tells.
std::optional<ResumePoint> resumeOffer(const SeriesRequest &request);

// The send command: parses the relay once, asks for the login's password
// (from the keyring or the user), connects, then finishes the broken series
// or produces a fresh one and sends it, keeping the resume point letter by
// letter. Cancelled when the user gives no password: nothing is sent. Every
// failure throws AppError; no open connection is the refusal "SMTP server
// not aviable".
SendEnd runSendCommand(SmtpClient &client, const SendOrder &order, const SendCommandHooks &hooks);
