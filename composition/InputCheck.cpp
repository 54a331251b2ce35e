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

} // namespace

QString checkInput(IniStore store, const QList<FieldInput> &fields, const InputMessages &messages) {
    for (const FieldInput &input : fields) {
        if (input.known.contains(input.text, Qt::CaseSensitive))
            continue;
        const DictionaryPlace place = dictionaryOf(input.field);
        store.writeString(place.section, place.prefix + QString::number(input.known.size() + 1),
                          input.text);
    }
    if (!LooksLikeAddress(textOf(fields, LetterField::From)))
        return messages.incorrectFrom;
    if (!LooksLikeAddress(textOf(fields, LetterField::To)))
        return messages.incorrectTo;
    return u"ok"_s;
}
