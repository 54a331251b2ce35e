// The dictionary editors' model: load, add, remove and save without a window.
#include "composition/DictionaryModel.h"

#include "FileReplaces.h"
#include "TestAppDir.h"
#include "TestSupport.h"
#include "settings/IniStore.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(LetterField)

namespace {

// What the numbered keys 1..last hold; "<none>" for a missing key.
QStringList numberedKeys(const QString &iniPath, const DictionaryPlace &place, int last) {
    const IniStore store(iniPath);
    QStringList values;
    for (int i = 1; i <= last; ++i)
        values << store.readString(place.section, place.prefix + QString::number(i), u"<none>"_s);
    return values;
}

void writeDictionary(const QString &iniPath, LetterField field, const QStringList &entries) {
    const DictionaryPlace place = dictionaryOf(field);
    IniStore store(iniPath);
    for (int i = 0; i < entries.size(); ++i)
        store.writeString(place.section, place.prefix + QString::number(i + 1), entries.at(i));
}

QStringList rows(const DictionaryModel &model) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.text(row);
    return texts;
}

} // namespace

class TestDictionaryModel : public QObject {
    Q_OBJECT
  private slots:
    void keepsToItsOwnDictionary_data();
    void keepsToItsOwnDictionary();
    void removedRowComesBackWithItsText();
    void removeLeavesOneEntry();
    void emptyDictionary_data();
    void emptyDictionary();
    void saveClearsTheFirst101Keys();
    void saveReplacesTheFileOnce();
    void errorEndsTheDictionary();
    void refusedWriteThrows_data();
    void refusedWriteThrows();
};

// Sender and recipients share the key prefix but not the section; a save
// touches only the model's own dictionary.
void TestDictionaryModel::keepsToItsOwnDictionary_data() {
    QTest::addColumn<LetterField>("field");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("recipients") << LetterField::To << u"adress"_s << u"adr"_s;
    QTest::newRow("subject") << LetterField::Subject << u"subj"_s << u"subj"_s;
    QTest::newRow("sender") << LetterField::From << u"from"_s << u"adr"_s;
}

void TestDictionaryModel::keepsToItsOwnDictionary() {
    QFETCH(LetterField, field);
    QFETCH(QString, section);
    QFETCH(QString, prefix);
    TestAppDir dir;
    const QString ini = dir.file(u"lorvane.ini"_s);
    const QMap<LetterField, QStringList> entries{
        {LetterField::To, {u"you@x"_s, u"them@x"_s, u"all@x"_s}},
        {LetterField::Subject, {u"Отчёт за май"_s, u"Photos"_s}},
        {LetterField::From, {u"me@x"_s}}};
    for (const LetterField each : kLetterFields)
        writeDictionary(ini, each, entries.value(each));

    DictionaryModel model(ini, field);
    model.load();
    QCOMPARE(model.entryCount(), entries.value(field).size());
    QCOMPARE(rows(model), entries.value(field));

    model.setText(0, u"changed"_s);
    model.add();
    model.setText(model.entryCount() - 1, u"added"_s);
    model.save();
    const QStringList saved =
        QStringList{u"changed"_s} + entries.value(field).mid(1) + QStringList{u"added"_s};
    QCOMPARE(numberedKeys(ini, {section, prefix}, saved.size() + 1),
             saved + QStringList{u"<none>"_s});
    QCOMPARE(model.stored(), saved);
    for (const LetterField other : kLetterFields) {
        if (other != field)
            QCOMPARE(DictionaryModel(ini, other).stored(), entries.value(other));
    }
}

// A refresh reads the file again; a row never used since shows empty when added.
void TestDictionaryModel::removedRowComesBackWithItsText() {
    TestAppDir dir;
    const QString ini = dir.file(u"lorvane.ini"_s);
    writeDictionary(ini, LetterField::From, {u"a@x"_s, u"b@x"_s, u"c@x"_s});
    DictionaryModel model(ini, LetterField::From);
    model.load();

    model.setText(2, u"edited@x"_s);
    model.removeLast();
    QCOMPARE(model.entryCount(), 2);
    QCOMPARE(rows(model), (QStringList{u"a@x"_s, u"b@x"_s}));
    model.add();
    QCOMPARE(model.entryCount(), 3);
    QCOMPARE(rows(model), (QStringList{u"a@x"_s, u"b@x"_s, u"edited@x"_s}));

    model.load();
    model.add();
    QCOMPARE(rows(model), (QStringList{u"a@x"_s, u"b@x"_s, u"c@x"_s, QString()}));
}

void TestDictionaryModel::removeLeavesOneEntry() {
    TestAppDir dir;
    const QString ini = dir.file(u"lorvane.ini"_s);
    writeDictionary(ini, LetterField::From, {u"a@x"_s});
    DictionaryModel model(ini, LetterField::From);
    model.load();

    model.setText(0, QString());
    model.removeLast();
    model.removeLast();
    QCOMPARE(model.entryCount(), 1);
    QCOMPARE(model.rowCount(), 1);
    model.save();
    QCOMPARE(numberedKeys(ini, dictionaryOf(LetterField::From), 2),
             (QStringList{QString(), u"<none>"_s}));
}

void TestDictionaryModel::emptyDictionary_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("adr1");
    QTest::newRow("typing alone writes nothing") << QString() << u"<none>"_s;
    QTest::newRow("add makes the row entry 1") << u"add"_s << u"new@x"_s;
    QTest::newRow("remove makes the row entry 1") << u"remove"_s << u"new@x"_s;
}

// No entries still show one empty row, which is no entry until a button makes it one.
void TestDictionaryModel::emptyDictionary() {
    QFETCH(QString, step);
    QFETCH(QString, adr1);
    TestAppDir dir;
    const QString ini = dir.file(u"lorvane.ini"_s);
    QVERIFY(writeFile(ini, "[from]\r\n"));
    DictionaryModel model(ini, LetterField::From);
    model.load();
    QCOMPARE(model.entryCount(), 0);
    QCOMPARE(rows(model), QStringList{QString()});

    if (step == u"add"_s)
        model.add();
    else if (step == u"remove"_s)
        model.removeLast();
    QCOMPARE(model.rowCount(), 1);
    model.setText(0, u"new@x"_s);
    model.save();
    QCOMPARE(numberedKeys(ini, dictionaryOf(LetterField::From), 2),
             (QStringList{adr1, u"<none>"_s}));
    QCOMPARE(model.stored(), adr1 == u"<none>"_s ? QStringList() : QStringList{adr1});
}

// A save clears keys 1 to 101 and writes 1 to n: keys past 101 stay.
void TestDictionaryModel::saveClearsTheFirst101Keys() {
    QStringList entries;
    for (int i = 1; i <= 105; ++i)
        entries << u"s%1"_s.arg(i);
    TestAppDir dir;
    const QString ini = dir.file(u"lorvane.ini"_s);
    writeDictionary(ini, LetterField::Subject, entries);
    DictionaryModel model(ini, LetterField::Subject);
    model.load();
    QCOMPARE(model.entryCount(), 105);

    for (int i = 0; i < 10; ++i)
        model.removeLast();
    model.save();

    const QStringList inFile = numberedKeys(ini, dictionaryOf(LetterField::Subject), 105);
    QCOMPARE(inFile.mid(0, 95), entries.mid(0, 95));
    QCOMPARE(inFile.mid(95, 6), QStringList(6, u"<none>"_s));
    QCOMPARE(inFile.mid(101), entries.mid(101));
    QCOMPARE(model.stored(), entries.mid(0, 95));
}

// Killed during a save, the file holds the old dictionary or the new one,
// never a state in between.
void TestDictionaryModel::saveReplacesTheFileOnce() {
    QStringList entries;
    for (int i = 1; i <= 100; ++i)
        entries << u"user%1@example.com"_s.arg(i);
    TestAppDir dir;
    const QString ini = dir.file(u"lorvane.ini"_s);
    writeDictionary(ini, LetterField::From, entries);
    DictionaryModel model(ini, LetterField::From);
    model.load();
    model.setText(99, u"last@example.com"_s);
    FileReplaces replaces(ini);
    QVERIFY(replaces.isValid());

    model.save();

    QCOMPARE(replaces.take(), 1);
    entries.last() = u"last@example.com"_s;
    QCOMPARE(model.stored(), entries);
}

// A stored "error" ends the dictionary for loading and for the field's list,
// also when the user saved it as an entry.
void TestDictionaryModel::errorEndsTheDictionary() {
    TestAppDir dir;
    const QString ini = dir.file(u"lorvane.ini"_s);
    writeDictionary(ini, LetterField::To, {u"a@x"_s, u"b@x"_s, u"c@x"_s});
    DictionaryModel model(ini, LetterField::To);
    model.load();

    model.setText(1, u"error"_s);
    model.save();
    QCOMPARE(numberedKeys(ini, dictionaryOf(LetterField::To), 3),
             (QStringList{u"a@x"_s, u"error"_s, u"c@x"_s}));
    QCOMPARE(model.stored(), QStringList{u"a@x"_s});
    model.load();
    QCOMPARE(model.entryCount(), 1);
    QCOMPARE(rows(model), QStringList{u"a@x"_s});
}

void TestDictionaryModel::refusedWriteThrows_data() {
    QTest::addColumn<bool>("readOnlyFile");
    QTest::newRow("read-only settings file") << true;
    QTest::newRow("folder in the settings file's place") << false;
}

void TestDictionaryModel::refusedWriteThrows() {
    QFETCH(bool, readOnlyFile);
    TestAppDir dir;
    const QString ini = dir.file(u"lorvane.ini"_s);
    writeDictionary(ini, LetterField::From, {u"a@x"_s, u"b@x"_s});
    DictionaryModel model(ini, LetterField::From);
    model.load();
    if (readOnlyFile) {
        QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::ReadGroup));
    } else {
        QVERIFY(QFile::remove(ini));
        QVERIFY(QDir().mkdir(ini));
    }

    model.setText(0, u"changed@x"_s);
    const std::optional<AppError> failure = failureOf([&] { model.save(); });
    QVERIFY(failure && !failure->isRefusal());
    QCOMPARE(failure->message(), u"Unable to write to %1"_s.arg(ini));
    if (readOnlyFile)
        QCOMPARE(model.stored(), (QStringList{u"a@x"_s, u"b@x"_s}));
}

QTEST_GUILESS_MAIN(TestDictionaryModel)
#include "tst_dictionarymodel.moc"
