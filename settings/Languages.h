#pragma once

#include <QString>
#include <QStringList>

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

// The settings section of a language code: "lang." + code.
QString langSection(const QString &code);

// The code after current in list order, wrapping from the last to the first;
// empty when current is not in the list (compared exactly).
QString nextLanguage(const QStringList &codes, const QString &current);
