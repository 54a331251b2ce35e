#include "settings/IniStore.h"

#include "platform/FileReplace.h"
#include "settings/AppError.h"
#include "settings/Cp1251.h"

#include <QFile>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A value longer than this is cut when read.
constexpr qsizetype kMaxValueLength = 2047;
const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// One line of the file as it lies on disk: [begin, end) holds the line with its
// line end; [begin, textEnd) is the part that means something (up to a NUL byte).
struct Line {
    qsizetype begin = 0;
    qsizetype textEnd = 0;
    qsizetype end = 0;
    bool hasLineEnd = false;
};

// CR LF, LF alone and CR alone each end a line.
QList<Line> splitLines(const QByteArray &bytes) {
    QList<Line> lines;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        Line line;
        line.begin = pos;
        line.textEnd = -1;
        while (pos < bytes.size() && bytes[pos] != '\r' && bytes[pos] != '\n') {
            if (bytes[pos] == '\0' && line.textEnd < 0)
                line.textEnd = pos;
            ++pos;
        }
        if (line.textEnd < 0)
            line.textEnd = pos;
        if (pos < bytes.size()) {
            line.hasLineEnd = true;
            pos += bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n' ? 2 : 1;
        }
        line.end = pos;
        lines.append(line);
    }
    return lines;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView trimBlanks(QByteArrayView text) {
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// One pair of matching quotes around a value is dropped, one level only.
QByteArrayView withoutQuotePair(QByteArrayView value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == '"' || value.front() == '\''))
        return value.sliced(1, value.size() - 2);
    return value;
}

// "[name]" opens a section; text after the first ']' is ignored, and a line
// without ']' still opens a section named up to its end.
std::optional<QByteArrayView> sectionName(QByteArrayView text) {
    text = trimBlanks(text);
    if (!text.startsWith('['))
        return std::nullopt;
    text = text.sliced(1);
    const qsizetype close = text.indexOf(']');
    return trimBlanks(close < 0 ? text : text.first(close));
}

struct KeyLine {
    QByteArrayView key;
    QByteArrayView value;
};

// A key line splits at its first '='; comments and lines without '=' hold no key.
std::optional<KeyLine> keyLine(QByteArrayView text) {
    const QByteArrayView content = trimBlanks(text);
    if (content.startsWith(';') || content.startsWith('['))
        return std::nullopt;
    const qsizetype equals = content.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    return KeyLine{trimBlanks(content.first(equals)), trimBlanks(content.sliced(equals + 1))};
}

// The caller's name as the file would hold it.
QByteArray nameBytes(const QString &name) {
    return trimBlanks(toAnsi(name)).toByteArray();
}

// Names match regardless of letter case; in Windows-1251 equal names have equal
// byte lengths, which spares decoding most lines.
bool sameName(QByteArrayView inFile, const QByteArray &wanted) {
    if (inFile.size() != wanted.size())
        return false;
    return fromAnsi(inFile.toByteArray()).compare(fromAnsi(wanted), Qt::CaseInsensitive) == 0;
}

QByteArrayView lineText(const QByteArray &bytes, const Line &line) {
    return QByteArrayView(bytes).sliced(line.begin, line.textEnd - line.begin);
}

// Where a key stands in the file. Only the section's first occurrence counts,
// and in it the first matching key.
struct Location {
    qsizetype sectionLine = -1;
    qsizetype lastKeyLine = -1;
    qsizetype keyLine = -1;
};

Location locate(const QByteArray &bytes, const QList<Line> &lines, const QByteArray &section,
                const QByteArray &key) {
    Location found;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArrayView text = lineText(bytes, lines[i]);
        if (const auto name = sectionName(text)) {
            if (found.sectionLine >= 0)
                break;
            if (sameName(*name, section))
                found.sectionLine = i;
            continue;
        }
        if (found.sectionLine < 0)
            continue;
        if (const auto entry = keyLine(text)) {
            found.lastKeyLine = i;
            if (found.keyLine < 0 && sameName(entry->key, key))
                found.keyLine = i;
        }
    }
    return found;
}

std::optional<QByteArray> readWholeFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// Replaces the whole file only where the system lets the program write it:
// a failure leaves the old file whole, with its rights.
bool replaceFile(const QString &path, const QByteArray &bytes) {
    return mayWriteFile(path) && replaceFileKeepingRights(path, bytes);
}

QByteArray withKeyWritten(QByteArray bytes, const QByteArray &section, const QByteArray &key,
                          const QByteArray &value) {
    const QList<Line> lines = splitLines(bytes);
    const Location at = locate(bytes, lines, section, key);
    if (at.keyLine >= 0) {
        const Line &line = lines[at.keyLine];
        const QByteArray keyInFile = keyLine(lineText(bytes, line))->key.toByteArray();
        return bytes.replace(line.begin, line.end - line.begin,
                             QByteArray(keyInFile + '=' + value + kCrLf));
    }
    if (at.sectionLine >= 0) {
        const Line &after = lines[at.lastKeyLine >= 0 ? at.lastKeyLine : at.sectionLine];
        const QByteArray lineEnd = after.hasLineEnd ? QByteArray() : kCrLf;
        return bytes.insert(after.end, QByteArray(lineEnd + key + '=' + value + kCrLf));
    }
    if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
        bytes.append(kCrLf);
    return bytes.append(QByteArray('[' + section + ']' + kCrLf + key + '=' + value + kCrLf));
}

// A missing key leaves the bytes as they are.
QByteArray withKeyDeleted(QByteArray bytes, const QByteArray &section, const QByteArray &key) {
    const QList<Line> lines = splitLines(bytes);
    const Location at = locate(bytes, lines, section, key);
    if (at.keyLine < 0)
        return bytes;
    const Line &line = lines[at.keyLine];
    return bytes.remove(line.begin, line.end - line.begin);
}

AppError unableToWrite(const QString &path) {
    return AppError(u"Unable to write to %1"_s.arg(path));
}

// The file's bytes for a write: none for a missing file; an existing file
// that cannot be read must not be replaced by the few keys written.
QByteArray bytesToEdit(const QString &path) {
    if (!QFile::exists(path))
        return {};
    const std::optional<QByteArray> existing = readWholeFile(path);
    if (!existing)
        throw unableToWrite(path);
    return *existing;
}

} // namespace

IniStore::IniStore(QString filePath) : m_path(std::move(filePath)) {}

QString IniStore::readString(const QString &section, const QString &key,
                             const QString &defaultValue) const {
    const std::optional<QByteArray> bytes = readWholeFile(m_path);
    if (!bytes)
        return defaultValue;
    const QList<Line> lines = splitLines(*bytes);
    const Location at = locate(*bytes, lines, nameBytes(section), nameBytes(key));
    if (at.keyLine < 0)
        return defaultValue;
    const QByteArrayView value =
        withoutQuotePair(keyLine(lineText(*bytes, lines[at.keyLine]))->value);
    return fromAnsi(value.first(qMin(value.size(), kMaxValueLength)).toByteArray());
}

void IniStore::writeString(const QString &section, const QString &key, const QString &value) {
    const QByteArray updated =
        withKeyWritten(bytesToEdit(m_path), nameBytes(section), nameBytes(key), toAnsi(value));
    if (!replaceFile(m_path, updated))
        throw unableToWrite(m_path);
}

void IniStore::deleteKey(const QString &section, const QString &key) {
    const std::optional<QByteArray> bytes = readWholeFile(m_path);
    if (!bytes)
        return;
    const QByteArray updated = withKeyDeleted(*bytes, nameBytes(section), nameBytes(key));
    if (updated != *bytes)
        replaceFile(m_path, updated);
}

void IniStore::replaceNumberedList(const QString &section, const QString &prefix,
                                   const QStringList &values, int clearedCount) {
    // With nothing to write this is a run of deletes, whose refusal is not reported.
    const bool reported = !values.isEmpty();
    const std::optional<QByteArray> before = reported ? bytesToEdit(m_path) : readWholeFile(m_path);
    if (!before)
        return;
    // Edited in memory, key by key, exactly as the file would be on disk.
    const QByteArray sectionName = nameBytes(section);
    QByteArray bytes = *before;
    for (int number = 1; number <= clearedCount; ++number)
        bytes = withKeyDeleted(bytes, sectionName, nameBytes(prefix + QString::number(number)));
    for (qsizetype i = 0; i < values.size(); ++i)
        bytes = withKeyWritten(bytes, sectionName, nameBytes(prefix + QString::number(i + 1)),
                               toAnsi(values.at(i)));
    if (!reported && bytes == *before)
        return;
    if (!replaceFile(m_path, bytes) && reported)
        throw unableToWrite(m_path);
}

QStringList IniStore::readNumberedList(const QString &section, const QString &prefix) const {
    const QString endMark = u"error"_s;
    QStringList values;
    for (int number = 1;; ++number) {
        const QString value = readString(section, prefix + QString::number(number), endMark);
        if (value == endMark)
            return values;
        values.append(value);
    }
}
