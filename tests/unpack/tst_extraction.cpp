#include "unpack/Extraction.h"

#include "SeriesFixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <archive.h>
#include <archive_entry.h>

using namespace Qt::StringLiterals;

namespace {

struct StoredEntry {
    QString name;
    QByteArray data;
    QString linkTarget; // a symbolic link when set
};

// Writes a one-volume series "a.7z.001" with libarchive's own 7z writer,
// which stores names 7-Zip would never put in an archive.
bool writeSeries(const QString &path, const QList<StoredEntry> &entries)
{
    archive *writer = archive_write_new();
    archive_write_set_format_7zip(writer);
    bool written = archive_write_open_filename(writer, QFile::encodeName(path).constData())
                   == ARCHIVE_OK;
    for (const StoredEntry &stored : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, stored.name.toUtf8().constData());
        if (stored.linkTarget.isEmpty()) {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, stored.data.size());
        } else {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink(entry, stored.linkTarget.toUtf8().constData());
        }
        written = written && archive_write_header(writer, entry) == ARCHIVE_OK
                  && archive_write_data(writer, stored.data.constData(), stored.data.size())
                         == stored.data.size();
        archive_entry_free(entry);
    }
    written = archive_write_close(writer) == ARCHIVE_OK && written;
    archive_write_free(writer);
    return written;
}

} // namespace

class TestExtraction : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void restoresByteForByte();
    void existingFile_data();
    void existingFile();
    void refusesEntriesLeavingTheFolder();
    void linkStaysInside_data();
    void linkStaysInside();

private:
    QTemporaryDir m_dir;
    QString m_source;
    SeriesCheck m_check;
};

void TestExtraction::initTestCase()
{
    m_source = m_dir.filePath(u"source"_s);
    QVERIFY(fixture::writeSourceTree(m_source));
    QVERIFY(fixture::packSeries(m_source, m_dir.filePath(u"series"_s)));
    m_check = checkSeries(m_dir.filePath(u"series"_s));
    QVERIFY2(m_check.isWhole(), qPrintable(m_check.error));
    QCOMPARE(m_check.series.volumes.size(), 3);
}

void TestExtraction::restoresByteForByte()
{
    QTemporaryDir target;
    qint64 lastDone = -1;
    ExtractHooks hooks;
    hooks.progress = [&](qint64 done, qint64 total) {
        QCOMPARE(total, m_check.series.archiveSize);
        lastDone = done;
    };

    const ExtractReport report = extractSeries(m_check.series, target.path(), hooks);
    QVERIFY2(report.isComplete(), qPrintable(report.error));
    QCOMPARE(fixture::treeOf(target.path()), fixture::treeOf(m_source));
    QCOMPARE(fixture::entriesOf(target.path()), fixture::entriesOf(m_source)); // no staging left
    QCOMPARE(report.files, 2);
    QCOMPARE(report.bytes, QFileInfo(m_source + u"/data.bin"_s).size()
                               + QFileInfo(m_source + u'/' + fixture::kCyrillicFile).size());
    QVERIFY(lastDone > 0);
}

void TestExtraction::existingFile_data()
{
    QTest::addColumn<QString>("answer"); // "none": there is no way to ask
    QTest::addColumn<bool>("replaced");
    QTest::newRow("no way to ask: kept") << u"none"_s << false;
    QTest::newRow("declined: kept") << u"no"_s << false;
    QTest::newRow("accepted: replaced") << u"yes"_s << true;
}

void TestExtraction::existingFile()
{
    QFETCH(QString, answer);
    QFETCH(bool, replaced);

    QTemporaryDir target;
    const QByteArray own = "the recipient's own data.bin";
    QVERIFY(fixture::writeFile(target.filePath(u"data.bin"_s), own));
    QStringList asked;
    ExtractHooks hooks;
    if (answer != u"none"_s)
        hooks.confirmOverwrite = [&](const QString &name) {
            asked << name;
            return answer == u"yes"_s;
        };

    const ExtractReport report = extractSeries(m_check.series, target.path(), hooks);
    QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
    QCOMPARE(asked, answer == u"none"_s ? QStringList() : QStringList{u"data.bin"_s});
    QCOMPARE(fixture::readFile(target.filePath(u"data.bin"_s)) != own, replaced);
    QCOMPARE(report.skipped, replaced ? QStringList() : QStringList{u"data.bin"_s});
    QCOMPARE(report.isComplete(), replaced);
    QCOMPARE(fixture::readFile(target.filePath(fixture::kCyrillicFile)),
             fixture::readFile(m_source + u'/' + fixture::kCyrillicFile));
}

void TestExtraction::refusesEntriesLeavingTheFolder()
{
    QTemporaryDir place;
    const QString target = place.filePath(u"target/inner"_s);
    const QString absolute = place.filePath(u"absolute.txt"_s);
    QVERIFY(QDir().mkpath(target));
    QVERIFY(writeSeries(place.filePath(u"a.7z.001"_s),
                        {{u"../escape"_s, "out", {}},
                         {u"ok/../../escape2"_s, "out", {}},
                         {absolute, "out", {}},
                         {u"to-etc"_s, {}, u"/etc"_s},
                         {u"up"_s, {}, u"../.."_s},
                         {u"ok/file"_s, "in", {}},
                         {u"ok/link"_s, {}, u"file"_s}}));
    const SeriesCheck check = checkSeries(place.path());
    QVERIFY2(check.isWhole(), qPrintable(check.error));

    const ExtractReport report = extractSeries(check.series, target);
    QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
    const QString refused = report.refused.join(u'\n');
    QCOMPARE(report.refused.size(), 5);
    for (const QString &name : {u"../escape"_s, u"ok/../../escape2"_s, absolute, u"to-etc"_s,
                                u"up"_s})
        QVERIFY2(refused.contains(name), qPrintable(refused));
    QVERIFY(!report.isComplete());

    QCOMPARE(fixture::entriesOf(place.path()), QStringList({u"a.7z.001"_s, u"target"_s}));
    QCOMPARE(fixture::entriesOf(place.filePath(u"target"_s)), QStringList{u"inner"_s});
    QCOMPARE(fixture::entriesOf(target), QStringList{u"ok"_s});
    QCOMPARE(fixture::readFile(target + u"/ok/file"_s), QByteArray("in"));
    QCOMPARE(QFileInfo(target + u"/ok/link"_s).symLinkTarget(), target + u"/ok/file"_s);
}

void TestExtraction::linkStaysInside_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("inside");
    QTest::newRow("beside") << u"a/link"_s << u"file"_s << true;
    QTest::newRow("up into a sibling folder") << u"a/link"_s << u"../b/file"_s << true;
    QTest::newRow("to the folder itself") << u"a/link"_s << u".."_s << true;
    QTest::newRow("up and out") << u"link"_s << u"../file"_s << false;
    QTest::newRow("out after going down") << u"a/link"_s << u"b/../../../file"_s << false;
    QTest::newRow("absolute") << u"link"_s << u"/etc/passwd"_s << false;
}

void TestExtraction::linkStaysInside()
{
    QFETCH(QString, entry);
    QFETCH(QString, link);
    QFETCH(bool, inside);
    QCOMPARE(::linkStaysInside(entry, link), inside);
}

QTEST_GUILESS_MAIN(TestExtraction)
#include "tst_extraction.moc"
