/*
 * Maps each letter field to the settings section and key prefix of its dictionary. To and From
 * share the prefix but not the section.
 */
#include "composition/Dictionaries.h"

using namespace Qt::StringLiterals;

DictionaryPlace dictionaryOf(LetterField field) {
    switch (field) {
    case LetterField::To:
        return {u"adress"_s, u"adr"_s};
    case LetterField::Subject:
        return {u"subj"_s, u"subj"_s};
    case LetterField::From:
        return {u"from"_s, u"adr"_s};
    }
    Q_UNREACHABLE();
}
