/*
 * Tests the check run on a multi-volume 7z series before anything is unpacked. It covers how
 * volume suffixes are numbered and which missing or damaged volumes are reported, and in what
 * words. It also covers a path to something other than a regular file standing in a volume's
 * place. initTestCase packs one three-volume series into m_series once. Each test that damages
 * volumes first copies it into its own temporary folder, so m_series stays whole for the tests
 * after it. Expected errors are matched as substrings of check.error, except in forgedStartHeader,
 * which compares the whole text.
 */
#include "unpack/core/SeriesCheck.h"

#include "CoreText.h"
#include "SeriesFixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

class TestSeriesCheck : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void volumeSuffix_data();
    void volumeSuffix();
    void checkSeries_data();
    void checkSeries();
    void acceptsTheFirstVolumeAsPlace();
    void forgedStartHeader_data();
    void forgedStartHeader();
    void refusesVolumesThatAreNoFiles_data();
    void refusesVolumesThatAreNoFiles();

  private:
    // Holds the source tree and the packed series for the whole run, and is removed with
    // everything under it when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_series;
};

void TestSeriesCheck::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_series = m_dir.filePath(u"series"_s);
    QVERIFY(fixture::writeSourceTree(m_dir.filePath(u"source"_s)));
    QVERIFY(fixture::packSeries(m_dir.filePath(u"source"_s), m_series));
    // Later rows name a.7z.002 and a.7z.003 and expect three volumes, so the fixture must produce
    // exactly this split.
    QCOMPARE(QDir(m_series).entryList(QDir::Files),
             QStringList({u"a.7z.001"_s, u"a.7z.002"_s, u"a.7z.003"_s}));
}

void TestSeriesCheck::volumeSuffix_data() {
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("suffix");
    // Suffixes are padded with zeros to at least three digits and grow wider past 999 instead of
    // wrapping, as 1000 gives "1000".
    QTest::newRow("first") << qint64(1) << u"001"_s;
    QTest::newRow("two digits") << qint64(99) << u"099"_s;
    QTest::newRow("three digits") << qint64(100) << u"100"_s;
    QTest::newRow("four digits") << qint64(1000) << u"1000"_s;
}

void TestSeriesCheck::volumeSuffix() {
    QFETCH(qint64, number);
    QFETCH(QString, suffix);
    QCOMPARE(textOf(::volumeSuffix(number)), suffix);
}

void TestSeriesCheck::checkSeries_data() {
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QString>("shortened"); // loses its last 1000 bytes
    QTest::addColumn<bool>("startHeaderFlipped");
    QTest::addColumn<QString>("error");

    // An empty error column means the check must report a whole series.
    QTest::newRow("whole") << QStringList() << QString() << false << QString();
    QTest::newRow("missing middle")
        << QStringList{u"a.7z.002"_s} << QString() << false << u"a.7z.002 is missing"_s;
    // Without a.7z.003 the files on disk end with .002, so the loss can only be found from the
    // size the start header announces.
    QTest::newRow("missing last, known from the start header")
        << QStringList{u"a.7z.003"_s} << QString() << false << u"a.7z.003 is missing"_s;
    QTest::newRow("two missing") << QStringList{u"a.7z.002"_s, u"a.7z.003"_s} << QString() << false
                                 << u"a.7z.002, a.7z.003 are missing"_s;
    QTest::newRow("missing first")
        << QStringList{u"a.7z.001"_s} << QString() << false << u"a.7z.001 is missing"_s;
    // A volume shortened by 1000 bytes must be reported damaged, whether it is the last, a middle
    // or the first one.
    QTest::newRow("truncated last")
        << QStringList() << u"a.7z.003"_s << false << u"a.7z.003 is damaged"_s;
    QTest::newRow("truncated middle")
        << QStringList() << u"a.7z.002"_s << false << u"a.7z.002 is damaged"_s;
    QTest::newRow("truncated first")
        << QStringList() << u"a.7z.001"_s << false << u"a.7z.001 is damaged"_s;
    QTest::newRow("damaged start header")
        << QStringList() << QString() << true << u"a.7z.001 is damaged"_s;
}

void TestSeriesCheck::checkSeries() {
    QFETCH(QStringList, removed);
    QFETCH(QString, shortened);
    QFETCH(bool, startHeaderFlipped);
    QFETCH(QString, error);

    QTemporaryDir dir;
    // Works on a copy so removals, truncation and the flipped bit never reach m_series.
    QVERIFY(fixture::copySeries(m_series, dir.path()));
    for (const QString &name : removed)
        QVERIFY(QFile::remove(dir.filePath(name)));
    if (!shortened.isEmpty()) {
        QFile volume(dir.filePath(shortened));
        QVERIFY(volume.resize(volume.size() - 1000));
    }
    if (startHeaderFlipped) {
        QByteArray first = fileBytes(dir.filePath(u"a.7z.001"_s));
        first[15] = char(first[15] ^ 0x01); // inside the next header offset
        QVERIFY(writeFile(dir.filePath(u"a.7z.001"_s), first));
    }

    const SeriesCheck check = ::checkSeries(pathOf(dir.path()));
    if (error.isEmpty()) {
        // check.error is passed as the failure text, so a wrongly refused series shows why.
        QVERIFY2(check.isWhole(), check.error.c_str());
        QCOMPARE(check.series.volumes.size(), 3u);
        // volumes is ordered and ends with the last volume, as a full path inside the copied
        // folder.
        QCOMPARE(textOf(disk::utf8(check.series.volumes.back())), dir.filePath(u"a.7z.003"_s));
        qint64 seriesSize = 0;
        for (const disk::Path &volume : check.series.volumes)
            seriesSize += QFileInfo(textOf(disk::utf8(volume))).size();
        // archiveSize must equal the summed on-disk sizes of all three volumes.
        QCOMPARE(check.series.archiveSize, seriesSize);
    } else {
        QVERIFY2(textOf(check.error).contains(error), check.error.c_str());
    }
}

void TestSeriesCheck::acceptsTheFirstVolumeAsPlace() {
    // A path to the first volume is accepted in place of the folder and still finds all three
    // volumes.
    const SeriesCheck byVolume = ::checkSeries(pathOf(m_series + u"/a.7z.001"_s));
    QVERIFY2(byVolume.isWhole(), byVolume.error.c_str());
    QCOMPARE(byVolume.series.volumes.size(), 3u);

    const SeriesCheck byLaterVolume = ::checkSeries(pathOf(m_series + u"/a.7z.002"_s));
    // A later volume is no starting point: checking from a.7z.002 must fail.
    QVERIFY(!byLaterVolume.isWhole());
}

void TestSeriesCheck::forgedStartHeader_data() {
    QTest::addColumn<quint64>("nextHeaderOffset");
    QTest::addColumn<QString>("error");
    // With an offset of 2^40 the announced archive would need billions of volumes of the lone
    // volume's size; the check must report this count as damage rather than list missing names.
    QTest::newRow("billions of volumes")
        << (quint64(1) << 40)
        << u"a.7z.001 is damaged: its start header calls for 34359738370 volumes"_s;
    // The 32 and 16 subtracted make the announced archive 32,000 bytes long, a thousand volumes of
    // the lone volume's 32 bytes; with only .001 there, 999 are missing, so five are named and the
    // other 994 counted.
    QTest::newRow("a thousand volumes, one there")
        << quint64(32'000 - 32 - 16)
        << u"a.7z.002, a.7z.003, a.7z.004, a.7z.005, a.7z.006 and 994 more are missing"_s;
}

// A lone 32-byte first volume whose header announces a far larger archive.
void TestSeriesCheck::forgedStartHeader() {
    QFETCH(quint64, nextHeaderOffset);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(u"a.7z.001"_s), fixture::startHeader(nextHeaderOffset)));
    const SeriesCheck check = ::checkSeries(pathOf(dir.path()));
    // Compared whole, so both the wording and the count are fixed.
    QCOMPARE(textOf(check.error), error);
}

void TestSeriesCheck::refusesVolumesThatAreNoFiles_data() {
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO as the first volume") << u"a.7z.001"_s << u"fifo"_s;
    QTest::newRow("FIFO as a later volume") << u"a.7z.002"_s << u"fifo"_s;
    QTest::newRow("link as the first volume") << u"a.7z.001"_s << u"link"_s;
}

// A FIFO in a volume's place once kept the program waiting for ever.
void TestSeriesCheck::refusesVolumesThatAreNoFiles() {
    QFETCH(QString, volume);
    QFETCH(QString, kind);

    QTemporaryDir dir;
    QVERIFY(fixture::copySeries(m_series, dir.path()));
    const QString path = dir.filePath(volume);
    // The real volume is removed first so that mkfifo or link can take its name.
    QVERIFY(QFile::remove(path));
    if (kind == u"fifo"_s)
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(m_series + u'/' + volume, path));

    const SeriesCheck check = ::checkSeries(pathOf(dir.path()));
    // The message must start with the volume's name and the reason, for the first volume as for a
    // later one.
    QVERIFY2(textOf(check.error).startsWith(volume + u" is not a regular file (a link, a FIFO"_s),
             check.error.c_str());
}

QTEST_GUILESS_MAIN(TestSeriesCheck)
#include "tst_seriescheck.moc"
