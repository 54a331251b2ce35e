// Replacing a numbered list in one write gives the bytes of the deletes and
// writes it stands for, made one by one.
#include "FileReplaces.h"
#include "TestAppDir.h"
#include "TestSupport.h"
#include "settings/IniStore.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Highest number cleared: oneByOne and replaceNumberedList both clear subj1 to subj101, so keys
// 102 and above must survive either way.
constexpr int kCleared = 101;

// For example, numbered("n", 3) gives n1, n2, n3; a count of 0 gives an empty list.
QStringList numbered(const QString &stem, int count) {
    QStringList values;
    for (int i = 1; i <= count; ++i)
        values << stem + QString::number(i);
    return values;
}

// Lines in the order given; keyLines("subj", {3, 1}) gives "subj3=v3\r\nsubj1=v1\r\n".
QByteArray keyLines(const QByteArray &prefix, const QList<int> &numbers) {
    QByteArray lines;
    for (const int n : numbers)
        lines += prefix + QByteArray::number(n) + "=v" + QByteArray::number(n) + "\r\n";
    return lines;
}

// The store's file after the list is written key by key: kCleared deletes,
// then one write per value.
void oneByOne(IniStore &store, const QString &section, const QStringList &values) {
    // All 101 deletes are made whether or not the keys exist; a missing key leaves the file as it
    // was.
    for (int number = 1; number <= kCleared; ++number)
        store.deleteKey(section, u"subj"_s + QString::number(number));
    // After the clearing, each value is written to subj1, subj2, … in order through the ordinary
    // insert rules.
    for (int i = 0; i < values.size(); ++i)
        store.writeString(section, u"subj"_s + QString::number(i + 1), values.at(i));
}

} // namespace

class TestListReplace : public QObject {
    Q_OBJECT
  private slots:
    void sameBytesAsOneByOne_data();
    void sameBytesAsOneByOne();
    void oneReplaceOfTheFile();
    void refusedWrite_data();
    void refusedWrite();
};

void TestListReplace::sameBytesAsOneByOne_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("values");

    // An empty value and a Cyrillic one cover empty lines and the file's coding.
    const QStringList three = {u"a"_s, QString(), u"Отчёт"_s};
    const QByteArray other = "[other]\r\nsubj1=keep\r\n";
    // clang-format off
    QTest::newRow("missing file") << false << QByteArray() << u"subj"_s << three;
    // The check on whether each file exists shows whether either path created the file.
    QTest::newRow("missing file, no values") << false << QByteArray() << u"subj"_s << QStringList();
    QTest::newRow("missing section") << true << other << u"subj"_s << three;
    QTest::newRow("missing section, no line end") << true << "[other]\r\nk=v"_ba << u"subj"_s << three;
    QTest::newRow("keys out of order") << true << "[subj]\r\n" + keyLines("subj", {3, 1, 2}) << u"subj"_s << three;
    QTest::newRow("gaps") << true << "[subj]\r\n" + keyLines("subj", {1, 4, 9}) + "x=y\r\n" << u"subj"_s << three;
    // Keys 99 to 101 are cleared and rewritten among the 100 values; 102 and 105 lie past kCleared
    // and stay.
    QTest::newRow("keys beyond 101") << true << "[subj]\r\n" + keyLines("subj", {99, 100, 101, 102, 105}) << u"subj"_s << numbered(u"n"_s, 100);
    QTest::newRow("other sections after it") << true << "[subj]\r\nsubj1=old\r\n\r\n" + other + "[last]\r\n" << u"subj"_s << three;
    // Padding around the header and capital letters in section and key must be matched as the
    // single calls match them.
    QTest::newRow("section spelt otherwise") << true << " [SUBJ] \r\nSUBJ2=old\r\n" + other << u"Subj"_s << three;
    QTest::newRow("second occurrence untouched") << true << "[subj]\r\n[s]\r\n[Subj]\r\nsubj1=x\r\n"_ba << u"subj"_s << three;
    // One delete removes only the first subj1 line, so the write then replaces the line that is
    // left; the one replace must give the same bytes.
    QTest::newRow("duplicate key") << true << "[subj]\r\nsubj1=a\r\nsubj1=b\r\n"_ba << u"subj"_s << three;
    QTest::newRow("comments, padding, odd line ends") << true << "[subj]  \r\n;subj1=c\nsubj2 = p \rjunk\r\n\r\n"_ba << u"subj"_s << three;
    QTest::newRow("no values") << true << "[subj]\r\n" + keyLines("subj", {1, 2, 102}) + other << u"subj"_s << QStringList();
    QTest::newRow("no values, nothing to clear") << true << other << u"subj"_s << QStringList();
    // clang-format on
}

// Two files start from the same bytes; one is edited call by call, the other with one
// replaceNumberedList, and both existence and bytes must agree.
void TestListReplace::sameBytesAsOneByOne() {
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QStringList, values);
    const TestAppDir dir;
    IniStore expected(dir.file(u"expected.ini"_s));
    IniStore replaced(dir.file(u"replaced.ini"_s));
    if (fileExists) {
        QVERIFY(writeFile(expected.filePath(), before));
        QVERIFY(writeFile(replaced.filePath(), before));
    }

    oneByOne(expected, section, values);
    replaced.replaceNumberedList(section, u"subj"_s, values, kCleared);

    QCOMPARE(QFile::exists(replaced.filePath()), QFile::exists(expected.filePath()));
    QCOMPARE(fileBytes(replaced.filePath()), fileBytes(expected.filePath()));
}

void TestListReplace::oneReplaceOfTheFile() {
    const TestAppDir dir;
    IniStore store(dir.file(u"lorvane.ini"_s));
    QVERIFY(writeFile(store.filePath(), "[subj]\r\n" + keyLines("subj", {1, 2, 3}) + "[x]\r\n"));
    FileReplaces replaces(store.filePath());
    QVERIFY(replaces.isValid());

    // Replacing three keys with 100 values, which as single calls would be 101 deletes and 100
    // writes, must count as one replace.
    store.replaceNumberedList(u"subj"_s, u"subj"_s, numbered(u"s"_s, 100), kCleared);
    QCOMPARE(replaces.take(), 1);
    QCOMPARE(store.readNumberedList(u"subj"_s, u"subj"_s), numbered(u"s"_s, 100));

    // Nothing to write and nothing to clear leaves the file alone.
    store.replaceNumberedList(u"x"_s, u"subj"_s, {}, kCleared);
    QCOMPARE(replaces.take(), 0);
}

// With values to write the call reports the path; with none, only clearing happens, and it fails
// as silently as deleteKey does.
void TestListReplace::refusedWrite_data() {
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("error");
    QTest::newRow("values to write") << QStringList{u"new"_s} << u"Unable to write to %1"_s;
    QTest::newRow("only clearing, as deletes") << QStringList() << QString();
}

void TestListReplace::refusedWrite() {
    QFETCH(QStringList, values);
    QFETCH(QString, error);
    const TestAppDir dir;
    IniStore store(dir.file(u"lorvane.ini"_s));
    const QByteArray before = "[subj]\r\nsubj1=old\r\n";
    QVERIFY(writeFile(store.filePath(), before));
    // Owner and group may read but no one may write, so any change would need the refused write.
    QVERIFY(QFile::setPermissions(store.filePath(), QFile::ReadOwner | QFile::ReadGroup));

    const QString thrown =
        errorOf([&] { store.replaceNumberedList(u"subj"_s, u"subj"_s, values, kCleared); });

    // An empty expected text means the call must report nothing.
    QCOMPARE(thrown, error.isEmpty() ? error : error.arg(store.filePath()));
    QCOMPARE(fileBytes(store.filePath()), before);
}

QTEST_GUILESS_MAIN(TestListReplace)
#include "tst_listreplace.moc"
