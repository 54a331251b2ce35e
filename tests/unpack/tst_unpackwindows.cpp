/*
 * Runs the built unpack.exe under Wine from a console call, using a prefix of its own inside
 * m_dir. It checks three things: a series with a path past the plain Windows length limit is
 * restored; a series with a missing volume is refused without writing anything; and entries whose
 * names are unsafe on Windows are refused. Every Wine call takes its environment from
 * wineEnvironment, so the setup in initTestCase, the runs and cleanupTestCase share one prefix and
 * its wineserver. Host paths are turned into Wine's Z: drive paths with windowsPath before they
 * are passed in.
 */
#include "HostileArchive.h"
#include "SeriesFixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// exitCode stays -1 when Wine could not start or did not exit normally.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

const QString kBuiltProgram = QStringLiteral(LORVANE_BIN_DIR "/unpack.exe");

// Wine shows the root folder as drive Z:.
QString windowsPath(QString path) {
    // For example "/tmp/x/series" becomes "Z:\tmp\x\series"; path is taken by value, so replace
    // changes only the copy.
    return u"Z:"_s + path.replace(u'/', u'\\');
}

// Deeper than the 260 characters of a plain Windows path, in Cyrillic.
QString longPath() {
    QStringList parts{u"Длинный путь"_s};
    // Seven folder levels with long Cyrillic names, then the file, so the restored path exceeds
    // 260 characters, which restoresTheSeries checks.
    for (int i = 1; i <= 6; ++i)
        parts << u"вложенная папка номер %1 с длинным именем"_s.arg(i);
    return parts.join(u'/') + u"/последний файл.txt"_s;
}

// Past the about 4,000 characters a path may have under Wine: 17 folders of 240.
QString deepName() {
    QStringList parts;
    // Folders are named by 240 repetitions of a through q; 17 × 240 characters plus 17 backslashes
    // and "deep.txt" come to 4,105 characters.
    for (int i = 0; i < 17; ++i)
        parts << QString(240, QChar(u'a' + i));
    return parts.join(u'\\') + u"\\deep.txt"_s;
}

} // namespace

// The Windows unpack.exe under Wine, from a console call as a recipient's
// script would make it.
class TestUnpackWindows : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase();
    void restoresTheSeries();
    void brokenSeriesWritesNothing_data();
    void brokenSeriesWritesNothing();
    void refusesHostileNames();

  private:
    QProcessEnvironment wineEnvironment() const;
    bool runWine(const QString &program, const QStringList &arguments) const;
    Run runUnpack(const QStringList &arguments) const;

    QTemporaryDir m_dir;
    QString m_program;
    QString m_source;
    QString m_series;
};

QProcessEnvironment TestUnpackWindows::wineEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The prefix lives under m_dir, so each run starts with a fresh one and no Wine setup outside
    // it is read or changed.
    env.insert(u"WINEPREFIX"_s, m_dir.filePath(u"wineprefix"_s));
    // Silences Wine's debug output so stderr carries only the program's own messages.
    env.insert(u"WINEDEBUG"_s, u"-all"_s);
    env.insert(u"WINEDLLOVERRIDES"_s, u"mscoree,mshtml="_s); // no offer of Mono or Gecko
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    return env;
}

// Runs a Wine tool to its end; true when it ended normally with exit code 0.
bool TestUnpackWindows::runWine(const QString &program, const QStringList &arguments) const {
    QProcess tool;
    tool.setProcessEnvironment(wineEnvironment());
    tool.start(program, arguments);
    tool.closeWriteChannel();
    return tool.waitForFinished(-1) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

Run TestUnpackWindows::runUnpack(const QStringList &arguments) const {
    QProcess wine;
    wine.setProcessEnvironment(wineEnvironment());
    // LORVANE_WINE names the wine launcher; the Windows program is its first argument, followed by
    // the program's own arguments.
    wine.start(QStringLiteral(LORVANE_WINE), QStringList{m_program} + arguments);
    wine.closeWriteChannel();
    Run run;
    if (!wine.waitForFinished(-1) || wine.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = wine.exitCode();
    run.out = QString::fromUtf8(wine.readAllStandardOutput());
    run.err = QString::fromUtf8(wine.readAllStandardError());
    return run;
}

void TestUnpackWindows::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_program = m_dir.filePath(u"program/unpack.exe"_s);
    QVERIFY(QDir().mkpath(m_dir.filePath(u"program"_s)));
    QVERIFY(QFile::copy(kBuiltProgram, m_program));
    m_source = m_dir.filePath(u"source"_s);
    m_series = m_dir.filePath(u"series"_s);
    QVERIFY(fixture::writeSourceTree(m_source));
    // Adds a third file, deep under longPath, to the two of the source tree before packing, so the
    // series carries a path longer than 260 characters.
    QVERIFY(writeFile(m_source + u'/' + longPath(), "в конце длинного пути"));
    QVERIFY(fixture::packSeries(m_source, m_series));
    QCOMPARE(QDir(m_series).entryList(QDir::Files),
             QStringList({u"a.7z.001"_s, u"a.7z.002"_s, u"a.7z.003"_s}));
    // A new prefix is set up by the first program run in it; set up in the
    // middle of a test run it has come out without its system DLLs. Set it
    // up once here and wait until every Wine process of it has ended.
    QVERIFY(runWine(QStringLiteral(LORVANE_WINE), {u"wineboot"_s, u"--init"_s}));
    // wineserver -w returns only when every process of the prefix has ended, so no setup work is
    // still running when the first test starts.
    QVERIFY(runWine(QStringLiteral(LORVANE_WINESERVER), {u"-w"_s}));
}

void TestUnpackWindows::cleanupTestCase() {
    QProcess server;
    server.setProcessEnvironment(wineEnvironment());
    // Stops the prefix's wineserver and whatever still runs in it before m_dir, with the prefix,
    // is removed; the result is not checked.
    server.start(QStringLiteral(LORVANE_WINESERVER), {u"-k"_s});
    server.waitForFinished(-1);
}

void TestUnpackWindows::restoresTheSeries() {
    // The target does not exist yet and has a Cyrillic name with a space.
    const QString target = m_dir.filePath(u"Извлечено сюда"_s);
    const Run run = runUnpack({u"--to"_s, windowsPath(target), windowsPath(m_series)});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QCOMPARE(fixture::treeOf(target), fixture::treeOf(m_source));
    // Confirms that the long file's Windows path really exceeds the 260-character limit.
    QVERIFY(windowsPath(target + u'/' + longPath()).size() > 260);
    // Three files now: the two of the source tree and the long-path one.
    QVERIFY2(run.out.contains(u"3 files"_s) && run.out.contains(windowsPath(target)),
             qPrintable(run.out));
}

void TestUnpackWindows::brokenSeriesWritesNothing_data() {
    QTest::addColumn<QString>("missing");
    QTest::newRow("missing middle volume") << u"a.7z.002"_s;
    QTest::newRow("missing last volume") << u"a.7z.003"_s;
}

void TestUnpackWindows::brokenSeriesWritesNothing() {
    QFETCH(QString, missing);

    QTemporaryDir place;
    const QString series = place.filePath(u"series"_s);
    const QString target = place.filePath(u"target"_s);
    QVERIFY(fixture::copySeries(m_series, series));
    // Unlike the Linux test, target is not created beforehand, so it must not appear at all.
    QVERIFY(QFile::remove(series + u'/' + missing));

    const Run run = runUnpack({u"--to"_s, windowsPath(target), windowsPath(series)});
    QVERIFY(run.exitCode > 0);
    QVERIFY2(run.err.contains(missing + u" is missing"_s), qPrintable(run.err));
    QVERIFY2(run.err.contains(u"Nothing was extracted"_s), qPrintable(run.err));
    // Only series may be in place, since the target folder was never made.
    QCOMPARE(fixture::entriesOf(place.path()), QStringList{u"series"_s});
}

void TestUnpackWindows::refusesHostileNames() {
    QTemporaryDir place;
    const QString target = place.filePath(u"target"_s);
    QVERIFY(QDir().mkpath(target));
    // Wine gives this the short name LONG~LMQ.TXT, as Windows would give it LONGFI~1.TXT.
    QVERIFY(writeFile(target + u"/LongFileName.txt"_s, "the recipient's own"));
    // Each name breaks a Windows rule: drive prefixes, a parent step, colons for alternate
    // streams, a reserved device name, a case twin, a symbolic link, a short name reaching an
    // existing file and a path beyond Wine's limit; only good.txt and Readme.txt are plain.
    QList<hostile::Entry> entries{hostile::file(u"C:x.txt"_s, "drive"),
                                  hostile::file(u"C:\\evil.txt"_s, "drive root"),
                                  hostile::file(u"..\\escape.txt"_s, "up"),
                                  hostile::file(u"a:stream"_s, "stream"),
                                  hostile::file(u"notes.txt:hidden"_s, "stream"),
                                  hostile::file(u"CON.txt"_s, "device"),
                                  hostile::file(u"Readme.txt"_s, "first"),
                                  hostile::file(u"README.TXT"_s, "twin"),
                                  hostile::link(u"link"_s, u"Readme.txt"_s),
                                  hostile::file(u"LONG~LMQ.TXT"_s, "short"),
                                  hostile::file(deepName(), "deep"),
                                  hostile::file(u"good.txt"_s, "good")};
    // Further reserved names, among them COM and LPT followed by superscript digits, which Windows
    // also treats as devices.
    const QStringList devices{u"CONIN$"_s, u"CONOUT$"_s,   u"CLOCK$"_s,    u"COM0"_s,
                              u"LPT0"_s,   u"COM\u00B9"_s, u"LPT\u00B2"_s, u"COM\u00B3.txt"_s};
    for (const QString &device : devices)
        entries.insert(0, hostile::file(device, "device"));
    QVERIFY(hostile::writeSeries(place.filePath(u"a.7z.001"_s), entries));

    // The folder holding a.7z.001 is passed as the series.
    const Run run = runUnpack({u"--to"_s, windowsPath(target), windowsPath(place.path())});
    // Exactly 1 here, while the other failing runs only need a positive code.
    QCOMPARE(run.exitCode, 1);
    QStringList said{
        u"C:x.txt (starts with a drive letter)"_s,
        u"C:\\evil.txt (starts with a drive letter)"_s,
        u"..\\escape.txt (climbs out of the folder"_s,
        u"a:stream (starts with a drive letter)"_s,
        u"notes.txt:hidden (holds \":\", which would write an alternate data stream)"_s,
        u"CON.txt (a reserved device name on Windows)"_s,
        u"(differs only in case from an earlier entry)"_s,
        u"Not made:\n  link (a symbolic link; links are not made on Windows)"_s,
        u"Already there and kept as they were:\n  LongFileName.txt (the file the name "
        u"LONG~LMQ.TXT leads to)"_s,
        deepName().left(200)};
    for (const QString &device : devices)
        said << device + u" (a reserved device name on Windows)"_s;
    for (const QString &line : said)
        QVERIFY2(run.out.contains(line), qPrintable(run.out + run.err));
    // The recipient's file, which the short name LONG~LMQ.TXT leads to, keeps its contents.
    QCOMPARE(fileBytes(target + u"/LongFileName.txt"_s), QByteArray("the recipient's own"));
    const QStringList arrived = fixture::entriesOf(target);
    // Three entries end up in target, among them good.txt and the recipient's LongFileName.txt.
    QCOMPARE(arrived.size(), 3);
    QVERIFY2(arrived.contains(u"good.txt"_s), qPrintable(arrived.join(u", "_s)));
    // place holds only the volume and target, so ..\escape.txt did not land beside them.
    QCOMPARE(fixture::entriesOf(place.path()), QStringList({u"a.7z.001"_s, u"target"_s}));
    const QString driveC = m_dir.filePath(u"wineprefix/drive_c"_s);
    // The drive-letter and stream entries must not have written into Wine's C: drive.
    for (const QString &name : {u"x.txt"_s, u"evil.txt"_s, u"stream"_s})
        QVERIFY2(!QFileInfo::exists(driveC + u'/' + name), qPrintable(name));
}

QTEST_GUILESS_MAIN(TestUnpackWindows)
#include "tst_unpackwindows.moc"
