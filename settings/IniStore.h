#pragma once

#include <QString>
#include <QStringList>

// The settings file: sections of keys in 8-bit (Windows-1251) text.
// Every call is one complete access: open, act, close. Nothing is cached.
class IniStore {
  public:
    explicit IniStore(QString filePath);

    QString filePath() const { return m_path; }

    // Missing file, section or key gives defaultValue; "key=" gives "".
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    // Throws AppError("Unable to write to <path>") when the file cannot be written.
    void writeString(const QString &section, const QString &key, const QString &value);
    // A refused delete is not reported.
    void deleteKey(const QString &section, const QString &key);
    // Deletes prefix1 to prefix<clearedCount>, then writes values as prefix1,
    // prefix2, ...: the bytes those deletes and writes give one by one, in one
    // replace of the file. Throws as writeString does when there are values;
    // with none it is a run of deletes, whose refusal is not reported.
    void replaceNumberedList(const QString &section, const QString &prefix,
                             const QStringList &values, int clearedCount);
    // Values of prefix1, prefix2, ... up to the first missing key or value "error".
    QStringList readNumberedList(const QString &section, const QString &prefix) const;

  private:
    QString m_path;
};
