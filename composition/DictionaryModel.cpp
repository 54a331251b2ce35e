#include "composition/DictionaryModel.h"

#include "settings/IniStore.h"

using namespace Qt::StringLiterals;

namespace {

// A save clears this many numbered keys before it writes the entries.
constexpr int kClearedKeys = 101;
// What a missing key reads as; a stored "error" ends a dictionary as well.
const QString kEnd = u"error"_s;

} // namespace

DictionaryModel::DictionaryModel(QString iniPath, LetterField field)
    : m_iniPath(std::move(iniPath)), m_place(dictionaryOf(field)) {}

void DictionaryModel::load() {
    const IniStore store(m_iniPath);
    m_entryCount = 0;
    for (;;) {
        const QString value = store.readString(
            m_place.section, m_place.prefix + QString::number(m_entryCount + 1), kEnd);
        if (value == kEnd)
            break;
        setText(m_entryCount, value);
        ++m_entryCount;
    }
    growTo(rowCount());
}

void DictionaryModel::setText(int row, const QString &text) {
    growTo(row + 1);
    m_texts[row] = text;
}

void DictionaryModel::add() {
    ++m_entryCount;
    growTo(rowCount());
}

void DictionaryModel::removeLast() {
    m_entryCount = qMax(1, m_entryCount - 1);
    growTo(rowCount());
}

void DictionaryModel::save() const {
    // One replace of the file: a save cut short leaves the old dictionary whole.
    IniStore(m_iniPath).replaceNumberedList(m_place.section, m_place.prefix,
                                            m_texts.mid(0, m_entryCount), kClearedKeys);
}

QStringList DictionaryModel::stored() const {
    return IniStore(m_iniPath).readNumberedList(m_place.section, m_place.prefix);
}

void DictionaryModel::growTo(int rows) {
    while (m_texts.size() < rows)
        m_texts.append(QString());
}
