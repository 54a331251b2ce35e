// The input check: the address tests and the recording of new field texts.
#include "composition/InputCheck.h"

#include "TestAppDir.h"
#include "TestSupport.h"
#include "settings/IniStore.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The two texts checkInput is given for a refused recipient and a refused sender. The tests expect
// a refusal's message to be exactly one of them.
const InputMessages kMessages{u"TO"_s, u"FROM"_s};
// The starting file already knows one subject, one recipient and one sender, each under key 1 of
// its section. So a new text is expected under key 2.
const QByteArray kIni = "[system]\r\naccount=relay.example.com\r\n"
                        "[subj]\r\nsubj1=Test\r\n[adress]\r\nadr1=you@x\r\n[from]\r\nadr1=me@x\r\n";

// Every field's text matches what the file already holds, except the one field that is changed.
// That field is the only new text the check can record.
QList<FieldInput> fieldsWith(LetterField changed, const QString &text) {
    QList<FieldInput> fields = {{LetterField::To, u"you@x"_s, {u"you@x"_s}},
                                {LetterField::Subject, u"Test"_s, {u"Test"_s}},
                                {LetterField::From, u"me@x"_s, {u"me@x"_s}}};
    for (FieldInput &field : fields) {
        if (field.field == changed)
            field.text = text;
    }
    return fields;
}

// "ok" when the check passes, else its refusal's text (an error of another
// kind marked as such).
QString checkResult(const IniStore &store, LetterField field, const QString &text) {
    const std::optional<AppError> failure =
        failureOf([&] { checkInput(store, fieldsWith(field, text), kMessages); });
    if (!failure)
        return u"ok"_s;
    // The "error: " prefix keeps a failure of another kind from matching an expected refusal text.
    return failure->isRefusal() ? failure->message() : u"error: "_s + failure->message();
}

} // namespace

// Lets LetterField values serve as a column type in the data-driven rows.
Q_DECLARE_METATYPE(LetterField)

class TestInputCheck : public QObject {
    Q_OBJECT
  private slots:
    void recordsNewTextsWhateverTheResult_data();
    void recordsNewTextsWhateverTheResult();
    void lineBreaksNeverReachTheFile_data();
    void lineBreaksNeverReachTheFile();
};

// Each row gives a changed field, the text typed into it, where that text must land in the file,
// and the check's outcome.
void TestInputCheck::recordsNewTextsWhateverTheResult_data() {
    QTest::addColumn<LetterField>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("result");
    QTest::newRow("new subject") << LetterField::Subject << u"Photos"_s << u"subj"_s << u"subj2"_s
                                 << u"ok"_s;
    // The sender and recipient rows are refused, yet their texts must still be written as adr2.
    QTest::newRow("refused sender")
        << LetterField::From << u"typo"_s << u"from"_s << u"adr2"_s << u"FROM"_s;
    QTest::newRow("refused recipient")
        << LetterField::To << u"nobody"_s << u"adress"_s << u"adr2"_s << u"TO"_s;
}

void TestInputCheck::recordsNewTextsWhateverTheResult() {
    QFETCH(LetterField, field);
    QFETCH(QString, text);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, result);
    // Each row gets a fresh folder and a fresh copy of kIni, so keys from earlier rows never shift
    // the expected key.
    const TestAppDir dir;
    const IniStore store(dir.file(u"lorvane.ini"_s));
    QVERIFY(writeFile(store.filePath(), kIni));

    QCOMPARE(checkResult(store, field, text), result);
    QCOMPARE(store.readString(section, key, u"<none>"_s), text);
}

// A text with a line break would stand on several lines of the file, where a
// "[section]" line of it would open a section of its own. The header check
// refuses such a text later; it is never recorded.
void TestInputCheck::lineBreaksNeverReachTheFile_data() {
    QTest::addColumn<LetterField>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    // Written raw, this would end the line and open a [system] section that sets another account.
    const QString injected = u"\r\n[system]\r\naccount=evil.example.com"_s;
    // Three rows cover CR LF, a lone LF and a lone CR, so that each kind of break is kept out of
    // the file.
    QTest::newRow("subject, CR LF") << LetterField::Subject << u"Test"_s + injected << u"ok"_s;
    QTest::newRow("subject, LF") << LetterField::Subject << u"Test\n[system]"_s << u"ok"_s;
    QTest::newRow("subject, CR") << LetterField::Subject << u"Test\r[system]"_s << u"ok"_s;
    QTest::newRow("sender") << LetterField::From << u"me@x"_s + injected << u"ok"_s;
    // A refused text with a break must not be recorded either.
    QTest::newRow("refused recipient") << LetterField::To << u"you"_s + injected << u"TO"_s;
}

void TestInputCheck::lineBreaksNeverReachTheFile() {
    QFETCH(LetterField, field);
    QFETCH(QString, text);
    QFETCH(QString, result);
    const TestAppDir dir;
    const IniStore store(dir.file(u"lorvane.ini"_s));
    QVERIFY(writeFile(store.filePath(), kIni));

    QCOMPARE(checkResult(store, field, text), result);
    // The file is compared byte for byte with kIni, so nothing may have been recorded at all, not
    // even a cut-off part of the text.
    QCOMPARE(fileBytes(store.filePath()), kIni);
}

QTEST_GUILESS_MAIN(TestInputCheck)
#include "tst_inputcheck.moc"
