#pragma once

#include <QString>

class IniStore;
class SmtpRefused;

// The send command's messages and letter line in the user's language.
struct SendMessages {
    QString tryLater;
    QString tryLaterBeforeSending;
    QString refused;
    QString closingRefused;
    QString stepSession;
    QString stepSender;
    QString stepRecipient;
    QString stepLetter;
    // The closing letter's line when it goes without unpack.exe.
    QString noUnpacker;
};

// The texts of the language langCode from the settings file; a key its
// section lacks gives the built-in text of that language.
SendMessages readSendMessages(const IniStore &store, const QString &langCode);

// A server's refusal as the user reads it: temporary ("try again later",
// resuming from the first letter not delivered) or permanent (naming the
// step), with delivered of letterCount letters accepted.
QString refusalMessage(const SmtpRefused &refused, const SendMessages &texts, int delivered,
                       int letterCount);
// A temporary refusal before the series was known: nothing was sent.
QString refusalBeforeSending(const SmtpRefused &refused, const SendMessages &texts);
// The closing letter with unpack.exe refused after all volumes were delivered.
QString closingRefusedMessage(const SmtpRefused &refused, const SendMessages &texts, int volumes);
