#include "composition/InputCheck.h"

#include "composition/AddressCheck.h"
#include "settings/IniStore.h"

using namespace Qt::StringLiterals;

namespace {

QString textOf(const QList<FieldInput> &fields, LetterField which) {
    for (const FieldInput &input : fields) {
        if (input.field == which)
            return input.text;
    }
    return {};
}

QString addressResult(const QList<FieldInput> &fields, const InputMessages &messages) {
    if (!looksLikeAddress(textOf(fields, LetterField::From)))
        return messages.incorrectFrom;
    if (!looksLikeAddress(textOf(fields, LetterField::To)))
        return messages.incorrectTo;
    return u"ok"_s;
}

// A line break would carry the rest of the text onto lines of their own in
// the settings file, where "[system]" would open a section. The header check
// refuses such a text before anything is sent.
bool fitsOneLine(const QString &text) {
    return !text.contains(u'\r') && !text.contains(u'\n');
}

} // namespace

QString checkInput(IniStore store, const QList<FieldInput> &fields, const InputMessages &messages) {
    const QString result = addressResult(fields, messages);
    // Recorded whatever the result, so that a mistyped address is offered again.
    for (const FieldInput &input : fields) {
        if (input.known.contains(input.text, Qt::CaseSensitive) || !fitsOneLine(input.text))
            continue;
        const DictionaryPlace place = dictionaryOf(input.field);
        store.writeString(place.section, place.prefix + QString::number(input.known.size() + 1),
                          input.text);
    }
    return result;
}
