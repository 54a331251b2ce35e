#include "composition/InputCheck.h"

#include "composition/AddressCheck.h"
#include "settings/AppError.h"
#include "settings/IniStore.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

QString textOf(const QList<FieldInput> &fields, LetterField which) {
    for (const FieldInput &input : fields) {
        if (input.field == which)
            return input.text;
    }
    return {};
}

// The message for the first address that fails.
std::optional<QString> addressFault(const QList<FieldInput> &fields,
                                    const InputMessages &messages) {
    if (!looksLikeAddress(textOf(fields, LetterField::From)))
        return messages.incorrectFrom;
    if (!looksLikeAddress(textOf(fields, LetterField::To)))
        return messages.incorrectTo;
    return std::nullopt;
}

// A line break would carry the rest of the text onto lines of their own in
// the settings file, where "[system]" would open a section. The header check
// refuses such a text before anything is sent.
bool fitsOneLine(const QString &text) {
    return !text.contains(u'\r') && !text.contains(u'\n');
}

} // namespace

void checkInput(IniStore store, const QList<FieldInput> &fields, const InputMessages &messages,
                const EntryRecorded &recorded) {
    const std::optional<QString> fault = addressFault(fields, messages);
    // Recorded whatever the result, so that a mistyped address is offered again.
    for (const FieldInput &input : fields) {
        if (input.known.contains(input.text, Qt::CaseSensitive) || !fitsOneLine(input.text))
            continue;
        const DictionaryPlace place = dictionaryOf(input.field);
        store.writeString(place.section, place.prefix + QString::number(input.known.size() + 1),
                          input.text);
        if (recorded)
            recorded(input.field, input.text);
    }
    if (fault)
        throw AppError::refusal(*fault);
}
