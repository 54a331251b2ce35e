// The sender, recipient and subject dictionary editors.
#include "FileReplaces.h"
#include "TestAppDir.h"
#include "app/umain.h"
#include "composition/uIniEdit.h"
#include "settings/IniStore.h"
#include "widgets/DropCombo.h"
#include "widgets/Prompts.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// One of the three dictionaries, as the main window knows it.
struct Dictionary {
    // The section and key prefix under which this dictionary's numbered entries sit in the
    // settings file.
    DictionaryPlace place;
    // Main-window member holding the editor window once the opener has made it.
    TfoIniEdit *TfoMain::*editor;
    // Main-window handler that opens or reshows the editor.
    void (TfoMain::*opener)();
    // Main-window field that the dictionary's entries fill after a save.
    DropCombo *TfoMain::*field;
};

// Maps "From" and "To" to their own rows; any other name, "Subj" included, gets the subject
// dictionary. The fields differ by number: From fills DBComboBoxEh3, To DBComboBoxEh1, the subject
// DBComboBoxEh2.
Dictionary dictionary(const QString &name) {
    if (name == u"From"_s)
        return {dictionaryOf(LetterField::From), &TfoMain::foIniEditFrom, &TfoMain::sbDicFromClick,
                &TfoMain::DBComboBoxEh3};
    if (name == u"To"_s)
        return {dictionaryOf(LetterField::To), &TfoMain::foIniEditTo, &TfoMain::sbDicToClick,
                &TfoMain::DBComboBoxEh1};
    return {dictionaryOf(LetterField::Subject), &TfoMain::foIniEditSubj, &TfoMain::sbDicSubjClick,
            &TfoMain::DBComboBoxEh2};
}

// A settings file holding just the given sections, written before the main window starts.
void writeIni(const TestAppDir &dir, const QByteArray &text) {
    // The file is truncated and written whole, and it closes when file goes out of scope.
    QFile file(dir.file(u"lorvane.ini"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// Builds a header and keys numbered from 1 with CR LF line ends: section("from", "adr", {"a@x",
// "b@x"}) gives "[from]\r\nadr1=a@x\r\nadr2=b@x\r\n", encoded as Latin-1.
QByteArray section(const QString &name, const QString &prefix, const QStringList &values) {
    QString text = u"[%1]\r\n"_s.arg(name);
    for (int i = 0; i < values.size(); ++i)
        text += u"%1%2=%3\r\n"_s.arg(prefix).arg(i + 1).arg(values[i]);
    return text.toLatin1();
}

// Calls the opener through its member-function pointer, then reads the editor member it set.
TfoIniEdit *open(TfoMain &main, const Dictionary &dic) {
    (main.*dic.opener)();
    return main.*dic.editor;
}

// First-column text of every grid row, the blank row of an empty dictionary included; each row
// must have an item.
QStringList rows(const TfoIniEdit *editor) {
    QStringList texts;
    for (int row = 0; row < editor->StringGrid1->rowCount(); ++row)
        texts << editor->StringGrid1->item(row, 0)->text();
    return texts;
}

// Clicks into the cell and types over its text, leaving the cell editor open.
void typeInto(TfoIniEdit *editor, int row, const QString &text) {
    QTableWidget *grid = editor->StringGrid1;
    grid->setCurrentCell(row, 0);
    // editItem opens the cell editor, which the view then returns as the index widget of that
    // cell.
    grid->editItem(grid->item(row, 0));
    auto *cell = qobject_cast<QLineEdit *>(grid->indexWidget(grid->model()->index(row, 0)));
    QVERIFY(cell);
    // Selecting all and erasing first means the typed text replaces the old text rather than
    // adding to it.
    cell->selectAll();
    QTest::keyClick(cell, Qt::Key_Backspace);
    QTest::keyClicks(cell, text);
}

QStringList numberedKeys(const TestAppDir &dir, const QString &sectionName, const QString &prefix,
                         int last) {
    const IniStore store(dir.file(u"lorvane.ini"_s));
    QStringList values;
    for (int i = 1; i <= last; ++i)
        values << store.readString(sectionName, prefix + QString::number(i), u"<none>"_s);
    return values;
}

QStringList items(const QComboBox *field) {
    QStringList texts;
    for (int i = 0; i < field->count(); ++i)
        texts << field->itemText(i);
    return texts;
}

} // namespace

class TestIniEditors : public QObject {
    Q_OBJECT
  private slots:
    void opensAtItsPlaceAndKeepsIt_data();
    void opensAtItsPlaceAndKeepsIt();
    void savedUnchangedKeepsTheDictionary_data();
    void savedUnchangedKeepsTheDictionary();
    void emptyDictionary_data();
    void emptyDictionary();
    void deletedRowComesBackWithItsText();
    void deleteLeavesOneEntry();
    void errorRowEndsTheList();
    void longDictionaryKeepsItsTail();
    void saveReplacesTheFileOnce();
    void editorsKeepToTheirOwnSection();
    void refusedWriteStopsTheSave_data();
    void refusedWriteStopsTheSave();
    void besideTheMainWindowNotAboveIt();
    void columnFitsBesideTheScrollBar();
};

// The recipient editor opens at another place from the sender and subject editors.
void TestIniEditors::opensAtItsPlaceAndKeepsIt_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("startAt");
    QTest::addColumn<QString>("caption");
    QTest::newRow("sender") << u"From"_s << QPoint(211, 106) << u"Edit \"From\" dictionary"_s;
    QTest::newRow("recipient") << u"To"_s << QPoint(531, 108) << u"Edit \"To\" dictionary"_s;
    QTest::newRow("subject") << u"Subj"_s << QPoint(211, 106) << u"Edit \"Subj\" dictionary"_s;
}

void TestIniEditors::opensAtItsPlaceAndKeepsIt() {
    QFETCH(QString, name);
    QFETCH(QPoint, startAt);
    QFETCH(QString, caption);
    const Dictionary dic = dictionary(name);
    TestAppDir dir;
    TfoMain main(dir.path());

    TfoIniEdit *editor = open(main, dic);
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->pos(), startAt);
    QCOMPARE(editor->size(), QSize(304, 508));
    QCOMPARE(editor->lbFormCaption->text(), caption);
    QCOMPARE(editor->sbClose->pos(), QPoint(282, -1));
    QCOMPARE(editor->SpeedButton59->toolTip(), u"Сохранить"_s);

    // Closing hides it; the next opening shows the same window, where it was
    // left, without reading the file again.
    editor->move(40, 50);
    QTest::mouseClick(editor->sbClose, Qt::LeftButton);
    QVERIFY(!editor->isVisible());
    IniStore(dir.file(u"lorvane.ini"_s))
        .writeString(dic.place.section, dic.place.prefix + u"1"_s, u"changed"_s);
    QCOMPARE(open(main, dic), editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->pos(), QPoint(40, 50));
    // The written value is absent from the grid, so reopening did not read the file again.
    QVERIFY(!rows(editor).contains(u"changed"_s));
}

void TestIniEditors::savedUnchangedKeepsTheDictionary_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("sender") << u"From"_s;
    QTest::newRow("recipient") << u"To"_s;
    QTest::newRow("subject") << u"Subj"_s;
}

void TestIniEditors::savedUnchangedKeepsTheDictionary() {
    QFETCH(QString, name);
    const Dictionary dic = dictionary(name);
    // The three entries go into the chosen section, over a file that holds one entry in each of
    // the three sections.
    const QStringList entries = {u"one@example.com"_s, u"two@example.com"_s,
                                 u"three@example.com"_s};
    TestAppDir dir;
    writeIni(dir, section(u"from"_s, u"adr"_s, {u"from@example.com"_s}) +
                      section(u"adress"_s, u"adr"_s, {u"to@example.com"_s}) +
                      section(u"subj"_s, u"subj"_s, {u"Subject"_s}));
    IniStore store(dir.file(u"lorvane.ini"_s));
    for (int i = 0; i < entries.size(); ++i)
        store.writeString(dic.place.section, dic.place.prefix + QString::number(i + 1), entries[i]);
    TfoMain main(dir.path());
    // All three fields' texts are recorded so the save can be shown to touch only its own field.
    const QList<DropCombo *> fields = {main.DBComboBoxEh1, main.DBComboBoxEh2, main.DBComboBoxEh3};
    QStringList textsBefore;
    for (const DropCombo *each : fields)
        textsBefore << each->currentText();

    TfoIniEdit *editor = open(main, dic);
    QCOMPARE(rows(editor), entries);
    QCOMPARE(editor->EntryCount(), 3);
    DropCombo *field = main.*dic.field;
    // Text typed by the user is replaced on save by the first saved entry.
    field->setEditText(u"typed by the user"_s);
    QTest::mouseClick(editor->SpeedButton59, Qt::LeftButton);

    QCOMPARE(numberedKeys(dir, dic.place.section, dic.place.prefix, 4),
             entries + QStringList{u"<none>"_s});
    QCOMPARE(items(field), entries);
    QCOMPARE(field->currentText(), entries.first());
    QVERIFY(!editor->isVisible());
    // The other two fields keep what they showed.
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i] != field)
            QCOMPARE(fields[i]->currentText(), textsBefore[i]);
    }
}

// pressFirst is the object name of the tool button clicked before typing; empty means none. adr1
// is what key adr1 must hold after the save.
void TestIniEditors::emptyDictionary_data() {
    QTest::addColumn<QString>("pressFirst");
    QTest::addColumn<QString>("adr1");
    QTest::newRow("typing alone writes nothing") << QString() << u"<none>"_s;
    QTest::newRow("add makes the row entry 1") << u"SpeedButt000on3"_s << u"new@example.com"_s;
    QTest::newRow("delete makes the row entry 1") << u"SpeedButton6"_s << u"new@example.com"_s;
}

void TestIniEditors::emptyDictionary() {
    QFETCH(QString, pressFirst);
    QFETCH(QString, adr1);
    TestAppDir dir;
    // A section with no keys at all.
    writeIni(dir, "[from]\r\n");
    TfoMain main(dir.path());
    main.DBComboBoxEh3->setEditText(u"typed@example.com"_s);
    TfoIniEdit *editor = open(main, dictionary(u"From"_s));
    // An empty dictionary shows one blank row yet counts no entry.
    QCOMPARE(rows(editor), QStringList{QString()});
    QCOMPARE(editor->EntryCount(), 0);

    if (!pressFirst.isEmpty())
        QTest::mouseClick(editor->findChild<QToolButton *>(pressFirst), Qt::LeftButton);
    // Add or delete on the empty dictionary leaves the single row, which then counts as entry 1,
    // so the typed text is saved.
    QCOMPARE(editor->StringGrid1->rowCount(), 1);
    typeInto(editor, 0, u"new@example.com"_s);
    QTest::mouseClick(editor->SpeedButton59, Qt::LeftButton);

    QCOMPARE(numberedKeys(dir, u"from"_s, u"adr"_s, 1), QStringList{adr1});
    // An empty list leaves the field's text alone.
    const bool written = adr1 != u"<none>"_s;
    // With nothing written, the field keeps its typed text and gets no items.
    QCOMPARE(main.DBComboBoxEh3->currentText(), written ? adr1 : u"typed@example.com"_s);
    QCOMPARE(main.DBComboBoxEh3->count(), written ? 1 : 0);
}

void TestIniEditors::deletedRowComesBackWithItsText() {
    TestAppDir dir;
    writeIni(dir, section(u"from"_s, u"adr"_s, {u"a@x"_s, u"b@x"_s, u"c@x"_s}));
    TfoMain main(dir.path());
    TfoIniEdit *editor = open(main, dictionary(u"From"_s));

    // Row 2 is edited and then dropped by delete; add shows it again with the edited text, so a
    // deleted row keeps its text in the grid.
    typeInto(editor, 2, u"edited@x"_s);
    QTest::mouseClick(editor->SpeedButton6, Qt::LeftButton);
    QCOMPARE(rows(editor), (QStringList{u"a@x"_s, u"b@x"_s}));
    QTest::mouseClick(editor->SpeedButt000on3, Qt::LeftButton);
    QCOMPARE(rows(editor), (QStringList{u"a@x"_s, u"b@x"_s, u"edited@x"_s}));
    QCOMPARE(editor->EntryCount(), 3);

    // A refresh reads the file; the row never used since shows empty when added.
    QTest::mouseClick(editor->SpeedButton7, Qt::LeftButton);
    QTest::mouseClick(editor->SpeedButt000on3, Qt::LeftButton);
    QCOMPARE(rows(editor), (QStringList{u"a@x"_s, u"b@x"_s, u"c@x"_s, QString()}));
}

void TestIniEditors::deleteLeavesOneEntry() {
    TestAppDir dir;
    writeIni(dir, section(u"from"_s, u"adr"_s, {u"a@x"_s}));
    TfoMain main(dir.path());
    TfoIniEdit *editor = open(main, dictionary(u"From"_s));

    // The only entry is cleared, then delete is pressed twice: the count stays at 1, and the save
    // writes adr1 as an empty value and no adr2.
    typeInto(editor, 0, QString());
    editor->SpeedButton6Click();
    editor->SpeedButton6Click();
    QCOMPARE(editor->EntryCount(), 1);
    QCOMPARE(editor->StringGrid1->rowCount(), 1);
    editor->SpeedButton59Click();
    QCOMPARE(numberedKeys(dir, u"from"_s, u"adr"_s, 2), (QStringList{QString(), u"<none>"_s}));
}

void TestIniEditors::errorRowEndsTheList() {
    TestAppDir dir;
    writeIni(dir, section(u"adress"_s, u"adr"_s, {u"a@x"_s, u"b@x"_s, u"c@x"_s}));
    TfoMain main(dir.path());
    TfoIniEdit *editor = open(main, dictionary(u"To"_s));

    // The second entry becomes "error"; the file keeps all three keys, but both the field and a
    // refresh stop before that entry and show only a@x.
    typeInto(editor, 1, u"error"_s);
    editor->SpeedButton59Click();

    QCOMPARE(numberedKeys(dir, u"adress"_s, u"adr"_s, 3),
             (QStringList{u"a@x"_s, u"error"_s, u"c@x"_s}));
    QCOMPARE(items(main.DBComboBoxEh1), QStringList{u"a@x"_s});
    editor->SpeedButton7Click();
    QCOMPARE(editor->EntryCount(), 1);
    QCOMPARE(rows(editor), QStringList{u"a@x"_s});
}

void TestIniEditors::longDictionaryKeepsItsTail() {
    QStringList entries;
    for (int i = 1; i <= 105; ++i)
        entries << u"s%1"_s.arg(i);
    TestAppDir dir;
    writeIni(dir, section(u"subj"_s, u"subj"_s, entries));
    TfoMain main(dir.path());
    TfoIniEdit *editor = open(main, dictionary(u"Subj"_s));
    QCOMPARE(editor->EntryCount(), 105);

    // Ten deletes leave 95 entries: the save writes keys 1 to 95, removes keys 96 to 101, and keys
    // 102 to 105 keep their old values.
    for (int i = 0; i < 10; ++i)
        editor->SpeedButton6Click();
    editor->SpeedButton59Click();

    const QStringList inFile = numberedKeys(dir, u"subj"_s, u"subj"_s, 105);
    QCOMPARE(inFile.mid(0, 95), entries.mid(0, 95));
    QCOMPARE(inFile.mid(95, 6), QStringList(6, u"<none>"_s));
    QCOMPARE(inFile.mid(101), entries.mid(101));
    QCOMPARE(main.DBComboBoxEh2->count(), 95);
}

// Killed during a save, the settings file holds the old dictionary or the
// new one, never a state in between.
void TestIniEditors::saveReplacesTheFileOnce() {
    QStringList entries;
    for (int i = 1; i <= 100; ++i)
        entries << u"user%1@example.com"_s.arg(i);
    TestAppDir dir;
    writeIni(dir, section(u"from"_s, u"adr"_s, entries));
    TfoMain main(dir.path());
    TfoIniEdit *editor = open(main, dictionary(u"From"_s));
    // Row 99 is the last of the 100 entries.
    typeInto(editor, 99, u"last@example.com"_s);
    FileReplaces replaces(dir.file(u"lorvane.ini"_s));
    QVERIFY(replaces.isValid());

    QTest::mouseClick(editor->SpeedButton59, Qt::LeftButton);

    // The whole save must count as one replacement of the settings file.
    QCOMPARE(replaces.take(), 1);
    entries.last() = u"last@example.com"_s;
    QCOMPARE(items(main.DBComboBoxEh3), entries);
}

void TestIniEditors::editorsKeepToTheirOwnSection() {
    TestAppDir dir;
    writeIni(dir, section(u"from"_s, u"adr"_s, {u"me@x"_s, u"also-me@x"_s}) +
                      section(u"adress"_s, u"adr"_s, {u"you@x"_s, u"them@x"_s, u"all@x"_s}));
    TfoMain main(dir.path());
    TfoIniEdit *sender = open(main, dictionary(u"From"_s));
    TfoIniEdit *recipient = open(main, dictionary(u"To"_s));
    QVERIFY(sender != recipient);

    typeInto(sender, 0, u"changed@x"_s);
    // Delete drops the last row, not the current one: row 0 keeps changed@x and also-me@x goes.
    sender->SpeedButton6Click();
    sender->SpeedButton59Click();

    QCOMPARE(numberedKeys(dir, u"from"_s, u"adr"_s, 2), (QStringList{u"changed@x"_s, u"<none>"_s}));
    // The recipient section, its open editor and its field keep all three entries.
    QCOMPARE(numberedKeys(dir, u"adress"_s, u"adr"_s, 4),
             (QStringList{u"you@x"_s, u"them@x"_s, u"all@x"_s, u"<none>"_s}));
    QCOMPARE(rows(recipient), (QStringList{u"you@x"_s, u"them@x"_s, u"all@x"_s}));
    QCOMPARE(main.DBComboBoxEh1->count(), 3);
}

void TestIniEditors::refusedWriteStopsTheSave_data() {
    QTest::addColumn<bool>("readOnlyFile");
    QTest::newRow("read-only settings file") << true;
    QTest::newRow("folder in the settings file's place") << false;
}

void TestIniEditors::refusedWriteStopsTheSave() {
    QFETCH(bool, readOnlyFile);
    TestAppDir dir;
    const QString iniPath = dir.file(u"lorvane.ini"_s);
    writeIni(dir, section(u"from"_s, u"adr"_s, {u"a@x"_s, u"b@x"_s}));
    TfoMain main(dir.path());
    TfoIniEdit *editor = open(main, dictionary(u"From"_s));
    main.DBComboBoxEh3->setEditText(u"typed@x"_s);

    if (readOnlyFile) {
        // Owner and group may only read the file, so writing it fails.
        QVERIFY(QFile::setPermissions(iniPath, QFile::ReadOwner | QFile::ReadGroup));
    } else {
        // A folder of the same name takes the file's place, so writing fails.
        QVERIFY(QFile::remove(iniPath));
        QVERIFY(QDir().mkdir(iniPath));
    }
    QStringList errors;
    Prompts::Hooks capture;
    capture.error = [&](const QString &text) { errors << text; };
    const Prompts::ScopedHooks hooks(capture);
    editor->SpeedButton59Click();

    // Exactly one error, naming the path that could not be written.
    QCOMPARE(errors, QStringList{u"Unable to write to %1"_s.arg(iniPath)});
    // A failed save keeps the editor open, and leaves the field's text, the field's items and the
    // grid rows as they were.
    QVERIFY(editor->isVisible());
    QCOMPARE(main.DBComboBoxEh3->currentText(), u"typed@x"_s);
    QCOMPARE(items(main.DBComboBoxEh3), (QStringList{u"a@x"_s, u"b@x"_s}));
    QCOMPARE(rows(editor), (QStringList{u"a@x"_s, u"b@x"_s}));
}

// An ordinary window beside the main window, transient for none: a window
// manager keeps a tool or transient window above the main window, where it
// would hide the main window's buttons. (It leaves the screen with the main
// window: minimiseTakesTheSecondaryWindows in tst_mainwindow.)
void TestIniEditors::besideTheMainWindowNotAboveIt() {
    TestAppDir dir;
    TfoMain main(dir.path());
    main.show();
    TfoIniEdit *editor = open(main, dictionary(u"Subj"_s));
    QVERIFY(editor->windowHandle());
    QCOMPARE(editor->windowType(), Qt::Window);
    QCOMPARE(editor->windowHandle()->transientParent(), nullptr);
}

void TestIniEditors::columnFitsBesideTheScrollBar() {
    TestAppDir dir;
    // One 80-character entry.
    writeIni(dir, section(u"subj"_s, u"subj"_s, {QString(80, u'x')}));
    TfoMain main(dir.path());
    TfoIniEdit *editor = open(main, dictionary(u"Subj"_s));
    // Waits until the window is shown, so the grid has been laid out with its final sizes before
    // they are measured.
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QTableWidget *grid = editor->StringGrid1;
    QVERIFY(grid->verticalScrollBar()->isVisible());
    // The column fills exactly the space beside the scroll bar.
    QCOMPARE(grid->columnWidth(0), grid->viewport()->width());
}

QTEST_MAIN(TestIniEditors)
#include "tst_inieditors.moc"
