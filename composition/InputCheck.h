#pragma once

#include "composition/Dictionaries.h"

#include <QList>
#include <QStringList>
#include <functional>

class IniStore;

// One letter field as the user left it: its text and the entries its list offers.
struct FieldInput {
    LetterField field;
    QString text;
    QStringList known;
};

// The messages of the current language for a refused sender or recipient.
struct InputMessages {
    QString incorrectTo;
    QString incorrectFrom;
};

// Called with each text written into its field's dictionary.
using EntryRecorded = std::function<void(LetterField field, const QString &text)>;

// Tests sender and recipient, then records each field text that its
// dictionary lacks, unless it holds a line break, and tells recorded so that
// the field's list grows with its dictionary. A refused address throws an
// AppError refusal with the language's message, once the texts are recorded;
// a refused settings write throws AppError.
void checkInput(IniStore store, const QList<FieldInput> &fields, const InputMessages &messages,
                const EntryRecorded &recorded = {});
