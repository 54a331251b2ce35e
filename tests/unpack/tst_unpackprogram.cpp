/*
 * Runs the built Linux unpack program as a child process and checks what a recipient would see. A
 * whole series must be restored into a given or new folder, and a broken series refused with
 * nothing written. A missing --to must be refused when no terminal is attached, and so must a
 * target that is a link or a file. An interrupting signal must leave the target as it was.
 * runUnpack starts the program without display variables and with stdin closed, then collects its
 * exit code and output; initTestCase packs the source tree into m_series once, and each test works
 * in its own temporary folders.
 */
#include "SeriesFixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Result of one run; exitCode stays -1 when the program could not start or did not exit normally,
// which fails every exit-code check.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the built Linux unpack as a recipient without a display or a terminal would.
Run runUnpack(const QString &program, const QStringList &arguments) {
    QProcess unpack;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these two variables the program cannot reach a graphical display and must work from
    // its arguments alone.
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    unpack.setProcessEnvironment(env);
    unpack.start(program, arguments);
    // Closing stdin gives the program end-of-file at once, and stdout and stderr are pipes, so no
    // terminal is attached.
    unpack.closeWriteChannel();
    Run run;
    // Waits with no time limit; a crash or failed start returns run with exitCode -1 and empty
    // output.
    if (!unpack.waitForFinished(-1) || unpack.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = unpack.exitCode();
    run.out = QString::fromUtf8(unpack.readAllStandardOutput());
    run.err = QString::fromUtf8(unpack.readAllStandardError());
    return run;
}

const QString kProgram = QStringLiteral(LORVANE_BIN_DIR "/unpack");

} // namespace

class TestUnpackProgram : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void restoresTheSeries();
    void findsTheSeriesInItsOwnFolder();
    void brokenSeriesWritesNothing_data();
    void brokenSeriesWritesNothing();
    void needsAFolderWithoutATerminal();
    void namesWhyTheTargetIsNoFolder_data();
    void namesWhyTheTargetIsNoFolder();
    void signalRemovesStaging_data();
    void signalRemovesStaging();

  private:
    QTemporaryDir m_dir;
    QString m_source;
    QString m_series;
};

void TestUnpackProgram::initTestCase() {
    // Every test runs this binary, so a missing build fails the whole case here.
    QVERIFY(QFileInfo(kProgram).isExecutable());
    m_source = m_dir.filePath(u"source"_s);
    m_series = m_dir.filePath(u"series"_s);
    QVERIFY(fixture::writeSourceTree(m_source));
    QVERIFY(fixture::packSeries(m_source, m_series));
}

void TestUnpackProgram::restoresTheSeries() {
    QTemporaryDir target;
    const Run run = runUnpack(kProgram, {u"--to"_s, target.path(), m_series});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(fixture::treeOf(target.path()), fixture::treeOf(m_source));
    // The source tree holds two files, and the summary must count them and name the target folder.
    QVERIFY2(run.out.contains(u"2 files"_s) && run.out.contains(target.path()),
             qPrintable(run.out));
}

void TestUnpackProgram::findsTheSeriesInItsOwnFolder() {
    QTemporaryDir received;
    QVERIFY(fixture::copySeries(m_series, received.path()));
    // Copied next to the volumes and started without a series argument, the program must find the
    // series in the folder it runs from.
    const QString program = received.filePath(u"unpack"_s);
    QVERIFY(QFile::copy(kProgram, program));
    // The target does not exist yet, so the program must create it, here under a Cyrillic name.
    const QString target = received.filePath(u"Извлечено"_s); // not there yet

    const Run run = runUnpack(program, {u"--to"_s, target});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(fixture::treeOf(target), fixture::treeOf(m_source));
}

void TestUnpackProgram::brokenSeriesWritesNothing_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing middle volume") << u"remove"_s << u"a.7z.002 is missing"_s;
    QTest::newRow("truncated last volume") << u"truncate"_s << u"a.7z.003 is damaged"_s;
    QTest::newRow("forged start header calling for billions of volumes")
        << u"forge"_s << u"a.7z.001 is damaged"_s;
    // This damage passes the series check and shows only while extracting, so whatever was written
    // by then must be taken back.
    QTest::newRow("damaged data, found only while reading")
        << u"corrupt"_s << u"The archive is damaged"_s;
}

void TestUnpackProgram::brokenSeriesWritesNothing() {
    QFETCH(QString, damage);
    QFETCH(QString, message);

    QTemporaryDir place;
    const QString series = place.filePath(u"series"_s);
    const QString target = place.filePath(u"target"_s);
    QVERIFY(fixture::copySeries(m_series, series));
    QVERIFY(QDir().mkpath(target));
    if (damage == u"remove"_s) {
        QVERIFY(QFile::remove(series + u"/a.7z.002"_s));
    } else if (damage == u"forge"_s) {
        QVERIFY(writeFile(series + u"/a.7z.001"_s, fixture::startHeader(quint64(1) << 40)));
    } else if (damage == u"truncate"_s) {
        QFile last(series + u"/a.7z.003"_s);
        // Keeps only the first half of the last volume.
        QVERIFY(last.resize(last.size() / 2));
    } else {
        // Random bytes are stored as they are: this flips one byte of data.bin.
        QByteArray middle = fileBytes(series + u"/a.7z.002"_s);
        middle[50'000] = char(middle[50'000] ^ 0xFF);
        QVERIFY(writeFile(series + u"/a.7z.002"_s, middle));
    }
    // Recorded to prove that the program leaves the series itself untouched.
    const QStringList seriesBefore = fixture::entriesOf(series);

    const Run run = runUnpack(kProgram, {u"--to"_s, target, series});
    QVERIFY(run.exitCode > 0);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(run.err.contains(u"Nothing was extracted"_s), qPrintable(run.err));
    QCOMPARE(fixture::entriesOf(target), QStringList());
    QCOMPARE(fixture::entriesOf(series), seriesBefore);
    // place must hold only series and target, so nothing the program made next to the target is
    // left behind.
    QCOMPARE(fixture::entriesOf(place.path()), QStringList({u"series"_s, u"target"_s}));
}

void TestUnpackProgram::needsAFolderWithoutATerminal() {
    QTemporaryDir place;
    QVERIFY(fixture::copySeries(m_series, place.path()));
    const QStringList before = fixture::entriesOf(place.path());

    // Only the series folder is given, without --to; with no terminal to ask on, the program must
    // refuse and point to --to.
    const Run run = runUnpack(kProgram, {place.path()});
    QVERIFY(run.exitCode > 0);
    QVERIFY2(run.err.contains(u"--to"_s), qPrintable(run.err));
    // Nothing may have been extracted into the series folder itself.
    QCOMPARE(fixture::entriesOf(place.path()), before);
}

void TestUnpackProgram::namesWhyTheTargetIsNoFolder_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // A link is refused even though it leads to an existing folder, and the error must say why.
    QTest::newRow("link to a folder") << u"link"_s << u": it is a link; name the folder"_s;
    QTest::newRow("a file") << u"file"_s << u": a file of that name is there"_s;
}

void TestUnpackProgram::namesWhyTheTargetIsNoFolder() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    QTemporaryDir place;
    const QString target = place.filePath(u"target"_s);
    QVERIFY(QDir().mkpath(place.filePath(u"folder"_s)));
    if (kind == u"link"_s)
        QVERIFY(QFile::link(place.filePath(u"folder"_s), target));
    else
        QVERIFY(writeFile(target, "mine"));

    const Run run = runUnpack(kProgram, {u"--to"_s, target, m_series});
    QVERIFY(run.exitCode > 0);
    // The expected message is the full target path followed by the row's reason.
    QVERIFY2(run.err.contains(u"Cannot create the folder "_s + target + reason),
             qPrintable(run.err));
    // Nothing may have been written through the link into the folder it points at.
    QCOMPARE(fixture::entriesOf(place.filePath(u"folder"_s)), QStringList());
}

void TestUnpackProgram::signalRemovesStaging_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
}

// On a terminal the program asks before it replaces data.bin; the signal
// comes while it waits there, with the rest of the archive in staging.
void TestUnpackProgram::signalRemovesStaging() {
    QFETCH(int, signal);

    QTemporaryDir target;
    QVERIFY(writeFile(target.filePath(u"data.bin"_s), "mine"));
    int terminal = -1;
    int childSide = -1;
    // terminal is the side this test reads; childSide becomes the program's stdin, stdout and
    // stderr, so the program sees a terminal and prompts.
    QCOMPARE(openpty(&terminal, &childSide, nullptr, nullptr, nullptr), 0);
    QProcess unpack;
    // Runs in the child after fork and before the program starts, replacing descriptors 0 to 2
    // with the terminal.
    unpack.setChildProcessModifier([childSide] {
        for (int fd = 0; fd <= 2; ++fd)
            dup2(childSide, fd);
    });
    unpack.start(kProgram, {u"--to"_s, target.path(), m_series});
    // The parent's copy of childSide is closed so that read on terminal fails once the program has
    // exited, ending the loop instead of blocking.
    close(childSide);
    QByteArray shown;
    pollfd waiting{terminal, POLLIN, 0};
    // Reads until the prompt appears; each poll waits up to 60 seconds, and a timeout, an error or
    // the end of output stops the loop and lets the check below fail.
    while (!shown.contains("Overwrite?") && poll(&waiting, 1, 60'000) > 0) {
        char bytes[256];
        const ssize_t got = read(terminal, bytes, sizeof bytes);
        if (got <= 0)
            break;
        shown.append(bytes, got);
    }
    QVERIFY2(shown.contains("data.bin already exists. Overwrite?"), shown.constData());

    // The signal arrives while the program waits for an answer, with the rest of the archive
    // already in staging.
    QCOMPARE(kill(pid_t(unpack.processId()), signal), 0);
    QVERIFY(unpack.waitForFinished(60'000));
    close(terminal);
    // A normal exit with a positive code means the program handled the signal and exited by itself
    // instead of being killed by it.
    QCOMPARE(unpack.exitStatus(), QProcess::NormalExit);
    QVERIFY(unpack.exitCode() > 0);
    // Only the recipient's data.bin remains, unchanged, so the staged files were removed and
    // nothing was replaced.
    QCOMPARE(fixture::entriesOf(target.path()), QStringList{u"data.bin"_s});
    QCOMPARE(fileBytes(target.filePath(u"data.bin"_s)), QByteArray("mine"));
}

QTEST_GUILESS_MAIN(TestUnpackProgram)
#include "tst_unpackprogram.moc"
