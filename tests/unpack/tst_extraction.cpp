#include "unpack/Extraction.h"
#include "unpack/UnpackUi.h"

#include "SeriesFixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct StoredEntry {
    QString name;
    QByteArray data;
    QString linkTarget; // a symbolic link when set
};

// Writes a one-volume series "a.7z.001" with libarchive's own 7z writer,
// which stores names 7-Zip would never put in an archive.
bool writeSeries(const QString &path, const QList<StoredEntry> &entries) {
    archive *writer = archive_write_new();
    archive_write_set_format_7zip(writer);
    bool written =
        archive_write_open_filename(writer, QFile::encodeName(path).constData()) == ARCHIVE_OK;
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
        written = written && archive_write_header(writer, entry) == ARCHIVE_OK &&
                  archive_write_data(writer, stored.data.constData(), stored.data.size()) ==
                      stored.data.size();
        archive_entry_free(entry);
    }
    written = archive_write_close(writer) == ARCHIVE_OK && written;
    archive_write_free(writer);
    return written;
}

// Permission bits including setuid, setgid and sticky; -1 when path is missing.
int modeOf(const QString &path) {
    struct stat info;
    return lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

int currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return int(mask);
}

} // namespace

class TestExtraction : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void restoresByteForByte();
    void existingFile_data();
    void existingFile();
    void keepsGoingPastAFailedMove();
    void storedModes_data();
    void storedModes();
    void refusesEntriesLeavingTheFolder();
    void linkStaysInside_data();
    void linkStaysInside();

  private:
    QTemporaryDir m_dir;
    QString m_source;
    SeriesCheck m_check;
};

void TestExtraction::initTestCase() {
    m_source = m_dir.filePath(u"source"_s);
    QVERIFY(fixture::writeSourceTree(m_source));
    QVERIFY(fixture::packSeries(m_source, m_dir.filePath(u"series"_s)));
    m_check = checkSeries(m_dir.filePath(u"series"_s));
    QVERIFY2(m_check.isWhole(), qPrintable(m_check.error));
    QCOMPARE(m_check.series.volumes.size(), 3);
}

void TestExtraction::restoresByteForByte() {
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
    QCOMPARE(report.bytes, QFileInfo(m_source + u"/data.bin"_s).size() +
                               QFileInfo(m_source + u'/' + fixture::kCyrillicFile).size());
    QVERIFY(lastDone > 0);
}

void TestExtraction::existingFile_data() {
    QTest::addColumn<QString>("answer"); // "none": there is no way to ask
    QTest::addColumn<bool>("replaced");
    QTest::newRow("no way to ask: kept") << u"none"_s << false;
    QTest::newRow("declined: kept") << u"no"_s << false;
    QTest::newRow("accepted: replaced") << u"yes"_s << true;
}

void TestExtraction::existingFile() {
    QFETCH(QString, answer);
    QFETCH(bool, replaced);

    QTemporaryDir target;
    const QByteArray own = "the recipient's own data.bin";
    QVERIFY(writeFile(target.filePath(u"data.bin"_s), own));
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
    QCOMPARE(fileBytes(target.filePath(u"data.bin"_s)) != own, replaced);
    QCOMPARE(report.skipped, replaced ? QStringList() : QStringList{u"data.bin"_s});
    QCOMPARE(report.isComplete(), replaced);
    QCOMPARE(fileBytes(target.filePath(fixture::kCyrillicFile)),
             fileBytes(m_source + u'/' + fixture::kCyrillicFile));
}

// The user agrees to replace data.bin while it turns into a folder: moving
// onto it fails, the folder is kept and the rest still arrives.
void TestExtraction::keepsGoingPastAFailedMove() {
    QTemporaryDir target;
    QVERIFY(writeFile(target.filePath(u"data.bin"_s), "old"));
    ExtractHooks hooks;
    hooks.confirmOverwrite = [&](const QString &name) {
        return QFile::remove(target.filePath(name)) &&
               writeFile(target.filePath(name + u"/kept"_s), "kept");
    };

    const ExtractReport report = extractSeries(m_check.series, target.path(), hooks);
    QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
    QCOMPARE(report.failed.size(), 1);
    QVERIFY2(report.failed.first().startsWith(u"data.bin ("_s), qPrintable(report.failed.first()));
    QVERIFY(!report.isComplete());
    QCOMPARE(report.files, 1);
    QCOMPARE(fileBytes(target.filePath(u"data.bin/kept"_s)), QByteArray("kept"));
    QCOMPARE(fileBytes(target.filePath(fixture::kCyrillicFile)),
             fileBytes(m_source + u'/' + fixture::kCyrillicFile));
    QCOMPARE(fixture::entriesOf(target.path()), fixture::entriesOf(m_source)); // no staging left
    const QString summary = summaryText(report, target.path());
    QVERIFY2(summary.startsWith(u"1 file "_s) &&
                 summary.contains(u"Could not be put in place:\n  data.bin ("_s),
             qPrintable(summary));
}

void TestExtraction::storedModes_data() {
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<int>("stored");
    QTest::newRow("setuid file") << false << 04777;
    QTest::newRow("setgid and sticky file") << false << 03775;
    QTest::newRow("read-only folder with a file") << true << 0555;
}

// Stored modes pass through the umask, lose the special bits and leave
// folders open to their owner, so that their entries can be moved out.
// 7-Zip stores a folder before its files, unlike libarchive's writer.
void TestExtraction::storedModes() {
    QFETCH(bool, isFolder);
    QFETCH(int, stored);

    QTemporaryDir place;
    const QString entry = place.filePath(u"source/entry"_s);
    QVERIFY(writeFile(isFolder ? entry + u"/inside"_s : entry, "data"));
    QCOMPARE(chmod(QFile::encodeName(entry).constData(), mode_t(stored)), 0);
    const bool packed = fixture::packSeries(place.filePath(u"source"_s), place.path());
    QCOMPARE(chmod(QFile::encodeName(entry).constData(), 0755), 0); // lets the clean-up in
    QVERIFY(packed);
    const SeriesCheck check = checkSeries(place.path());
    QVERIFY2(check.isWhole(), qPrintable(check.error));

    const QString target = place.filePath(u"target"_s);
    QVERIFY(QDir().mkpath(target));
    const ExtractReport report = extractSeries(check.series, target);
    QVERIFY2(report.isComplete(), qPrintable(report.error + report.failed.join(u'\n')));
    const int expected = (stored & 0777 & ~currentUmask()) | (isFolder ? 0700 : 0);
    QCOMPARE(modeOf(target + u"/entry"_s), expected);
    QCOMPARE(fixture::entriesOf(target), QStringList{u"entry"_s});
    QCOMPARE(fileBytes(isFolder ? target + u"/entry/inside"_s : target + u"/entry"_s),
             QByteArray("data"));
}

void TestExtraction::refusesEntriesLeavingTheFolder() {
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
                         {u"ok/link"_s, {}, u"file"_s},
                         // Each text tidies to "." but leads through sub/up to place.
                         {u"sub/up"_s, {}, u".."_s},
                         {u"esc"_s, {}, u"sub/up/../.."_s},
                         {u"dir"_s, {}, u"sub/up/../.."_s},
                         {u"dir/file"_s, "out", {}}}));
    const SeriesCheck check = checkSeries(place.path());
    QVERIFY2(check.isWhole(), qPrintable(check.error));

    const ExtractReport report = extractSeries(check.series, target);
    QVERIFY2(report.error.isEmpty(), qPrintable(report.error));
    const QString refused = report.refused.join(u'\n');
    QCOMPARE(report.refused.size(), 8);
    for (const QString &name : {u"../escape"_s, u"ok/../../escape2"_s, absolute, u"to-etc"_s,
                                u"up"_s, u"esc"_s, u"dir (a link"_s, u"dir/file"_s})
        QVERIFY2(refused.contains(name), qPrintable(refused));
    QVERIFY(!report.isComplete());

    QCOMPARE(fixture::entriesOf(place.path()), QStringList({u"a.7z.001"_s, u"target"_s}));
    QCOMPARE(fixture::entriesOf(place.filePath(u"target"_s)), QStringList{u"inner"_s});
    QCOMPARE(fixture::entriesOf(target), QStringList({u"ok"_s, u"sub"_s}));
    QCOMPARE(fileBytes(target + u"/ok/file"_s), QByteArray("in"));
    QCOMPARE(QFileInfo(target + u"/ok/link"_s).symLinkTarget(), target + u"/ok/file"_s);
    QCOMPARE(QFileInfo(target + u"/sub/up"_s).symLinkTarget(), target);
}

void TestExtraction::linkStaysInside_data() {
    QTest::addColumn<QStringList>("links"); // "path -> target", made in this order
    QTest::addColumn<QString>("judged");
    QTest::addColumn<bool>("inside");
    QTest::newRow("beside") << QStringList{u"a/link -> file"_s} << u"a/link"_s << true;
    QTest::newRow("up into a sibling folder")
        << QStringList{u"a/link -> ../b/file"_s} << u"a/link"_s << true;
    QTest::newRow("to the folder itself") << QStringList{u"a/link -> .."_s} << u"a/link"_s << true;
    QTest::newRow("up and out") << QStringList{u"link -> ../file"_s} << u"link"_s << false;
    QTest::newRow("out after going down")
        << QStringList{u"a/link -> b/../../../file"_s} << u"a/link"_s << false;
    QTest::newRow("absolute") << QStringList{u"link -> /etc/passwd"_s} << u"link"_s << false;
    QTest::newRow("out through a link to the folder itself")
        << QStringList{u"sub/up -> .."_s, u"esc -> sub/up/../.."_s} << u"esc"_s << false;
    QTest::newRow("back inside through a link that goes deeper")
        << QStringList{u"a/deep -> ../b/c/d"_s, u"link -> a/deep/../../.."_s} << u"link"_s << true;
    QTest::newRow("out past a name that is not there yet")
        << QStringList{u"a/link -> missing/../../.."_s} << u"a/link"_s << false;
    QTest::newRow("a loop") << QStringList{u"loop -> loop"_s} << u"loop"_s << false;
}

void TestExtraction::linkStaysInside() {
    QFETCH(QStringList, links);
    QFETCH(QString, judged);
    QFETCH(bool, inside);

    QTemporaryDir root;
    for (const QString &link : links) {
        const QStringList parts = link.split(u" -> "_s);
        const QString path = root.filePath(parts.at(0));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QCOMPARE(symlink(QFile::encodeName(parts.at(1)).constData(),
                         QFile::encodeName(path).constData()),
                 0);
    }
    QCOMPARE(::linkStaysInside(root.path(), judged), inside);
}

QTEST_GUILESS_MAIN(TestExtraction)
#include "tst_extraction.moc"
