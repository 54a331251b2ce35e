#pragma once

#include <QString>

// The three letter fields, each backed by a dictionary of the settings file.
enum class LetterField { To, Subject, From };

inline constexpr LetterField kLetterFields[] = {LetterField::To, LetterField::Subject,
                                                LetterField::From};

// Where a dictionary lives: its section and the prefix of its numbered keys.
struct DictionaryPlace {
    QString section;
    QString prefix;
};

DictionaryPlace dictionaryOf(LetterField field);
