/*
 * Checks the default settings file both byte by byte and through IniStore. defaultSettingsBytes
 * gives the text: 102 lines, each ending in CR LF and padded with blanks to the width of its
 * block. lines_data pins chosen lines. reads_data, numberedLists and sendTextsWithoutTheirKeys
 * read values back from a file written by writeDefaultSettingsFile or written by hand. The helpers
 * split the bytes into lines and rebuild the expected padding.
 */
#include "TestAppDir.h"
#include "TestSupport.h"
#include "settings/DefaultSettings.h"
#include "settings/IniStore.h"
#include "settings/Languages.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Lines without their CR LF; a final empty piece stands for the last CR LF.
QList<QByteArray> defaultLines() {
    // Splitting on LF leaves a CR at the end of each line and an empty piece after the final CR
    // LF; the chop removes that CR only where one is present.
    QList<QByteArray> lines = defaultSettingsBytes().split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines)
        line.chop(line.endsWith('\r') ? 1 : 0);
    return lines;
}

qsizetype blockWidth(qsizetype lineNumber) {
    return lineNumber <= 19 ? 36 : lineNumber <= 44 ? 42 : 113;
}

QByteArray padded(const QByteArray &text, qsizetype width) {
    // A text as wide as its block or wider gets no blanks and is not cut.
    return text + QByteArray(qMax<qsizetype>(0, width - text.size()), ' ');
}

} // namespace

class TestDefaultSettings : public QObject {
    Q_OBJECT

  private slots:
    void shape();
    void lines_data();
    void lines();
    void reads_data();
    void reads();
    void sendTextsWithoutTheirKeys_data();
    void sendTextsWithoutTheirKeys();
    void numberedLists();
    void writtenFile();
};

void TestDefaultSettings::shape() {
    const QByteArray bytes = defaultSettingsBytes();
    // Equal counts of CR LF, CR and LF mean there is no stray CR or LF. 102 line ends match the
    // 102 lines left after the final empty piece is dropped.
    QCOMPARE(bytes.count("\r\n"), 102);
    QCOMPARE(bytes.count('\r'), 102);
    QCOMPARE(bytes.count('\n'), 102);
    QVERIFY(bytes.endsWith("\r\n"));

    const QList<QByteArray> lines = defaultLines();
    QCOMPARE(lines.size(), 102);
    for (qsizetype number = 1; number <= lines.size(); ++number) {
        const QByteArray &line = lines[number - 1];
        const QByteArray text = line.trimmed();
        // Starting with its trimmed text means the line has no leading blanks. The next comparison
        // then requires exactly blanks up to the block width after it.
        QVERIFY2(line.startsWith(text), qPrintable(u"line %1"_s.arg(number)));
        QCOMPARE(line, padded(text, blockWidth(number)));
    }
}

void TestDefaultSettings::lines_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("text");

    // The example sender in double quotes, which ends each email error message.
    const QByteArray sender = "\""_ba + kExampleSender + "\""_ba;
    // clang-format off
    QTest::newRow("system") << 1 << "[system]"_ba;
    QTest::newRow("relay host") << 2 << "account=localhost"_ba;
    QTest::newRow("empty pass") << 3 << "pass="_ba;
    // An empty row pads to nothing but blanks, here 36 of them.
    QTest::newRow("blank") << 4 << QByteArray();
    QTest::newRow("recipient") << 9 << "adr1=recipient@example.com"_ba;
    QTest::newRow("sender") << 12 << "adr1=sender@example.com"_ba;
    QTest::newRow("current language") << 17 << "default=EN"_ba;
    QTest::newRow("english section") << 19 << "[lang.en]"_ba;
    QTest::newRow("first english text") << 20 << "lbTO.caption=To"_ba;
    QTest::newRow("inner quotes") << 41 << "sbDicFrom.hint=Edit \"From\" dictionary"_ba;
    QTest::newRow("last of middle block") << 44 << QByteArray();
    QTest::newRow("english TO message") << 45 << "ErrMsg_IncorrectEmailTO=Incorrect email in field \"TO\". Type only adress, like "_ba + sender;
    QTest::newRow("english From message") << 46 << "ErrMsg_IncorrectEmailFrom=Incorrect email in field \"From\". Type only adress, like "_ba + sender;
    QTest::newRow("first english send text") << 51 << "Msg_SmtpTryLater=The SMTP server asked to try again later. Its reply: %1. Letters delivered: %2 of %3. The next \"Send by Lorvane\" resumes from letter %4."_ba;
    QTest::newRow("last english send text") << 59 << "MsgLet_NoUnpacker=The unpacking program unpack.exe was held back by the mail server; any 7-Zip program opens a.7z.001."_ba;
    QTest::newRow("blank before russian") << 60 << QByteArray();
    QTest::newRow("russian section") << 61 << "[lang.ru]"_ba;
    QTest::newRow("first russian text") << 62 << "lbTO.caption=\xCA\xEE\xEC\xF3"_ba;
    // The Russian rows are compared as the single-byte text stored in the file, not as Unicode.
    QTest::newRow("russian TO message") << 88 << "ErrMsg_IncorrectEmailTO=\xCD\xE5\xEA\xEE\xF0\xE5\xEA\xF2\xED\xFB\xE9 \xE0\xE4\xF0\xE5\xF1 \xE2 \xEF\xEE\xEB\xE5 \"\xCA\xEE\xEC\xF3\". \xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xF2\xEE\xEB\xFC\xEA\xEE \xE0\xE4\xF0\xE5\xF1, \xED\xE0\xEF\xF0\xE8\xEC\xE5\xF0 "_ba + sender;
    QTest::newRow("russian From message") << 89 << "ErrMsg_IncorrectEmailFrom=\xCD\xE5\xEA\xEE\xF0\xE5\xEA\xF2\xED\xFB\xE9 \xE0\xE4\xF0\xE5\xF1 \xE2 \xEF\xEE\xEB\xE5 \"\xCE\xF2\". \xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xF2\xEE\xEB\xFC\xEA\xEE \xE0\xE4\xF0\xE5\xF1, \xED\xE0\xEF\xF0\xE8\xEC\xE5\xF0 "_ba + sender;
    QTest::newRow("russian job done before hint") << 90 << "Msg_JobDone=\xC3\xEE\xF2\xEE\xE2\xEE"_ba;
    // clang-format on
}

void TestDefaultSettings::lines() {
    QFETCH(int, number);
    QFETCH(QByteArray, text);
    // number counts from one.
    QCOMPARE(defaultLines().at(number - 1), padded(text, blockWidth(number)));
}

void TestDefaultSettings::reads_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("current language") << u"lang"_s << u"default"_s << u"EN"_s;
    QTest::newRow("language section by code") << u"lang.EN"_s << u"lbTO.caption"_s << u"To"_s;
    QTest::newRow("subject section as the editor asks") << u"Subj"_s << u"subj1"_s << u"Test"_s;
    // An empty value is returned as empty, not replaced by the "<default>" fallback.
    QTest::newRow("empty pass") << u"system"_s << u"pass"_s << QString();
    QTest::newRow("relay host") << u"system"_s << u"account"_s << u"localhost"_s;
    // The single-byte text in the file reads back as Unicode, so IniStore decodes the code page.
    QTest::newRow("russian text") << u"lang.RU"_s << u"sbDicTo.hint"_s << u"Редактировать справочник \"Кому\""_s;
    QTest::newRow("russian message") << u"lang.ru"_s << u"MsgLet_FinalMsg"_s << u"Сохраните файлы, запустите unpack.exe, выберите папку для распаковки"_s;
    QTest::newRow("russian send text") << u"lang.ru"_s << u"Msg_SmtpStepLetter"_s << u"письмо"_s;
    QTest::newRow("english message") << u"lang.en"_s << u"ErrMsg_IncorrectEmailFrom"_s << u"Incorrect email in field \"From\". Type only adress, like \"sender@example.com\""_s;
    // clang-format on
}

void TestDefaultSettings::reads() {
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    const TestAppDir dir;
    const QString path = dir.file(u"lorvane.ini"_s);
    QVERIFY(writeDefaultSettingsFile(path));
    QCOMPARE(IniStore(path).readString(section, key, u"<default>"_s), expected);
}

// A settings file from before the send texts still gives them, each in the
// language of its section; a key present keeps its own value.
void TestDefaultSettings::sendTextsWithoutTheirKeys_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("english") << u"EN"_s << u"the letter"_s;
    QTest::newRow("russian") << u"RU"_s << u"письмо"_s;
    QTest::newRow("language without a section") << u"DE"_s << u"the letter"_s;
    QTest::newRow("key present") << u"XX"_s << u"der Brief"_s;
    QTest::newRow("key present and empty") << u"YY"_s << QString();
}

void TestDefaultSettings::sendTextsWithoutTheirKeys() {
    QFETCH(QString, code);
    QFETCH(QString, expected);
    const TestAppDir dir;
    const IniStore store(dir.file(u"lorvane.ini"_s));
    // The file has no lang.de section, a lang.ru section with no keys, and a lang.en section
    // without Msg_SmtpStepLetter. So EN and RU fall back to the built-in text of their own
    // language and DE falls back to English, while a key that is present wins even when it is
    // empty.
    QVERIFY(writeFile(store.filePath(), "[lang.en]\r\nMsg_JobDone=Job done\r\n[lang.ru]\r\n"
                                        "[lang.xx]\r\nMsg_SmtpStepLetter=der Brief\r\n"
                                        "[lang.yy]\r\nMsg_SmtpStepLetter=\r\n"));
    // Only the Msg_SmtpStepLetter entry of kSendLangTexts is checked; qstrcmp compares its
    // C-string key.
    for (const SendLangText &text : kSendLangTexts) {
        if (qstrcmp(text.key, "Msg_SmtpStepLetter") == 0)
            QCOMPARE(readSendLangText(store, code, text), expected);
    }
}

void TestDefaultSettings::numberedLists() {
    const TestAppDir dir;
    const IniStore store(dir.file(u"lorvane.ini"_s));
    QVERIFY(writeDefaultSettingsFile(store.filePath()));
    QCOMPARE(store.readNumberedList(u"adress"_s, u"adr"_s),
             QStringList{u"recipient@example.com"_s});
    QCOMPARE(store.readNumberedList(u"from"_s, u"adr"_s), QStringList{u"sender@example.com"_s});
    QCOMPARE(store.readNumberedList(u"subj"_s, u"subj"_s), QStringList{u"Test"_s});
    // RU comes before EN, so the list keeps the file's order and is not sorted.
    QCOMPARE(store.readNumberedList(u"lang"_s, u"lang"_s), (QStringList{u"RU"_s, u"EN"_s}));
}

void TestDefaultSettings::writtenFile() {
    const TestAppDir dir;
    const QString path = dir.file(u"lorvane.ini"_s);
    QVERIFY(writeDefaultSettingsFile(path));
    QCOMPARE(fileBytes(path), defaultSettingsBytes());

    // Writing into a folder that does not exist returns false, since the parent folder is not
    // created.
    QVERIFY(!writeDefaultSettingsFile(dir.file(u"missing/lorvane.ini"_s)));
}

QTEST_GUILESS_MAIN(TestDefaultSettings)
#include "tst_defaultsettings.moc"
