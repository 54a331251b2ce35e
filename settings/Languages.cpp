#include "settings/Languages.h"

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
