/*
 * Tests the split archive end to end: how numbered volumes are named and found on disk, how a
 * typed part size is read, the bytes of the list file, and PackFiles run against a real archiver.
 * PackFiles takes the program folder (ending in '/'), the files to send and a part size in KB. It
 * writes a list file, makes the volumes in the work folder, removes the list and returns the
 * volume paths; it reports a failure by throwing an AppError. Each pack test calls PrepareWorkDir
 * first, then checks the volumes on disk, the returned paths and that no list file is left, and
 * where it packs real data it unpacks the volumes with the system archiver to compare bytes.
 */
#include "series/Volumes.h"
#include "settings/AppError.h"

#include "series/WorkDir.h"

#include "SystemTraits.h"
#include "TestAppDir.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// "ok" when the call returns, else the text of the refusal it throws
// (an error of another kind is marked as such).
template <typename Call> QString outcomeOf(Call call) {
    const std::optional<AppError> failure = failureOf(call);
    if (!failure)
        return u"ok"_s;
    // Tests match on this text. A refusal gives its bare message, while any other error is
    // prefixed with "error: ", so an expected lead at the start of the result also proves the
    // failure was a refusal.
    return failure->isRefusal() ? failure->message() : u"error: "_s + failure->message();
}

QStringList filesIn(const QString &dir) {
    // Lists only plain, non-hidden files, sorted by name, so the result can be compared with a
    // literal list in a fixed order.
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// Unpacks the series with the system 7-Zip; true when it reports success.
bool unpack(const QString &firstVolume, const QString &targetDir) {
    QProcess sevenZip;
    // "x" extracts with stored paths and "-y" answers yes to every prompt. The target folder is
    // joined to "-o" with no blank between them. Only the first volume is named; the archiver
    // opens the rest of the series from it.
    sevenZip.start(TestTools::archiver(), {u"x"_s, u"-y"_s, u"-o"_s + targetDir, firstVolume});
    // waitForFinished(-1) waits with no time limit. It returns false if the program never started,
    // so a missing archiver counts as a failure instead of hanging the test.
    return sevenZip.waitForFinished(-1) && sevenZip.exitStatus() == QProcess::NormalExit &&
           sevenZip.exitCode() == 0;
}

} // namespace

class TestVolumes : public QObject {
    Q_OBJECT
  private slots:
    void correctExt_data();
    void correctExt();
    void volumesWalkToTheFirstGap();
    void partSize_data();
    void partSize();
    void listFileLines();

    void packsIntoVolumesThatRestore_data();
    void packsIntoVolumesThatRestore();
    void singleVolumeIsNamed001();
    void emptyListIsNoError();
    void runsTheCallersStepBeforeTheListGoes();
    void archiverFailureIsReported_data();
    void archiverFailureIsReported();
    void refusesNamesTheListCannotCarry_data();
    void refusesNamesTheListCannotCarry();
    void refusesAFolderTooLongForTheCommandLine();
};

// CorrectExt pads with leading zeros to three digits but never cuts a wider number: 42 gives "042"
// and 1000 stays "1000". VolumePath adds "a.7z." and that text straight after the folder, so the
// folder must end in '/'.
void TestVolumes::correctExt_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << u"001"_s;
    QTest::newRow("9") << 9 << u"009"_s;
    QTest::newRow("10") << 10 << u"010"_s;
    QTest::newRow("42") << 42 << u"042"_s;
    QTest::newRow("99") << 99 << u"099"_s;
    QTest::newRow("100") << 100 << u"100"_s;
    QTest::newRow("1000") << 1000 << u"1000"_s;
}

void TestVolumes::correctExt() {
    QFETCH(int, n);
    QFETCH(QString, text);
    QCOMPARE(CorrectExt(n), text);
    QCOMPARE(VolumePath(u"/w/temp/"_s, n), u"/w/temp/a.7z."_s + text);
}

void TestVolumes::volumesWalkToTheFirstGap() {
    TestAppDir app;
    const QString workDir = WorkDirOf(app.path());
    // A work folder that does not exist gives an empty list, not an error.
    QCOMPARE(volumesIn(workDir), QStringList()); // no folder at all
    QVERIFY(QDir().mkpath(workDir));
    QCOMPARE(volumesIn(workDir), QStringList());
    for (int n : {1, 2, 4})
        QVERIFY(writeFile(VolumePath(workDir, n), "v"));
    // Volumes 1, 2 and 4 exist, but the walk stops at the missing 3, so the orphaned 4 is left
    // out.
    QCOMPARE(volumesIn(workDir), QStringList({VolumePath(workDir, 1), VolumePath(workDir, 2)}));
}

// A whole number with an optional sign and leading blanks is taken as it is, including zero and
// negatives (PackFiles refuses those later). Anything else falls back to 1000: a trailing blank, a
// unit, a decimal point, a group separator, or a value past 2147483647.
void TestVolumes::partSize_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kb");
    QTest::newRow("typed") << u"250"_s << 250;
    QTest::newRow("initial") << u"1000"_s << 1000;
    QTest::newRow("empty item") << QString() << 1000;
    QTest::newRow("letters") << u"abc"_s << 1000;
    QTest::newRow("zero") << u"0"_s << 0;
    QTest::newRow("negative") << u"-5"_s << -5;
    QTest::newRow("plus sign") << u"+5"_s << 5;
    QTest::newRow("leading blanks") << u"  300"_s << 300;
    QTest::newRow("trailing blank") << u"300 "_s << 1000;
    QTest::newRow("unit") << u"300k"_s << 1000;
    QTest::newRow("decimal") << u"2.5"_s << 1000;
    QTest::newRow("group separator") << u"1,000"_s << 1000;
    QTest::newRow("largest") << u"2147483647"_s << 2147483647;
    QTest::newRow("beyond 32 bits") << u"2147483648"_s << 1000;
    QTest::newRow("sign only") << u"-"_s << 1000;
}

void TestVolumes::partSize() {
    QFETCH(QString, text);
    QFETCH(int, kb);
    QCOMPARE(ReadPartSize(text), kb);
}

void TestVolumes::listFileLines() {
    // An empty list gives no bytes at all rather than a lone line break, and every path, the last
    // one included, ends in CR LF.
    QCOMPARE(listFileBytes({}), QByteArray());
    // UTF-8 on every system, as the archiver reads list files.
    QCOMPARE(listFileBytes({u"/a b/c.txt"_s, u"/x/Отчёт.doc"_s, u"/top"_s}),
             QByteArray("/a b/c.txt\r\n/x/\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.doc\r\n"
                        "/top\r\n"));
}

void TestVolumes::packsIntoVolumesThatRestore_data() {
    QTest::addColumn<QString>("folderName");
    QTest::newRow("plain folder") << u"app"_s;
    // The folder name holds blanks, double and single quotes, '$' and ';', characters that shells
    // and command lines treat specially.
    QTest::newRow("blanks and quotes") << u"my \"odd\" app's $dir; x"_s;
}

void TestVolumes::packsIntoVolumesThatRestore() {
    QFETCH(QString, folderName);
    if (folderName.contains(u'"') && !fileNamesHoldAnyCharacter())
        QSKIP("This system's folder names hold no '\"'");
    TestAppDir base;
    // Ends in '/' because WorkDirOf and VolumePath add names straight after the folder.
    const QString appDir = base.file(folderName) + u'/';
    QVERIFY(QDir().mkpath(appDir));
    // The folder gets an archiver of its own; without one, PackFiles reports that the archiver
    // could not be started.
    QVERIFY(TestAppDir::addArchiver(appDir));
    PrepareWorkDir(appDir);
    const QString workDir = WorkDirOf(appDir);
    const QString sources = base.file(u"files to send/"_s);
    QVERIFY(QDir().mkpath(sources));
    // Seeded random bytes hardly compress. 150000 + 100000 = 250000 bytes split into 100 KB parts
    // of 102400 bytes gives two full volumes and a third of about 45200 bytes plus headers, so
    // there are exactly three volumes.
    const QByteArray first = randomBytes(150000, 1);
    const QByteArray second = randomBytes(100000, 2);
    QVERIFY(writeFile(sources + u"first file.bin"_s, first));
    QVERIFY(writeFile(sources + u"Второй.bin"_s, second));

    QStringList made;
    const QString result = outcomeOf([&] {
        made = PackFiles(appDir, {sources + u"first file.bin"_s, sources + u"Второй.bin"_s}, 100);
    });

    QCOMPARE(result, u"ok"_s);
    QCOMPARE(filesIn(workDir), QStringList({u"a.7z.001"_s, u"a.7z.002"_s, u"a.7z.003"_s}));
    // Only the first volume is checked against the limit of 100 * 1024 bytes; the last one holds
    // only the remainder.
    QVERIFY(QFileInfo(VolumePath(workDir, 1)).size() <= 100 * 1024);
    QCOMPARE(made,
             QStringList({VolumePath(workDir, 1), VolumePath(workDir, 2), VolumePath(workDir, 3)}));
    // The list file is gone once PackFiles returns.
    QVERIFY(!QFile::exists(listFilePath(appDir)));

    const QString restored = base.file(u"restored/"_s);
    QVERIFY(unpack(VolumePath(workDir, 1), restored));
    QCOMPARE(fileBytes(restored + u"first file.bin"_s), first);
    QCOMPARE(fileBytes(restored + u"Второй.bin"_s), second);
}

void TestVolumes::singleVolumeIsNamed001() {
    // Even a series of one part is named ".001" rather than plain "a.7z", and the archiver can
    // unpack it under that name.
    TestAppDir app(true);
    PrepareWorkDir(app.path());
    QVERIFY(writeFile(app.file(u"small.txt"_s), "hello"));

    QStringList made;
    QCOMPARE(outcomeOf([&] { made = PackFiles(app.path(), {app.file(u"small.txt"_s)}, 1000); }),
             u"ok"_s);

    QCOMPARE(filesIn(WorkDirOf(app.path())), QStringList({u"a.7z.001"_s}));
    QCOMPARE(made, QStringList({VolumePath(WorkDirOf(app.path()), 1)}));
    const QString restored = app.file(u"restored/"_s);
    QVERIFY(unpack(VolumePath(WorkDirOf(app.path()), 1), restored));
    QCOMPARE(fileBytes(restored + u"small.txt"_s), QByteArray("hello"));
}

// An empty file list is not refused. One volume is still written, and the returned path matches
// what volumesIn finds on disk.
void TestVolumes::emptyListIsNoError() {
    TestAppDir app(true);
    PrepareWorkDir(app.path());
    QStringList made;
    QCOMPARE(outcomeOf([&] { made = PackFiles(app.path(), {}, 1000); }), u"ok"_s);
    QCOMPARE(made, QStringList({VolumePath(WorkDirOf(app.path()), 1)}));
    QCOMPARE(volumesIn(WorkDirOf(app.path())), made);
    QVERIFY(!QFile::exists(listFilePath(app.path())));
}

void TestVolumes::runsTheCallersStepBeforeTheListGoes() {
    TestAppDir app(true);
    PrepareWorkDir(app.path());
    QVERIFY(writeFile(app.file(u"small.txt"_s), "hello"));
    QByteArray listSeen;
    bool volumeSeen = false;
    PackHooks hooks;
    // The hook runs after the archiver has written volume 1 but while the list file still exists,
    // so listSeen holds the one path followed by CR LF.
    hooks.afterArchiver = [&] {
        listSeen = fileBytes(listFilePath(app.path()));
        volumeSeen = QFile::exists(WorkDirOf(app.path()) + u"a.7z.001"_s);
    };

    QCOMPARE(outcomeOf([&] { PackFiles(app.path(), {app.file(u"small.txt"_s)}, 1000, hooks); }),
             u"ok"_s);

    QCOMPARE(listSeen, app.file(u"small.txt"_s).toUtf8() + "\r\n");
    QVERIFY(volumeSeen);
}

void TestVolumes::archiverFailureIsReported_data() {
    QTest::addColumn<bool>("withArchiver");
    QTest::addColumn<int>("partSizeKb");
    QTest::addColumn<QString>("vanished"); // a listed file that is not there
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("quoted");

    // Each row has a lead, which starts the message, and a quoted part, which the message must
    // contain somewhere. exitOne is the message for an archiver that exits with code 1.
    const QString notMade = u"The archive was not made"_s;
    // clang-format off
    const QString exitOne = u"The archiver reported an error (exit code 1), so nothing is sent."_s;
    // Part sizes of 0 and -5 are refused before any archive is made, and each message names its
    // cause.
    QTest::newRow("part size 0") << true << 0 << QString() << notMade << u"zero size"_s;
    QTest::newRow("negative part size") << true << -5 << QString() << notMade << u"volume size"_s;
    // A listed file that does not exist makes the archiver exit with code 1, and the message must
    // name that file. The Cyrillic row checks that the name appears as written rather than
    // garbled.
    QTest::newRow("listed file vanished") << true << 1000 << u"gone.txt"_s << exitOne << u"gone.txt"_s;
    QTest::newRow("Cyrillic name as written") << true << 1000 << u"Пропал.txt"_s << exitOne << u"Пропал.txt"_s;
    QTest::newRow("archiver missing") << false << 1000 << QString() << notMade << u"could not be started"_s;
    // clang-format on
}

void TestVolumes::archiverFailureIsReported() {
    QFETCH(bool, withArchiver);
    QFETCH(int, partSizeKb);
    QFETCH(QString, vanished);
    QFETCH(QString, lead);
    QFETCH(QString, quoted);
    // On Windows this converts the text to the OEM code page and reports whether any character was
    // lost. The Cyrillic row is skipped where that code page has no Cyrillic letters.
    if (!consoleOutputHolds(quoted))
        QSKIP("the console's code page lacks letters of this name (shown as written on a system "
              "whose code page has them)");
    TestAppDir app(withArchiver);
    PrepareWorkDir(app.path());
    QVERIFY(writeFile(app.file(u"small.txt"_s), "hello"));
    QStringList files = {app.file(u"small.txt"_s)};
    if (!vanished.isEmpty())
        files.append(app.file(vanished));

    const QString result = outcomeOf([&] { PackFiles(app.path(), files, partSizeKb); });

    // Because outcomeOf prefixes every error that is not a refusal, passing this check also proves
    // the failure was a refusal.
    QVERIFY2(result.startsWith(lead), qPrintable(result));
    QVERIFY2(result.contains(quoted), qPrintable(result));
    // The list file is removed even when packing fails.
    QVERIFY(!QFile::exists(listFilePath(app.path())));
}

// Each name is listed alone, beside a sibling that the archiver would pack in its place.
void TestVolumes::refusesNamesTheListCannotCarry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sibling");
    QTest::addColumn<QString>("reason");
    // A CR or LF would split the name over two lines of the list, and '*' or '?' would be read as
    // a pattern that also matches the sibling. A trailing blank or tab would leave only the
    // sibling's name once cut off.
    QTest::newRow("LF") << u"two\nlines.txt"_s << u"ok.txt"_s << u"line break"_s;
    QTest::newRow("CR") << u"two\rlines.txt"_s << u"ok.txt"_s << u"line break"_s;
    QTest::newRow("star would pack ok.txt too") << u"o*.txt"_s << u"ok.txt"_s << u"pattern"_s;
    QTest::newRow("question mark") << u"ok?txt"_s << u"ok.txt"_s << u"pattern"_s;
    QTest::newRow("blank at the end") << u"x.txt "_s << u"x.txt"_s << u"ends in a blank"_s;
    QTest::newRow("tab at the end") << u"x.txt\t"_s << u"x.txt"_s << u"ends in a blank"_s;
}

void TestVolumes::refusesNamesTheListCannotCarry() {
    QFETCH(QString, name);
    QFETCH(QString, sibling);
    QFETCH(QString, reason);
    // The pattern does not cover the row with a trailing blank, so that row runs on every system.
    if (name.contains(QRegularExpression(u"[\r\n\t*?]"_s)) && !fileNamesHoldAnyCharacter())
        QSKIP("This system's file names hold no line break, tab, '*' or '?'");
    TestAppDir app(true);
    PrepareWorkDir(app.path());
    QVERIFY(writeFile(app.file(name), "x"));
    QVERIFY(writeFile(app.file(sibling), "y"));

    const QString result = outcomeOf([&] { PackFiles(app.path(), {app.file(name)}, 1000); });

    QVERIFY2(result.contains(reason), qPrintable(result));
    // The refusal quotes the full path of the refused file.
    QVERIFY(result.contains(app.file(name)));
    QVERIFY(!QFile::exists(listFilePath(app.path())));
    // Nothing was packed: there is no list file and no volume.
    QCOMPARE(volumesIn(WorkDirOf(app.path())), QStringList());
}

void TestVolumes::refusesAFolderTooLongForTheCommandLine() {
    TestAppDir base;
    // A folder name of 120 characters. Even with an empty file list, PackFiles must refuse it as
    // too long rather than start the archiver, leaving no volume and no list file.
    const QString appDir = base.file(QString(120, u'd')) + u'/';
    QVERIFY(QDir().mkpath(appDir));
    QVERIFY(TestAppDir::addArchiver(appDir));
    PrepareWorkDir(appDir);

    const QString result = outcomeOf([&] { PackFiles(appDir, {}, 1000); });

    QVERIFY2(result.contains(u"too long"_s), qPrintable(result));
    QCOMPARE(volumesIn(WorkDirOf(appDir)), QStringList());
    QVERIFY(!QFile::exists(listFilePath(appDir)));
}

QTEST_GUILESS_MAIN(TestVolumes)
#include "tst_volumes.moc"
