#include "settings/Cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray toAnsi(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    QByteArray out;
    out.reserve(text.size());
    // Encode one code point at a time so a character outside the code page
    // becomes exactly one '?', whatever the encoder does on error.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView one = QStringView(text).mid(i, len);
        const ushort code = one.at(0).unicode();
        if (len == 1 && code < 0x80) {
            out.append(char(code));
        } else {
            QByteArray bytes = encoder.encode(one);
            if (encoder.hasError() || bytes.size() != 1) {
                encoder.resetState();
                out.append('?');
            } else {
                out.append(bytes);
            }
        }
        i += len;
    }
    return out;
}

QString fromAnsi(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1251");
    return decoder.decode(bytes);
}
