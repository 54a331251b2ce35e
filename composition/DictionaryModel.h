#pragma once

#include "composition/Dictionaries.h"

#include <QStringList>

// One dictionary as its editor holds it: the entries that a save writes back,
// shown as at least one row. A row taken away keeps its last text and shows
// it again when it comes back.
class DictionaryModel {
  public:
    DictionaryModel(QString iniPath, LetterField field);

    // Reads the dictionary up to the first missing number or stored "error".
    void load();
    // Rows 0 to entryCount() - 1 are the dictionary as a save writes it.
    int entryCount() const { return m_entryCount; }
    // The rows on show: the entries, and never fewer than one.
    int rowCount() const { return qMax(1, m_entryCount); }
    QString text(int row) const { return m_texts.value(row); }
    void setText(int row, const QString &text);

    void add();
    // Drops the last entry, but always leaves one.
    void removeLast();
    // Replaces the dictionary in the settings file by the entries; throws AppError.
    void save() const;
    // The dictionary as the settings file now holds it, for the field's list.
    QStringList stored() const;

  private:
    void growTo(int rows);

    QString m_iniPath;
    DictionaryPlace m_place;
    QStringList m_texts;
    int m_entryCount = 0;
};
