#pragma once

#include <QString>
#include <QStringList>

class IniStore;

// One interface text: its key in a language section and the text an absent key gives.
struct LangKey {
    const char *key;
    const char *absentValue;
};

// The 25 keys that LoadLang reads, in reading order.
inline constexpr LangKey kLangKeys[] = {
    {"lbTO.caption", ""},
    {"lbSubj.caption", ""},
    {"lbFrom.caption", ""},
    {"lbText.caption", ""},
    {"lbFiles.caption", ""},
    {"pnText.caption", ""},
    {"pnFiles.caption", ""},
    {"sbFiles.hint", ""},
    {"sbFiles.caption", ""},
    {"lbSize.caption", "error"},
    {"lbkb.caption", "error"},
    {"lbAttachedFiles.hint", ""},
    {"sbClose.hint", ""},
    {"sbMax.hint", ""},
    {"sbHelp.hint", ""},
    {"sbInfo.hint", ""},
    {"sbMini.hint", ""},
    {"sbDicFrom.hint", ""},
    {"sbDicTo.hint", ""},
    {"sbDicSubj.hint", ""},
    {"ErrMsg_IncorrectEmailTO", ""},
    {"ErrMsg_IncorrectEmailFrom", ""},
    {"Msg_JobDone", ""},
    {"MsgLet_FileList", ""},
    {"MsgLet_FinalMsg", ""},
};

// A message text of the send command: its key and the built-in text of each
// language, which the default settings file carries and which a language
// section without the key still gives. %1, %2 ... stand for the details.
struct SendLangText {
    const char *key;
    const char16_t *english;
    const char16_t *russian;
};

inline constexpr SendLangText kSendLangTexts[] = {
    {"Msg_SmtpTryLater",
     u"The SMTP server asked to try again later. Its reply: %1. Letters delivered: %2 of %3. "
     u"The next \"Send by Lorvane\" resumes from letter %4.",
     u"Почтовый сервер попросил повторить попытку позже. Его ответ: %1. Доставлено писем: %2 "
     u"из %3. Следующая команда \"Send by Lorvane\" продолжит с письма %4."},
    {"Msg_SmtpTryLaterBeforeSending",
     u"The SMTP server asked to try again later. Its reply: %1. No letter was sent.",
     u"Почтовый сервер попросил повторить попытку позже. Его ответ: %1. Ни одно письмо не "
     u"отправлено."},
    {"Msg_SmtpRefused", u"The SMTP server refused %1. Its reply: %2. Letters delivered: %3 of %4.",
     u"Почтовый сервер отклонил %1. Его ответ: %2. Доставлено писем: %3 из %4."},
    {"Msg_SmtpStepSession", u"the session", u"сеанс связи"},
    {"Msg_SmtpStepSender", u"the sender's address", u"адрес отправителя"},
    {"Msg_SmtpStepRecipient", u"the recipient's address", u"адрес получателя"},
    {"Msg_SmtpStepLetter", u"the letter", u"письмо"},
    {"Msg_SmtpClosingRefused",
     u"All %1 volume letters were delivered, but the SMTP server refused the closing letter, "
     u"which carries unpack.exe. Its reply: %2. The recipient can open a.7z.001 with any 7-Zip "
     u"program. The next \"Send by Lorvane\" offers to send the closing letter without "
     u"unpack.exe.",
     u"Все письма с томами (%1) доставлены, но почтовый сервер отклонил последнее письмо с "
     u"программой unpack.exe. Его ответ: %2. Получатель может открыть a.7z.001 любой программой "
     u"7-Zip. Следующая команда \"Send by Lorvane\" предложит послать последнее письмо без "
     u"unpack.exe."},
    {"MsgLet_NoUnpacker",
     u"The unpacking program unpack.exe was held back by the mail server; any 7-Zip program "
     u"opens a.7z.001.",
     u"Программу распаковки unpack.exe задержал почтовый сервер; файл a.7z.001 откроет любая "
     u"программа 7-Zip."},
};

// The text of key in the language section of code. A section without the key
// gives the built-in text: Russian for "RU", English for any other code.
QString readSendLangText(const IniStore &store, const QString &code, const SendLangText &text);

// The settings section of a language code: "lang." + code.
QString langSection(const QString &code);

// The code after current in list order, wrapping from the last to the first;
// empty when current is not in the list (compared exactly).
QString nextLanguage(const QStringList &codes, const QString &current);
