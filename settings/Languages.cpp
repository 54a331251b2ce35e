#include "settings/Languages.h"

#include "settings/IniStore.h"

using namespace Qt::StringLiterals;

QString langSection(const QString &code) {
    return u"lang."_s + code;
}

QString nextLanguage(const QStringList &codes, const QString &current) {
    const qsizetype at = codes.indexOf(current);
    if (at < 0)
        return {};
    return codes.at((at + 1) % codes.size());
}

QString readSendLangText(const IniStore &store, const QString &code, const SendLangText &text) {
    // No value read from the file holds a line break, so this one marks an absent key.
    const QString absent = u"\n"_s;
    const QString value = store.readString(langSection(code), QLatin1String(text.key), absent);
    if (value != absent)
        return value;
    const bool russian = code.compare(u"RU"_s, Qt::CaseInsensitive) == 0;
    return QString::fromUtf16(russian ? text.russian : text.english);
}
