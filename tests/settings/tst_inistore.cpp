/*
 * Pins down IniStore's byte-level behaviour by writing raw bytes into a fresh TestAppDir with
 * writeFile, calling one IniStore method on that path, and comparing either the returned value or
 * the exact bytes from fileBytes. The read rows fix the parsing rules: case-blind names, trimming,
 * one level of quotes, a 2047-character value cut, comments, the three line-end styles and NUL
 * bytes. The write and delete rows fix the edit rules: a line is replaced in place, a key is
 * inserted after the section's last key line, and a missing section is appended. The last cases
 * show that a refused write reports "Unable to write to <path>" and leaves the file as it was, and
 * that every call reads the file anew.
 */
#include "SystemTraits.h"
#include "TestAppDir.h"
#include "TestSupport.h"
#include "settings/AppError.h"
#include "settings/IniStore.h"

#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Default passed to every readString call, so getting it back means the key was not found; this
// keeps "not found" apart from a found but empty value, as the "empty value" and "missing key"
// rows show.
const QString kDefault = u"<default>"_s;

// A single line of 1,048,576 'x' bytes, used to show that no line length stops the scan and that
// even a value this long is cut to 2047 characters.
QByteArray longLine() {
    return QByteArray(1024 * 1024, 'x');
}

} // namespace

// Each *_data slot fills the table of rows that the slot of the same name without the suffix reads
// with QFETCH; every row runs against its own TestAppDir.
class TestIniStore : public QObject {
    Q_OBJECT

  private slots:
    void readString_data();
    void readString();
    void readMissingFile();
    void writeString_data();
    void writeString();
    void writeCreatesMissingFile();
    void deleteKey_data();
    void deleteKey();
    void readNumberedList_data();
    void readNumberedList();
    void appendedEntryExtendsList();
    void everyCallSeesTheFileOnDisk();
    void refusedWriteKeepsFile_data();
    void refusedWriteKeepsFile();
    void writeKeepsPermissions();
    void badInputSurvivesWrite_data();
    void badInputSurvivesWrite();
};

void TestIniStore::readString_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // At 3000 characters this value is longer than the 2047 that readString returns, so only its
    // first 2047 come back.
    const QByteArray longValue = "[s]\r\nk="_ba + QByteArray(3000, 'v');
    // Exactly 2047 characters, to show the cut starts past the limit: a value of the limit's own
    // length comes back whole.
    const QByteArray exactValue = "[s]\r\nk="_ba + QByteArray(2047, 'v');

    // clang-format off
    QTest::newRow("names ignore case") << "[Lang.en]\r\nLbTo.Caption=To\r\n"_ba << u"lang.EN"_s << u"lbTO.caption"_s << u"To"_s;
    // The section name is non-ASCII in the file and is asked for in Cyrillic capitals, so names
    // must compare without case after decoding, not only for ASCII letters.
    QTest::newRow("cyrillic names ignore case") << "[\xD2\xE5\xEC\xE0]\r\nk=v\r\n"_ba << u"ТЕМА"_s << u"k"_s << u"v"_s;
    // Spaces and tabs are trimmed before the '[', inside the brackets and after the ']'.
    QTest::newRow("blanks around section") << " \t[ s \t] \t\r\nk=v\r\n"_ba << u"s"_s << u"k"_s << u"v"_s;
    QTest::newRow("blanks around key and value") << "[s]\r\n \tk \t= \tv w \t \r\n"_ba << u"s"_s << u"k"_s << u"v w"_s;
    QTest::newRow("padded default line") << "[lang]\r\ndefault=EN                          \r\n"_ba << u"lang"_s << u"default"_s << u"EN"_s;
    // One matching pair of quotes around the whole trimmed value is dropped, whether double or
    // single.
    QTest::newRow("double quotes dropped") << "[s]\r\nk=\"a b\"\r\n"_ba << u"s"_s << u"k"_s << u"a b"_s;
    QTest::newRow("single quotes dropped") << "[s]\r\nk='a b'\r\n"_ba << u"s"_s << u"k"_s << u"a b"_s;
    // Only the first and last characters decide: they are a pair, so they go and the inner quotes
    // stay.
    QTest::newRow("quotes inside pair kept") << "[s]\r\nk=\"a\" or \"b\"\r\n"_ba << u"s"_s << u"k"_s << u"a\" or \"b"_s;
    QTest::newRow("one quote level only") << "[s]\r\nk=\"'a'\"\r\n"_ba << u"s"_s << u"k"_s << u"'a'"_s;
    // Trimming comes first, then the quotes are dropped, and the spaces inside the quotes are
    // kept.
    QTest::newRow("quotes after trimming") << "[s]\r\nk= \" a \" \r\n"_ba << u"s"_s << u"k"_s << u" a "_s;
    QTest::newRow("unlike quotes kept") << "[s]\r\nk=\"a'\r\n"_ba << u"s"_s << u"k"_s << u"\"a'"_s;
    // A single quote cannot be both ends of a pair, so it is returned as the value.
    QTest::newRow("lone quote kept") << "[s]\r\nk=\"\r\n"_ba << u"s"_s << u"k"_s << u"\""_s;
    // Dropping the pair leaves an empty string, which is returned instead of the default.
    QTest::newRow("quote pair alone") << "[s]\r\nk=\"\"\r\n"_ba << u"s"_s << u"k"_s << QString();
    QTest::newRow("empty value") << "[s]\r\nk=\r\n"_ba << u"s"_s << u"k"_s << QString();
    QTest::newRow("blank value") << "[s]\r\nk=  \t\r\n"_ba << u"s"_s << u"k"_s << QString();
    QTest::newRow("missing key") << "[s]\r\nother=v\r\n"_ba << u"s"_s << u"k"_s << kDefault;
    QTest::newRow("missing section") << "[t]\r\nk=v\r\n"_ba << u"s"_s << u"k"_s << kDefault;
    QTest::newRow("value cut to 2047") << longValue << u"s"_s << u"k"_s << QString(2047, u'v');
    QTest::newRow("value of 2047 whole") << exactValue << u"s"_s << u"k"_s << QString(2047, u'v');
    QTest::newRow("cyrillic value") << "[s]\r\nk=\xCA\xEE\xEC\xF3\r\n"_ba << u"s"_s << u"k"_s << u"Кому"_s;
    // The line splits at its first '=' only, so later '=' signs stay in the value.
    QTest::newRow("first equals splits") << "[s]\r\nk=a=b\r\n"_ba << u"s"_s << u"k"_s << u"a=b"_s;
    // A ';' is a comment only as the first non-blank character of a line; inside a value it is
    // kept.
    QTest::newRow("comment line") << "[s]\r\n;k=v\r\n"_ba << u"s"_s << u"k"_s << kDefault;
    QTest::newRow("indented comment line") << "[s]\r\n \t;k=v\r\n"_ba << u"s"_s << u"k"_s << kDefault;
    QTest::newRow("semicolon inside value") << "[s]\r\nk=a;b\r\n"_ba << u"s"_s << u"k"_s << u"a;b"_s;
    // '#' has no comment meaning, so "#k" is an ordinary key name.
    QTest::newRow("hash starts a key") << "[s]\r\n#k=v\r\n"_ba << u"s"_s << u"#k"_s << u"v"_s;
    // A line without '=' is skipped, not read as a key with an empty value.
    QTest::newRow("line without equals") << "[s]\r\nk\r\n"_ba << u"s"_s << u"k"_s << kDefault;
    // Keys above the first section header belong to no section.
    QTest::newRow("key before any section") << "k=v\r\n[s]\r\n"_ba << u"s"_s << u"k"_s << kDefault;
    // Key names ignore case, and the first of two matching lines wins.
    QTest::newRow("first duplicate key wins") << "[s]\r\nk=1\r\nK=2\r\n"_ba << u"s"_s << u"k"_s << u"1"_s;
    // Only the first section named s is searched; a later [S] that holds the key is never reached.
    QTest::newRow("only first section searched") << "[s]\r\na=1\r\n[t]\r\n[S]\r\nk=2\r\n"_ba << u"s"_s << u"k"_s << kDefault;
    // Text after ']' is ignored, but it also means no key can share a line with its header.
    QTest::newRow("text after bracket ignored") << "[s] junk\r\nk=v\r\n"_ba << u"s"_s << u"k"_s << u"v"_s;
    QTest::newRow("no key after bracket") << "[s]k=v\r\n"_ba << u"s"_s << u"k"_s << kDefault;
    // A missing ']' still names the section, trimmed to "s".
    QTest::newRow("section without bracket") << "[s \r\nk=v\r\n"_ba << u"s"_s << u"k"_s << u"v"_s;
    // LF and CR alone each end a line; the [t] section in front shows that k in [s] is not read
    // from the wrong section.
    QTest::newRow("LF line ends") << "[t]\nk=1\n[s]\nk=v\n"_ba << u"s"_s << u"k"_s << u"v"_s;
    QTest::newRow("CR line ends") << "[t]\rk=1\r[s]\rk=v\r"_ba << u"s"_s << u"k"_s << u"v"_s;
    QTest::newRow("no final line end") << "[s]\r\nk=v"_ba << u"s"_s << u"k"_s << u"v"_s;
    // The three BOM bytes are not stripped, so the first line does not start with '[' and [s] is
    // never seen.
    QTest::newRow("BOM hides first section") << "\xEF\xBB\xBF[s]\r\nk=v\r\n"_ba << u"s"_s << u"k"_s << kDefault;
    // A NUL ends the value but not the line: the rest up to CR LF is skipped, and the next row
    // shows j is still read.
    QTest::newRow("NUL ends the value") << "[s]\r\nk=v\0w\r\nj=x\r\n"_ba << u"s"_s << u"k"_s << u"v"_s;
    QTest::newRow("NUL leaves next line") << "[s]\r\nk=v\0w\r\nj=x\r\n"_ba << u"s"_s << u"j"_s << u"x"_s;
    // A NUL at the start of the line leaves no key name before the '=', so k is not found.
    QTest::newRow("NUL hides a key") << "[s]\r\n\0k=v\r\n"_ba << u"s"_s << u"k"_s << kDefault;
    QTest::newRow("after a 1 MB line") << "[s]\r\n"_ba + longLine() + "\r\nk=v\r\n"_ba << u"s"_s << u"k"_s << u"v"_s;
    QTest::newRow("1 MB value cut") << "[s]\r\nk="_ba + longLine() + "\r\n"_ba << u"s"_s << u"k"_s << QString(2047, u'x');
    // clang-format on
}

// A new IniStore reads the row's bytes straight from disk and returns the found value or kDefault.
void TestIniStore::readString() {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const TestAppDir dir;
    QVERIFY(writeFile(dir.file(u"lorvane.ini"_s), file));
    QCOMPARE(IniStore(dir.file(u"lorvane.ini"_s)).readString(section, key, kDefault), expected);
}

// A missing file gives the default and an empty list, and reading must not create the file.
void TestIniStore::readMissingFile() {
    const TestAppDir dir;
    const IniStore store(dir.file(u"lorvane.ini"_s));
    QCOMPARE(store.readString(u"s"_s, u"k"_s, kDefault), kDefault);
    QVERIFY(store.readNumberedList(u"s"_s, u"k"_s).isEmpty());
    QVERIFY(!QFile::exists(store.filePath()));
}

void TestIniStore::writeString_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // clang-format off
    QTest::newRow("replace keeps every other byte")
        << "; note\n[S]  \r\n  Key = old  \r\nodd line\r\n\r\n[t]\rx=1"_ba << u"s"_s << u"key"_s << u"new"_s
        << "; note\n[S]  \r\nKey=new\r\nodd line\r\n\r\n[t]\rx=1"_ba;
    // As in the row above, a replaced line becomes key=value with the key spelt as in the file and
    // a CR LF end, while every other byte stays the same; here the old line had no end, so one is
    // added.
    QTest::newRow("replace last line without line end")
        << "[s]\r\nk=old"_ba << u"s"_s << u"k"_s << u"new"_s << "[s]\r\nk=new\r\n"_ba;
    // Only the first matching line is replaced, matching the rule readString follows.
    QTest::newRow("replace first duplicate only")
        << "[s]\r\nk=1\r\nk=2\r\n"_ba << u"s"_s << u"k"_s << u"3"_s << "[s]\r\nk=3\r\nk=2\r\n"_ba;
    // A new key goes right after the section's last key line, ahead of blank lines and a comment
    // that only looks like the key.
    QTest::newRow("insert after last key line")
        << "[s]\r\na=1\r\nb=2\r\n\r\n; c=0\r\n[t]\r\n"_ba << u"s"_s << u"c"_s << u"3"_s
        << "[s]\r\na=1\r\nb=2\r\nc=3\r\n\r\n; c=0\r\n[t]\r\n"_ba;
    // With no key lines, the new key goes straight after the header line.
    QTest::newRow("insert into section without keys")
        << "[s]\r\n\r\n[t]\r\n"_ba << u"s"_s << u"k"_s << u"v"_s << "[s]\r\nk=v\r\n\r\n[t]\r\n"_ba;
    // A last line without an end first gets CR LF, so the new key starts a line of its own.
    QTest::newRow("insert after key without line end")
        << "[s]\r\na=1"_ba << u"s"_s << u"k"_s << u"v"_s << "[s]\r\na=1\r\nk=v\r\n"_ba;
    QTest::newRow("insert after section without line end")
        << "[s]"_ba << u"s"_s << u"k"_s << u"v"_s << "[s]\r\nk=v\r\n"_ba;
    // "S" matches the first [s] case-blind; the key is inserted there even though a later [s]
    // already holds k.
    QTest::newRow("insert into first occurrence")
        << "[s]\r\na=1\r\n[t]\r\n[s]\r\nk=2\r\n"_ba << u"S"_s << u"k"_s << u"v"_s
        << "[s]\r\na=1\r\nk=v\r\n[t]\r\n[s]\r\nk=2\r\n"_ba;
    // An unknown section is appended at the end of the file, followed by its key, each line ending
    // in CR LF.
    QTest::newRow("append section")
        << "[s]\r\na=1\r\n"_ba << u"t"_s << u"k"_s << u"v"_s << "[s]\r\na=1\r\n[t]\r\nk=v\r\n"_ba;
    QTest::newRow("append section after missing line end")
        << "[s]\r\na=1"_ba << u"t"_s << u"k"_s << u"v"_s << "[s]\r\na=1\r\n[t]\r\nk=v\r\n"_ba;
    // A file that ends in a bare CR counts as ended, so nothing is added before "[t]"; new lines
    // still use CR LF.
    QTest::newRow("append section after CR line end")
        << "[s]\ra=1\r"_ba << u"t"_s << u"k"_s << u"v"_s << "[s]\ra=1\r[t]\r\nk=v\r\n"_ba;
    QTest::newRow("append section to empty file")
        << QByteArray() << u"t"_s << u"k"_s << u"v"_s << "[t]\r\nk=v\r\n"_ba;
    // Section and key names are trimmed, but the value is written as given, spaces included
    // (readString would trim them on the way back).
    QTest::newRow("names trimmed, value as given")
        << QByteArray() << u" t\t"_s << u" k "_s << u" v "_s << "[t]\r\nk= v \r\n"_ba;
    // The value is written in the same coding that the "cyrillic value" read row decodes.
    QTest::newRow("value in Windows-1251")
        << "[s]\r\n"_ba << u"s"_s << u"k"_s << u"Кому"_s << "[s]\r\nk=\xCA\xEE\xEC\xF3\r\n"_ba;
    // clang-format on
}

// One writeString call on the row's bytes, then the whole file is compared byte for byte.
void TestIniStore::writeString() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    const TestAppDir dir;
    IniStore store(dir.file(u"lorvane.ini"_s));
    QVERIFY(writeFile(store.filePath(), before));
    store.writeString(section, key, value);
    QCOMPARE(fileBytes(store.filePath()), after);
}

// writeString creates a missing file; the quotes are stored as given, yet they are dropped on
// reading and the section is found by another case.
void TestIniStore::writeCreatesMissingFile() {
    const TestAppDir dir;
    IniStore store(dir.file(u"lorvane.ini"_s));
    store.writeString(u"subj"_s, u"subj1"_s, u"\"quoted\""_s);
    QCOMPARE(fileBytes(store.filePath()), "[subj]\r\nsubj1=\"quoted\"\r\n"_ba);
    QCOMPARE(store.readString(u"Subj"_s, u"subj1"_s, kDefault), u"quoted"_s);
}

void TestIniStore::deleteKey_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");

    // clang-format off
    QTest::newRow("line and its end removed")
        << "[s]\r\na=1\r\nK=2\r\nb=3\n"_ba << u"S"_s << u"k"_s << "[s]\r\na=1\r\nb=3\n"_ba;
    // Removing the only key leaves its section header in place.
    QTest::newRow("emptied section stays")
        << "[s]\r\nk=2\r\n[t]"_ba << u"s"_s << u"k"_s << "[s]\r\n[t]"_ba;
    // A last line without an end is removed on its own; the CR LF before it stays.
    QTest::newRow("last line without line end")
        << "[s]\r\na=1\r\nk=2"_ba << u"s"_s << u"k"_s << "[s]\r\na=1\r\n"_ba;
    QTest::newRow("first duplicate only")
        << "[s]\r\nk=1\r\nk=2\r\n"_ba << u"s"_s << u"k"_s << "[s]\r\nk=2\r\n"_ba;
    // With nothing to remove, the bytes stay as they were, trailing spaces and mixed line ends
    // included.
    QTest::newRow("missing key changes nothing")
        << "[s] \r\na=1 \n"_ba << u"s"_s << u"k"_s << "[s] \r\na=1 \n"_ba;
    QTest::newRow("missing section changes nothing")
        << "[t]\rk=1"_ba << u"s"_s << u"k"_s << "[t]\rk=1"_ba;
    // clang-format on
}

// One deleteKey call, then the file is compared byte for byte; for the first row, deleting k
// removes "K=2\r\n" with its own line end, leaving b's LF untouched.
void TestIniStore::deleteKey() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);

    const TestAppDir dir;
    IniStore store(dir.file(u"lorvane.ini"_s));
    QVERIFY(writeFile(store.filePath(), before));
    store.deleteKey(section, key);
    QCOMPARE(fileBytes(store.filePath()), after);
}

void TestIniStore::readNumberedList_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");

    // clang-format off
    QTest::newRow("unbroken run") << "[from]\r\nadr1=a\r\nadr2=b\r\nadr3=c\r\n"_ba << QStringList{u"a"_s, u"b"_s, u"c"_s};
    // Entries are read as adr1, adr2, … in number order, whatever order their lines are in.
    QTest::newRow("order of numbers, not of lines") << "[from]\r\nadr2=b\r\nadr1=a\r\n"_ba << QStringList{u"a"_s, u"b"_s};
    // The first missing number ends the list, so adr4 is never read once adr3 is absent.
    QTest::newRow("gap ends the list") << "[from]\r\nadr1=a\r\nadr2=b\r\nadr4=d\r\n"_ba << QStringList{u"a"_s, u"b"_s};
    // A value of exactly "error" ends the list before it is added; here it is adr1, so the list is
    // empty.
    QTest::newRow("value error ends the list") << "[from]\r\nadr1=error\r\nadr2=b\r\n"_ba << QStringList();
    // The check comes after quotes are dropped, and the next row shows it respects case.
    QTest::newRow("quoted error ends the list") << "[from]\r\nadr1=a\r\nadr2=\"error\"\r\n"_ba << QStringList{u"a"_s};
    QTest::newRow("other case of error is an entry") << "[from]\r\nadr1=Error\r\n"_ba << QStringList{u"Error"_s};
    QTest::newRow("empty value is an entry") << "[from]\r\nadr1=\r\nadr2=b\r\n"_ba << QStringList{QString(), u"b"_s};
    // Keys are built from the plain number, so "adr01" never matches adr1.
    QTest::newRow("leading zero is another key") << "[from]\r\nadr01=a\r\n"_ba << QStringList();
    QTest::newRow("missing section") << "[adress]\r\nadr1=a\r\n"_ba << QStringList();
    // clang-format on
}

void TestIniStore::readNumberedList() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);

    const TestAppDir dir;
    QVERIFY(writeFile(dir.file(u"lorvane.ini"_s), file));
    QCOMPARE(IniStore(dir.file(u"lorvane.ini"_s)).readNumberedList(u"from"_s, u"adr"_s), expected);
}

// writeString puts adr3 after adr2, ahead of the blank line, so the list grows to three.
void TestIniStore::appendedEntryExtendsList() {
    const TestAppDir dir;
    IniStore store(dir.file(u"lorvane.ini"_s));
    QVERIFY(writeFile(store.filePath(), "[adress]\r\nadr1=a\r\nadr2=b\r\n\r\n[subj]\r\n"_ba));
    store.writeString(u"adress"_s, u"adr3"_s, u"c"_s);
    QCOMPARE(store.readNumberedList(u"adress"_s, u"adr"_s), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
}

// Two stores share one path; every read sees what the other store or a direct writeFile put on
// disk, so no call may serve an earlier copy.
void TestIniStore::everyCallSeesTheFileOnDisk() {
    const TestAppDir dir;
    IniStore store(dir.file(u"lorvane.ini"_s));
    IniStore otherWindow(store.filePath());
    QCOMPARE(store.readString(u"s"_s, u"k"_s, kDefault), kDefault);
    otherWindow.writeString(u"s"_s, u"k"_s, u"1"_s);
    QCOMPARE(store.readString(u"s"_s, u"k"_s, kDefault), u"1"_s);
    QVERIFY(writeFile(store.filePath(), "[s]\r\nk=2\r\n"_ba));
    QCOMPARE(store.readString(u"s"_s, u"k"_s, kDefault), u"2"_s);
    otherWindow.deleteKey(u"s"_s, u"k"_s);
    QCOMPARE(store.readString(u"s"_s, u"k"_s, kDefault), kDefault);
}

void TestIniStore::refusedWriteKeepsFile_data() {
    QTest::addColumn<bool>("lockFolder");
    QTest::newRow("read-only file") << false;
    QTest::newRow("read-only folder") << true;
}

// Makes the file, or its folder, read-only and shows a refused write reports the path and changes
// nothing.
void TestIniStore::refusedWriteKeepsFile() {
    QFETCH(bool, lockFolder);
    // Skipped where mode bits are missing, since a read-only folder there would still allow new
    // files.
    if (lockFolder && !filesHaveModeBits())
        QSKIP("A read-only folder on this system still takes new files");

    const TestAppDir dir;
    IniStore store(dir.file(u"lorvane.ini"_s));
    const QByteArray before = "[s]\r\nk=1\r\n"_ba;
    QVERIFY(writeFile(store.filePath(), before));
    // Locking the folder, which keeps read and execute but drops write, also stops any new file
    // being made next to the ini file.
    const QString locked = lockFolder ? dir.path() : store.filePath();
    const QFileDevice::Permissions original = QFile::permissions(locked);
    // Puts the original permissions back when the test ends, even when a check returns early.
    const auto unlock = qScopeGuard([&] { QFile::setPermissions(locked, original); });
    QVERIFY(QFile::setPermissions(locked, lockFolder
                                              ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                              : QFileDevice::ReadOwner));

    QCOMPARE(errorOf([&] { store.writeString(u"s"_s, u"k"_s, u"2"_s); }),
             u"Unable to write to "_s + store.filePath());
    // deleteKey is called without errorOf, so the case fails if it throws on the locked file.
    store.deleteKey(u"s"_s, u"k"_s);

    QCOMPARE(fileBytes(store.filePath()), before);
    // The file keeps its bytes, and no other file is left behind in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"lorvane.ini"_s});
}

void TestIniStore::writeKeepsPermissions() {
    if (!filesHaveModeBits())
        QSKIP("This system's files have no POSIX mode bits");
    const TestAppDir dir;
    IniStore store(dir.file(u"lorvane.ini"_s));
    QVERIFY(writeFile(store.filePath(), "[s]\r\nk=1\r\n"_ba));
    // An execute bit for others must not become one for the owner.
    const QFileDevice::Permissions chosen = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(store.filePath(), chosen));

    // A write and then a delete both rewrite the file; the end result "[s]\r\n" shows that both
    // calls went through.
    store.writeString(u"s"_s, u"k"_s, u"2"_s);
    store.deleteKey(u"s"_s, u"k"_s);

    QCOMPARE(fileBytes(store.filePath()), "[s]\r\n"_ba);
    // The User flags are masked out because they describe the current user's access, not the
    // file's own mode bits; every other bit must equal the chosen set.
    QCOMPARE(QFile::permissions(store.filePath()) &
                 ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             chosen);
}

void TestIniStore::badInputSurvivesWrite_data() {
    QTest::addColumn<QByteArray>("file");

    const QByteArray noise = randomBytes(64 * 1024, 1251);

    // clang-format off
    QTest::newRow("garbage lines") << "\x01\x02\xFF junk\r\n=\r\n[\r\n]]]\r\n ; \r\n"_ba + "[s]\r\nk=v\r\n"_ba;
    QTest::newRow("NUL bytes") << "\0\0\0\r\n[x]\0=\r\n"_ba + "[s]\r\nk=v\0tail\r\n"_ba;
    // Each row ends with [s] holding k as the file's last lines, so the added key always lands at
    // the very end.
    QTest::newRow("1 MB line") << longLine() + "\r\n[s]\r\nk=v\r\n"_ba;
    QTest::newRow("no final line end") << "[t]\r\na=1\r\n[s]\r\nk=v"_ba;
    // The CR LF after the random bytes makes [s] start on a line of its own, whatever the noise
    // ended with.
    QTest::newRow("random bytes") << noise + "\r\n[s]\r\nk=v\r\n"_ba;
    // clang-format on
}

// The store must read such files and add a key without losing any other byte.
void TestIniStore::badInputSurvivesWrite() {
    QFETCH(QByteArray, file);

    const TestAppDir dir;
    IniStore store(dir.file(u"lorvane.ini"_s));
    QVERIFY(writeFile(store.filePath(), file));
    QCOMPARE(store.readString(u"s"_s, u"k"_s, kDefault), u"v"_s);

    store.writeString(u"s"_s, u"added"_s, u"1"_s);

    // Only a file whose last byte is '\n' gets no extra line end; the "no final line end" row gets
    // CR LF before "added=1".
    const QByteArray lineEnd = file.endsWith('\n') ? QByteArray() : "\r\n"_ba;
    QCOMPARE(fileBytes(store.filePath()), file + lineEnd + "added=1\r\n"_ba);
    QCOMPARE(store.readString(u"s"_s, u"k"_s, kDefault), u"v"_s);
}

QTEST_GUILESS_MAIN(TestIniStore)
#include "tst_inistore.moc"
