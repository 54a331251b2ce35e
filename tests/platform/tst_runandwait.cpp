/*
 * Checks that outside programs are run and waited for. buildCommandLine must quote the path and
 * cut the line at 255 characters, and quotedArgument text must split back intact with
 * QProcess::splitCommand. The other tests run copies of a probe program whose file name picks what
 * it does. They check that runAndWaitCapturing runs the program in its own folder, reports its
 * exit code and both output streams, and calls the caller's step while waiting. They also check
 * that the program gets end of input when it asks, and that programs which cannot start are
 * reported. Folder names from HostileFolders test the quoting.
 */
#include "platform/RunAndWait.h"

#include "HostileFolders.h"
#include "TestAppDir.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The test helper program (tests/tools/probe.cpp) copied to folder under
// name, which chooses what it does; the copy's path.
QString placeProbe(const QString &folder, const QString &name) {
    // The copy keeps the probe's suffix, such as .exe, so that it stays runnable; an empty result
    // on a failed copy lets callers check.
    const QString probe = TestTools::handedIn("LORVANE_TEST_PROBE");
    const QString suffix = QFileInfo(probe).suffix();
    const QString path = folder + name + (suffix.isEmpty() ? QString() : u'.' + suffix);
    return QFile::copy(probe, path) ? path : QString();
}

// Text lines as the probe writes them: its standard streams end a line with
// CR LF on Windows.
QByteArray probeLines(QByteArray text) {
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

} // namespace

class TestRunAndWait : public QObject {
    Q_OBJECT
  private slots:
    void commandLine_data();
    void commandLine();
    void quotedArgumentSurvivesSplitting_data();
    void quotedArgumentSurvivesSplitting();
    void runsInTheProgramsFolder_data();
    void runsInTheProgramsFolder();
    void cutCommandLineIsWhatRuns();
    void reportsExitCodeAndOutput();
    void callsWhileWaitingUntilTheEnd();
    void questionsMeetEndOfInput();
    void cannotStart_data();
    void cannotStart();
};

void TestRunAndWait::commandLine_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("expected");

    // The path goes in double quotes followed by one space, then params as given, so a leading
    // space in params gives two spaces.
    QTest::newRow("empty params: quoted path and a space")
        << u"/opt/app/del.bat"_s << QString() << u"\"/opt/app/del.bat\" "_s;
    QTest::newRow("params follow the space")
        << u"/opt/app/7za"_s << u" a x"_s << u"\"/opt/app/7za\"  a x"_s;
    const QString longParams(300, u'p');
    // 300 characters of params push the line past 255 characters, so only its first 255 remain.
    QTest::newRow("cut to 255 characters")
        << u"/p"_s << longParams << QString(u"\"/p\" "_s + longParams).left(255);
}

void TestRunAndWait::commandLine() {
    QFETCH(QString, program);
    QFETCH(QString, params);
    QFETCH(QString, expected);
    QCOMPARE(buildCommandLine(program, params), expected);
}

void TestRunAndWait::quotedArgumentSurvivesSplitting_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("blanks") << u"/a b/c  d"_s;
    QTest::newRow("quote inside") << u"/a\"b/c"_s;
    QTest::newRow("quote at the end") << u"/ab\""_s;
    QTest::newRow("quotes in a row") << u"/a\"\"\"b"_s;
    QTest::newRow("shell characters") << u"/$x;`y`'z'&|"_s;
}

void TestRunAndWait::quotedArgumentSurvivesSplitting() {
    QFETCH(QString, text);
    // The quoted text followed by another word must split back into exactly the original text and
    // "next".
    const QStringList split = QProcess::splitCommand(QString(quotedArgument(text) + u" next"_s));
    QCOMPARE(split, QStringList({text, u"next"_s}));
}

void TestRunAndWait::runsInTheProgramsFolder_data() {
    QTest::addColumn<QString>("folderName");
    for (const HostileFolder &folder : hostileFolderNames())
        QTest::newRow(folder.row) << folder.name;
}

void TestRunAndWait::runsInTheProgramsFolder() {
    QFETCH(QString, folderName);
    TestAppDir app;
    // The path ends in '/', because placeProbe appends the program name directly.
    const QString folder = app.file(folderName + u'/');
    QVERIFY(QDir().mkpath(folder));
    const QString program = placeProbe(folder, u"where"_s);
    QVERIFY(!program.isEmpty());
    // The test's current folder differs from the program's folder, so the probe's answer shows
    // where it was run.
    QVERIFY(QDir::currentPath() != QDir(folder).canonicalPath());

    const RunOutcome outcome = runAndWaitCapturing(program, QString(), kShowHide);

    QVERIFY(outcome.started);
    // Canonical paths make the comparison ignore symbolic links and separators; trimmed drops the
    // line end.
    QCOMPARE(QDir(QString::fromUtf8(outcome.output.trimmed())).canonicalPath(),
             QDir(folder).canonicalPath());
}

void TestRunAndWait::cutCommandLineIsWhatRuns() {
    TestAppDir app;
    const QString program = placeProbe(app.path(), u"args"_s);
    QVERIFY(!program.isEmpty());
    const QString params = u"one "_s + QString(300, u'x');

    const RunOutcome outcome = runAndWaitCapturing(program, params, kShowNormal);

    // The last word of the cut command line is what the program must receive as its last argument;
    // the output expected has each argument followed by '|'.
    const QString lastArgument = buildCommandLine(program, params).section(u' ', -1);
    QCOMPARE(QString::fromLocal8Bit(outcome.output), u"one|"_s + lastArgument + u'|');
    QVERIFY(lastArgument.size() < 300);
}

void TestRunAndWait::reportsExitCodeAndOutput() {
    TestAppDir app;
    const QString program = placeProbe(app.path(), u"fails"_s);

    const RunOutcome outcome = runAndWaitCapturing(program, QString(), kShowHide);

    QVERIFY(outcome.started);
    QVERIFY(!outcome.crashed);
    QCOMPARE(outcome.exitCode, 3);
    QCOMPARE(outcome.output, probeLines("out\nerr\n"));
    // RunAndWait answers true although the exit code is 3.
    QVERIFY(RunAndWait(program, QString(), kShowHide));
}

void TestRunAndWait::callsWhileWaitingUntilTheEnd() {
    // The program ends only once the caller's step has run (or gives up after 20 s).
    TestAppDir app;
    const QString program = placeProbe(app.path(), u"waits"_s);
    int calls = 0;
    // Writing the file "go" is the step the waiting program needs before it ends.
    const RunOutcome outcome = runAndWaitCapturing(program, QString(), kShowNormal, [&] {
        ++calls;
        writeFile(app.file(u"go"_s), {});
    });
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY(calls > 0);
}

void TestRunAndWait::questionsMeetEndOfInput() {
    TestAppDir app;
    const QString program = placeProbe(app.path(), u"asks"_s);
    const RunOutcome outcome = runAndWaitCapturing(program, QString(), kShowNormal);
    // The run ends although the program asks for input.
    QCOMPARE(outcome.output, probeLines("[]\n"));
}

void TestRunAndWait::cannotStart_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing program") << u"missing"_s << QByteArray();
    // A file that exists but is a text file, not a program.
    QTest::newRow("not executable") << u"plain.txt"_s << QByteArray("echo hi\n");
}

void TestRunAndWait::cannotStart() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    TestAppDir app;
    if (!content.isEmpty())
        QVERIFY(writeFile(app.file(name), content));
    // The callback must never run when the program does not start.
    bool waited = false;
    const RunOutcome outcome =
        runAndWaitCapturing(app.file(name), QString(), kShowNormal, [&] { waited = true; });
    QVERIFY(!outcome.started);
    QVERIFY(!waited);
    QVERIFY(!RunAndWait(app.file(name), QString(), kShowNormal));
}

// QTEST_GUILESS_MAIN creates only a QCoreApplication, since these tests use no widgets.
QTEST_GUILESS_MAIN(TestRunAndWait)
#include "tst_runandwait.moc"
