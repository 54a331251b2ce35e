/*
 * Converts text between QString and Windows-1251 bytes. The reverse table for the upper half is
 * built once, on first use, by decoding each byte from 0x80 to 0xFF. toAnsi looks characters up in
 * that table, and fromAnsi decodes bytes directly.
 */
#include "settings/Cp1251.h"

#include <QHash>
#include <QStringDecoder>

namespace {

// Each character of the code page's upper half, with its byte.
const QHash<char16_t, char> &upperHalf() {
    // A static local initialised by a lambda is built once, on the first call, and its
    // initialisation is thread-safe.
    static const QHash<char16_t, char> table = [] {
        QHash<char16_t, char> bytesOf;
        QStringDecoder decoder("windows-1251");
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const QString one = decoder.decode(QByteArray(1, char(byte)));
            // Bytes the code page leaves undefined decode to the replacement character and stay
            // out of the table, so no character ever maps to them.
            if (one.size() == 1 && one.at(0) != QChar::ReplacementCharacter)
                bytesOf.insert(one.at(0).unicode(), char(byte));
        }
        return bytesOf;
    }();
    return table;
}

} // namespace

QByteArray toAnsi(const QString &text) {
    const QHash<char16_t, char> &table = upperHalf();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t code = text.at(i).unicode();
        // Below 0x80 the code page matches ASCII, so the byte equals the code.
        if (code < 0x80) {
            out.append(char(code));
        } else {
            // For a surrogate pair, the high half is never in the table, so it gives '?'.
            out.append(table.value(code, '?'));
            // A character beyond the 16-bit range is one character, so one '?'.
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
                text.at(i + 1).isLowSurrogate())
                ++i;
        }
    }
    return out;
}

QString fromAnsi(const QByteArray &bytes) {
    QStringDecoder decoder("windows-1251");
    return decoder.decode(bytes);
}
