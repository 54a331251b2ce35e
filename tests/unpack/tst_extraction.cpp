/*
 * End-to-end tests of extractSeries on real 7z series. These are a three-volume series that the
 * 7-Zip tool packs once in initTestCase and several tests share through m_check, archives written
 * by libarchive with hostile entries, and hand-made archives with chosen blocks and volume sizes.
 * Each test reads the ExtractReport fields and summary text, then checks the target folder: what
 * arrived, that no staging folder is left and that nothing landed outside. ExtractHooks inject
 * progress answers, overwrite answers and free space. linkRefusal is also called directly against
 * links made on disk.
 */
#include "unpack/core/Extraction.h"
#include "unpack/core/LinkCheck.h"
#include "unpack/core/RunUnpack.h"

#include "CoreText.h"
#include "HandMadeArchive.h"
#include "HostileArchive.h"
#include "SeriesFixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Permission bits including setuid, setgid and sticky; -1 when path is missing.
int modeOf(const QString &path) {
    // lstat looks at a link itself rather than its target; the 07777 mask keeps the permission
    // bits plus setuid, setgid and sticky.
    struct stat info;
    return lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// umask can only be read by setting it, so it is set to 0 and the old value put back at once; a
// umask of 022 returns 022.
int currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return int(mask);
}

SeriesCheck checkedSeries(const QString &place) {
    return checkSeries(pathOf(place));
}

ExtractReport extract(const SeriesCheck &check, const QString &target,
                      const ExtractHooks &hooks = {}) {
    return extractSeries(check.series, pathOf(target), hooks);
}

// Joins the error and the summary so a test can look for a phrase in either one.
QString everything(const ExtractReport &report, const QString &target) {
    return textOf(report.error) + u'\n' + textOf(summaryText(report, pathOf(target)));
}

// Files written past the limit fail with EFBIG instead of ending the process.
class FileSizeLimit {
  public:
    // Keeps the old limit and SIGXFSZ handler, ignores the signal and lowers only the soft limit,
    // keeping the hard one.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts the old limit and handler back, so the lower limit ends with the object's scope.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }

  private:
    rlimit m_previous{};
    void (*m_handler)(int) = nullptr;
};

const QString kStaleToken = u"0123456789abcdef0123456789abcdef"_s;
// The number 4194305 lies past Linux's largest process id, so no running process can own this
// staging name; the token has the 32-character form a real one has.
const QString kStaleStaging = u".unpacking-4194305-"_s + kStaleToken;

// A name deeper than Linux's 4096-byte paths: 18 folders of 240 bytes.
QString deepFolder() {
    QStringList parts;
    for (int i = 0; i < 18; ++i)
        parts << QString(240, QChar(u'a' + i));
    return parts.join(u'/');
}

} // namespace

// m_dir holds the source tree and its series for the whole run; m_check is the checked series that
// several tests extract again.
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
    void cancelRemovesStaging();
    void attackMends_data();
    void attackMends();
    void blockChecksums_data();
    void blockChecksums();
    void linkRefusal_data();
    void linkRefusal();

  private:
    QTemporaryDir m_dir;
    QString m_source;
    SeriesCheck m_check;
};

// 250,000 random bytes cut at -v100k need three volumes, which the last comparison demands.
void TestExtraction::initTestCase() {
    m_source = m_dir.filePath(u"source"_s);
    QVERIFY(fixture::writeSourceTree(m_source));
    QVERIFY(fixture::packSeries(m_source, m_dir.filePath(u"series"_s)));
    m_check = checkedSeries(m_dir.filePath(u"series"_s));
    QVERIFY2(m_check.isWhole(), m_check.error.c_str());
    QCOMPARE(m_check.series.volumes.size(), 3u);
}

// The progress hook keeps the run going only while the total it is given equals both files' sizes,
// 250,000 plus the 20 UTF-8 bytes of the Cyrillic text; any other total stops it and fails
// isComplete.
void TestExtraction::restoresByteForByte() {
    QTemporaryDir target;
    const qint64 bytes = QFileInfo(m_source + u"/data.bin"_s).size() +
                         QFileInfo(m_source + u'/' + fixture::kCyrillicFile).size();
    std::uint64_t lastDone = 0;
    ExtractHooks hooks;
    hooks.progress = [&](std::uint64_t done, std::uint64_t total) {
        lastDone = done;
        return total == std::uint64_t(bytes);
    };

    const ExtractReport report = extract(m_check, target.path(), hooks);
    QVERIFY2(report.isComplete(), qPrintable(everything(report, target.path())));
    QCOMPARE(fixture::treeOf(target.path()), fixture::treeOf(m_source));
    // entriesOf lists hidden names too, so a leftover staging folder would show here.
    QCOMPARE(fixture::entriesOf(target.path()), fixture::entriesOf(m_source)); // no staging left
    QCOMPARE(report.files, 2);
    QCOMPARE(report.bytes, std::uint64_t(bytes));
    QCOMPARE(lastDone, std::uint64_t(bytes));
}

// With "none" confirmOverwrite stays unset, so the extractor cannot ask.
void TestExtraction::existingFile_data() {
    QTest::addColumn<QString>("answer"); // "none": there is no way to ask
    QTest::addColumn<bool>("replaced");
    QTest::newRow("no way to ask: kept") << u"none"_s << false;
    QTest::newRow("declined: kept") << u"no"_s << false;
    QTest::newRow("accepted: replaced") << u"yes"_s << true;
}

// Only data.bin already exists, so it alone is asked about; the Cyrillic file arrives whatever the
// answer, and a kept data.bin leaves the run incomplete.
void TestExtraction::existingFile() {
    QFETCH(QString, answer);
    QFETCH(bool, replaced);

    QTemporaryDir target;
    const QByteArray own = "the recipient's own data.bin";
    QVERIFY(writeFile(target.filePath(u"data.bin"_s), own));
    QStringList asked;
    ExtractHooks hooks;
    if (answer != u"none"_s)
        hooks.confirmOverwrite = [&](const std::string &name) {
            asked << textOf(name);
            return answer == u"yes"_s;
        };

    const ExtractReport report = extract(m_check, target.path(), hooks);
    QVERIFY2(report.error.empty(), report.error.c_str());
    QCOMPARE(asked, answer == u"none"_s ? QStringList() : QStringList{u"data.bin"_s});
    // The extracted data.bin holds random bytes, so differing from own means it was replaced.
    QCOMPARE(fileBytes(target.filePath(u"data.bin"_s)) != own, replaced);
    QCOMPARE(textsOf(report.kept), replaced ? QStringList() : QStringList{u"data.bin"_s});
    QCOMPARE(report.isComplete(), replaced);
    QCOMPARE(fileBytes(target.filePath(fixture::kCyrillicFile)),
             fileBytes(m_source + u'/' + fixture::kCyrillicFile));
}

// The user agrees to replace data.bin while it turns into a folder: moving
// onto it fails, the folder is kept and the rest still arrives.
void TestExtraction::keepsGoingPastAFailedMove() {
    // The hook deletes data.bin and makes a folder of that name with a file inside, then agrees;
    // the move fails, data.bin is listed in failed with a reason in brackets and only the Cyrillic
    // file counts.
    QTemporaryDir target;
    QVERIFY(writeFile(target.filePath(u"data.bin"_s), "old"));
    ExtractHooks hooks;
    hooks.confirmOverwrite = [&](const std::string &name) {
        return QFile::remove(target.filePath(textOf(name))) &&
               writeFile(target.filePath(textOf(name) + u"/kept"_s), "kept");
    };

    const ExtractReport report = extract(m_check, target.path(), hooks);
    QVERIFY2(report.error.empty(), report.error.c_str());
    QCOMPARE(report.failed.size(), 1u);
    QVERIFY2(textOf(report.failed.front()).startsWith(u"data.bin ("_s),
             report.failed.front().c_str());
    QVERIFY(!report.isComplete());
    QCOMPARE(report.files, 1);
    QCOMPARE(fileBytes(target.filePath(u"data.bin/kept"_s)), QByteArray("kept"));
    QCOMPARE(fileBytes(target.filePath(fixture::kCyrillicFile)),
             fileBytes(m_source + u'/' + fixture::kCyrillicFile));
    QCOMPARE(fixture::entriesOf(target.path()), fixture::entriesOf(m_source)); // no staging left
    const QString summary = textOf(summaryText(report, pathOf(target.path())));
    QVERIFY2(summary.startsWith(u"1 file "_s) &&
                 summary.contains(u"Could not be put in place:\n  data.bin ("_s),
             qPrintable(summary));
}

// Octal modes: 04777 adds setuid, 03775 setgid and sticky, 0555 makes a folder nobody can write.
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
    // With umask 022, 04777 gives 0777 & ~022 = 0755; the folder's 0555 stays 0555 and gains 0700,
    // giving 0755.
    QFETCH(bool, isFolder);
    QFETCH(int, stored);

    QTemporaryDir place;
    const QString entry = place.filePath(u"source/entry"_s);
    QVERIFY(writeFile(isFolder ? entry + u"/inside"_s : entry, "data"));
    // The mode is set after the file is written, so a read-only folder already holds its file.
    QCOMPARE(chmod(QFile::encodeName(entry).constData(), mode_t(stored)), 0);
    const bool packed = fixture::packSeries(place.filePath(u"source"_s), place.path());
    // Restored before the pack result is checked, so cleanup can enter the folder even when
    // packing failed.
    QCOMPARE(chmod(QFile::encodeName(entry).constData(), 0755), 0); // lets the clean-up in
    QVERIFY(packed);
    const SeriesCheck check = checkedSeries(place.path());
    QVERIFY2(check.isWhole(), check.error.c_str());

    const QString target = place.filePath(u"target"_s);
    QVERIFY(QDir().mkpath(target));
    const ExtractReport report = extract(check, target);
    QVERIFY2(report.isComplete(), qPrintable(everything(report, target)));
    const int expected = (stored & 0777 & ~currentUmask()) | (isFolder ? 0700 : 0);
    QCOMPARE(modeOf(target + u"/entry"_s), expected);
    QCOMPARE(fixture::entriesOf(target), QStringList{u"entry"_s});
    QCOMPARE(fileBytes(isFolder ? target + u"/entry/inside"_s : target + u"/entry"_s),
             QByteArray("data"));
}

// The target is nested one level down, so an entry that climbs one level would land in
// place/target, which the checks below would see.
void TestExtraction::refusesEntriesLeavingTheFolder() {
    QTemporaryDir place;
    const QString target = place.filePath(u"target/inner"_s);
    const QString absolute = place.filePath(u"absolute.txt"_s);
    QVERIFY(QDir().mkpath(target));
    // Eight entries must be refused; ok/file, ok/link and sub/up stay inside and arrive.
    QVERIFY(hostile::writeSeries(
        place.filePath(u"a.7z.001"_s),
        {hostile::file(u"../escape"_s, "out"), hostile::file(u"ok/../../escape2"_s, "out"),
         hostile::file(absolute, "out"), hostile::link(u"to-etc"_s, u"/etc"_s),
         hostile::link(u"up"_s, u"../.."_s), hostile::file(u"ok/file"_s, "in"),
         hostile::link(u"ok/link"_s, u"file"_s),
         // Each text tidies to "." but leads through sub/up to place.
         hostile::link(u"sub/up"_s, u".."_s), hostile::link(u"esc"_s, u"sub/up/../.."_s),
         hostile::link(u"dir"_s, u"sub/up/../.."_s), hostile::file(u"dir/file"_s, "out")}));
    // Volume checks pass: the archive itself is well formed, only its entries are hostile.
    const SeriesCheck check = checkedSeries(place.path());
    QVERIFY2(check.isWhole(), check.error.c_str());

    const ExtractReport report = extract(check, target);
    QVERIFY2(report.error.empty(), report.error.c_str());
    const QString refused = textsOf(report.refused).join(u'\n');
    QCOMPARE(report.refused.size(), 8u);
    for (const QString &line : QStringList{
             u"../escape (climbs out"_s, u"ok/../../escape2 (climbs out"_s,
             absolute + u" (an absolute name)"_s, u"to-etc (a link to the absolute path /etc)"_s,
             u"up (a link to ../.., which leads outside"_s, u"esc (a link to sub/up/../.."_s,
             u"dir (a link to sub/up/../.."_s,
             u"dir/file (lies inside dir, which the archive holds as a link)"_s})
        QVERIFY2(refused.contains(line), qPrintable(refused));
    // Any refusal leaves the run incomplete.
    QVERIFY(!report.isComplete());

    // The absolute entry names place/absolute.txt, so had it been written it would show in this
    // list.
    QCOMPARE(fixture::entriesOf(place.path()), QStringList({u"a.7z.001"_s, u"target"_s}));
    QCOMPARE(fixture::entriesOf(place.filePath(u"target"_s)), QStringList{u"inner"_s});
    QCOMPARE(fixture::entriesOf(target), QStringList({u"ok"_s, u"sub"_s}));
    QCOMPARE(fileBytes(target + u"/ok/file"_s), QByteArray("in"));
    QCOMPARE(QFileInfo(target + u"/ok/link"_s).symLinkTarget(), target + u"/ok/file"_s);
    // sub/up points to .., which resolves to the target itself: allowed, since it stays inside.
    QCOMPARE(QFileInfo(target + u"/sub/up"_s).symLinkTarget(), target);
}

// The recipient's Cancel: the staging folder goes, nothing arrives.
void TestExtraction::cancelRemovesStaging() {
    // The hook says yes only while done is 0, so the first report of progress cancels the run.
    QTemporaryDir target;
    ExtractHooks hooks;
    hooks.progress = [](std::uint64_t done, std::uint64_t) { return done == 0; };

    const ExtractReport report = extract(m_check, target.path(), hooks);
    QVERIFY(report.stopped);
    QVERIFY2(textOf(report.error).contains(u"Nothing was extracted"_s), report.error.c_str());
    QCOMPARE(fixture::entriesOf(target.path()), QStringList());
}

void TestExtraction::attackMends_data() {
    QTest::addColumn<QList<hostile::Entry>>("entries");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("said");     // in the error or the summary
    QTest::addColumn<QStringList>("arrived");  // in the target afterwards
    QTest::addColumn<QStringList>("notThere"); // not in the target afterwards

    const hostile::Entry ok = hostile::file(u"ok.txt"_s, "fine");
    // The link's folders exceed the path limit, so making it fails with a system error; 19 "../"
    // parts would reach above the target, and no 240-letter folder may be left behind.
    QTest::newRow("link deeper than 4096 bytes, leading outside")
        << QList<hostile::Entry>{hostile::link(deepFolder() + u"/x"_s,
                                               u"../"_s.repeated(19) + u"etc"_s),
                                 ok}
        << QString() << QStringList{u"(too long a name to write here: File name too long)"_s}
        << QStringList{u"ok.txt"_s} << QStringList{QString(240, u'a')}; // no folders left
    // mine is a link the recipient made, pointing outside; "mine/.." resolves through it to the
    // outside folder, and ok.txt must still arrive with its bytes.
    QTest::newRow("link through the recipient's own link in the target")
        << QList<hostile::Entry>{hostile::link(u"escape"_s, u"mine/.."_s), ok} << u"own link"_s
        << QStringList{u"escape (a link to mine/.., which leads outside the folder through what "
                       u"is already there)"_s}
        << QStringList{u"ok.txt"_s, u"mine"_s} << QStringList{u"escape"_s};
    QTest::newRow("FIFO and device files")
        << QList<hostile::Entry>{hostile::special(u"pipe"_s, AE_IFIFO),
                                 hostile::special(u"disk"_s, AE_IFBLK),
                                 hostile::special(u"tty"_s, AE_IFCHR), ok}
        << QString()
        << QStringList{u"Not made:\n  pipe (a FIFO"_s, u"disk (a device file"_s,
                       u"tty (a device file"_s}
        << QStringList{u"ok.txt"_s} << QStringList{u"pipe"_s, u"disk"_s, u"tty"_s};
    QTest::newRow("two entries of one name")
        << QList<hostile::Entry>{hostile::file(u"ok.txt"_s, "first"),
                                 hostile::file(u"ok.txt"_s, "second")}
        << QString() << QStringList{u"ok.txt (a second entry of this name; the first is kept)"_s}
        << QStringList{u"ok.txt"_s} << QStringList();
    // The hook reports 1000 free bytes; 5000 bytes are shown as 5000 / 1024 = 4.88 KiB.
    QTest::newRow("more than the free space")
        << QList<hostile::Entry>{hostile::file(u"big.bin"_s, QByteArray(5000, 'x'))}
        << u"small disk"_s
        << QStringList{u"The files need 4.88 KiB, but only 1000 bytes is free in"_s,
                       u"Nothing was extracted."_s}
        << QStringList() << QStringList{u"big.bin"_s};
    // 200,000 bytes pass the 64 KiB size limit set for this row, so the write fails with EFBIG.
    QTest::newRow("a write the system refuses")
        << QList<hostile::Entry>{hostile::file(u"big.bin"_s, QByteArray(200'000, 'x'))}
        << u"size limit"_s
        << QStringList{u"Cannot write big.bin: File too large"_s, u"Nothing was extracted."_s}
        << QStringList() << QStringList{u"big.bin"_s};
    // A staging folder with the marker file, its token and an impossible process id is removed and
    // reported.
    QTest::newRow("staging folder of an interrupted run")
        << QList<hostile::Entry>{ok} << u"stale staging"_s
        << QStringList{u"Removed the unpacking folder an interrupted run left behind"_s}
        << QStringList{u"ok.txt"_s} << QStringList{kStaleStaging};
    // One folder lacks the token and the other's token has an extra character, so both are kept
    // although one has a marker, and no "Removed" appears.
    QTest::newRow("the user's folder named like a staging folder")
        << QList<hostile::Entry>{ok} << u"user's folder"_s << QStringList{u"1 file (4 bytes)"_s}
        << QStringList{u"ok.txt"_s, u".unpacking-4194305/mine.txt"_s,
                       kStaleStaging + u"x/mine.txt"_s}
        << QStringList();
    // The file arrives under its raw name; the check for ESC below proves no report text carries
    // it.
    QTest::newRow("control characters in names")
        << QList<hostile::Entry>{hostile::file(u"red\x1b[31m\n0 refused"_s, "x")} << QString()
        << QStringList{u"1 file (1 byte)"_s} << QStringList{u"red\x1b[31m\n0 refused"_s}
        << QStringList();
    QTest::newRow("each refusal with its own reason")
        << QList<hostile::Entry>{hostile::special(u"."_s, AE_IFDIR),
                                 hostile::file(u"../up.txt"_s, "x"),
                                 hostile::file(u"/abs.txt"_s, "x"),
                                 hostile::file(QString(300, u'n'), "x"),
                                 hostile::file(u"doc/a.txt"_s, "x"),
                                 hostile::file(u"doc"_s, "x"),
                                 hostile::file(u"doc/a.txt/b.txt"_s, "x"),
                                 ok}
        << QString()
        << QStringList{u"(names the folder itself)"_s,
                       u"../up.txt (climbs out of the folder"_s,
                       u"/abs.txt (an absolute name)"_s,
                       u"(a part of the name is longer than 255"_s,
                       u"doc (the name of a folder that holds earlier entries)"_s,
                       u"doc/a.txt/b.txt (lies inside doc/a.txt, which the archive holds as a file)"_s}
        << QStringList{u"ok.txt"_s, u"doc/a.txt"_s} << QStringList();
}

// What an attack on the unpacker found, each mended: the entry is named with
// its reason, and nothing lands outside the target.
void TestExtraction::attackMends() {
    QFETCH(QList<hostile::Entry>, entries);
    QFETCH(QString, setup);
    QFETCH(QStringList, said);
    QFETCH(QStringList, arrived);
    QFETCH(QStringList, notThere);

    QTemporaryDir place;
    const QString target = place.filePath(u"target"_s);
    const QString outside = place.filePath(u"outside"_s);
    QVERIFY(QDir().mkpath(target) && QDir().mkpath(outside));
    QVERIFY(hostile::writeSeries(place.filePath(u"a.7z.001"_s), entries));
    const SeriesCheck check = checkedSeries(place.path());
    QVERIFY2(check.isWhole(), check.error.c_str());

    ExtractHooks hooks;
    // Makes target/mine a link to outside/folder, which is never created.
    if (setup == u"own link"_s)
        QVERIFY(QFile::link(outside + u"/folder"_s, target + u"/mine"_s));
    if (setup == u"small disk"_s)
        hooks.freeSpace = [](const disk::Path &) { return std::optional<std::uint64_t>(1000); };
    // No process has an id past Linux's largest.
    if (setup == u"stale staging"_s)
        QVERIFY(writeFile(target + u'/' + kStaleStaging + u"/files/left.txt"_s, "left") &&
                writeFile(target + u'/' + kStaleStaging + u"/.unpacking"_s,
                          "unpack staging folder " + kStaleToken.toLatin1() + '\n'));
    if (setup == u"user's folder"_s) // no marker, or a name with a token of another form
        QVERIFY(writeFile(target + u"/.unpacking-4194305/mine.txt"_s, "mine") &&
                writeFile(target + u'/' + kStaleStaging + u"x/mine.txt"_s, "mine") &&
                writeFile(target + u'/' + kStaleStaging + u"x/.unpacking"_s,
                          "unpack staging folder " + kStaleToken.toLatin1() + '\n'));
    ExtractReport report;
    // The limit lives only in this block, so it is lifted straight after extraction.
    if (setup == u"size limit"_s) {
        const FileSizeLimit limit(64 * 1024);
        report = extract(check, target, hooks);
    } else {
        report = extract(check, target, hooks);
    }

    const QString text = everything(report, target);
    for (const QString &line : said)
        QVERIFY2(text.contains(line), qPrintable(text));
    QVERIFY2(!text.contains(u'\x1b'), qPrintable(text));
    const QStringList there = fixture::entriesOf(target);
    // exists follows links, so a dangling link such as mine counts only through isSymLink.
    for (const QString &name : arrived)
        QVERIFY2(QFileInfo(target + u'/' + name).exists() ||
                     QFileInfo(target + u'/' + name).isSymLink(),
                 qPrintable(name));
    for (const QString &name : notThere)
        QVERIFY2(!there.contains(name), qPrintable(there.join(u", "_s)));
    // A staging-like name may stay only when the row expects it under arrived, as with the user's
    // own folders; the stale one must be gone.
    for (const QString &name : there)
        QVERIFY2(!name.startsWith(u".unpacking-"_s) || arrived.join(u'/').contains(name),
                 qPrintable(name));
    if (setup == u"user's folder"_s)
        QVERIFY2(!text.contains(u"Removed"_s), qPrintable(text));
    if (setup == u"own link"_s)
        QCOMPARE(fileBytes(target + u"/ok.txt"_s), QByteArray("fine"));
    // Nothing written outside, and nothing new beside the target.
    QCOMPARE(fixture::entriesOf(outside), QStringList());
    QCOMPARE(fixture::entriesOf(place.path()),
             QStringList({u"a.7z.001"_s, u"outside"_s, u"target"_s}));
}

// Each row damages the series in one way and names the phrase the error must hold.
void TestExtraction::blockChecksums_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<quint64>("forgedSize");
    QTest::addColumn<QString>("said"); // empty: every file arrives
    const QString c =
        u"the data of c.bin does not match its checksum; it is stored in a.7z.005 to a.7z.007"_s;
    QTest::newRow("intact") << QString() << quint64(0) << QString();
    QTest::newRow("a volume doubled") << u"doubled"_s << quint64(0) << c;
    QTest::newRow("a volume from another series") << u"foreign"_s << quint64(0) << c;
    QTest::newRow("two volumes swapped")
        << u"swapped"_s << quint64(0)
        << u"the data of a.bin and b.bin does not match the checksum of their block; it is "
           u"stored in a.7z.001 to a.7z.005"_s;
    // Four blocks of 2^62 bytes: once added up to 0 and passed as fitting.
    QTest::newRow("sizes adding up past any number")
        << QString() << (quint64(1) << 62) << u"The files need 16384.00 PiB, but only"_s;
}

// Four blocks, a.bin and b.bin in the first, c.bin in the second, cut into
// volumes of 1000 bytes: the second block lies in a.7z.005 to a.7z.007.
void TestExtraction::blockChecksums() {
    // Both series share a.bin, b.bin, d.bin and e.bin but differ in c.bin, so the other series'
    // sixth volume fits this layout with foreign bytes.
    QFETCH(QString, damage);
    QFETCH(quint64, forgedSize);
    QFETCH(QString, said);

    QTemporaryDir place;
    const QString series = place.filePath(u"series"_s);
    const QString other = place.filePath(u"other"_s);
    const handmade::Files first{{u"a.bin"_s, randomBytes(2000, 1)},
                                {u"b.bin"_s, randomBytes(2000, 2)}};
    QVERIFY(QDir().mkpath(series) && QDir().mkpath(other));
    const handmade::Files blockD{{u"d.bin"_s, randomBytes(2000, 5)}};
    const handmade::Files blockE{{u"e.bin"_s, randomBytes(2000, 6)}};
    QVERIFY(handmade::writeVolumes(
        series,
        handmade::archive({first, {{u"c.bin"_s, randomBytes(2000, 3)}}, blockD, blockE},
                          forgedSize),
        1000));
    QVERIFY(handmade::writeVolumes(
        other, handmade::archive({first, {{u"c.bin"_s, randomBytes(2000, 4)}}, blockD, blockE}),
        1000));
    // Per the expected phrases, the first block ends in a.7z.005, where c.bin begins, so swapping
    // 5 and 6 breaks the first block, while doubling or replacing 6 breaks only c.bin's.
    const QString fifth = series + u"/a.7z.005"_s;
    const QString sixth = series + u"/a.7z.006"_s;
    const QByteArray fifthBytes = fileBytes(fifth);
    if (damage == u"doubled"_s)
        QVERIFY(writeFile(sixth, fifthBytes));
    if (damage == u"foreign"_s)
        QVERIFY(writeFile(sixth, fileBytes(other + u"/a.7z.006"_s)));
    if (damage == u"swapped"_s)
        QVERIFY(writeFile(fifth, fileBytes(sixth)) && writeFile(sixth, fifthBytes));
    // Volume checks still pass; only the block checksums during extraction find the damage.
    const SeriesCheck check = checkedSeries(series);
    QVERIFY2(check.isWhole(), check.error.c_str());

    const QString target = place.filePath(u"target"_s);
    QVERIFY(QDir().mkpath(target));
    const ExtractReport report = extract(check, target);
    if (said.isEmpty()) {
        QVERIFY2(report.isComplete(), qPrintable(everything(report, target)));
        QCOMPARE(fileBytes(target + u"/c.bin"_s), randomBytes(2000, 3));
        QCOMPARE(fixture::entriesOf(target),
                 QStringList({u"a.bin"_s, u"b.bin"_s, u"c.bin"_s, u"d.bin"_s, u"e.bin"_s}));
        return;
    }
    QVERIFY2(textOf(report.error).contains(said), report.error.c_str());
    QVERIFY2(textOf(report.error).contains(u"Nothing was extracted"_s), report.error.c_str());
    // A checksum mismatch leaves the target empty rather than partly filled.
    QCOMPARE(fixture::entriesOf(target), QStringList());
}

// Links use relative targets and are made in row order, so a later link can lead through an
// earlier one.
void TestExtraction::linkRefusal_data() {
    QTest::addColumn<QStringList>("links"); // "path -> target", made in this order
    QTest::addColumn<QString>("judged");
    QTest::addColumn<QString>("refusal"); // empty: the link stays inside
    const QString outside = u"which leads outside"_s;
    QTest::newRow("beside") << QStringList{u"a/link -> file"_s} << u"a/link"_s << QString();
    QTest::newRow("up into a sibling folder")
        << QStringList{u"a/link -> ../b/file"_s} << u"a/link"_s << QString();
    QTest::newRow("to the folder itself")
        << QStringList{u"a/link -> .."_s} << u"a/link"_s << QString();
    QTest::newRow("up and out") << QStringList{u"link -> ../file"_s} << u"link"_s << outside;
    QTest::newRow("out after going down")
        << QStringList{u"a/link -> b/../../../file"_s} << u"a/link"_s << outside;
    QTest::newRow("absolute") << QStringList{u"link -> /etc/passwd"_s} << u"link"_s
                              << u"the absolute path /etc/passwd"_s;
    QTest::newRow("out through a link to the folder itself")
        << QStringList{u"sub/up -> .."_s, u"esc -> sub/up/../.."_s} << u"esc"_s << outside;
    // a/deep names b/c/d, so a/deep/../../.. walks b/c, then b, then the root: inside even though
    // b/c/d does not exist.
    QTest::newRow("back inside through a link that goes deeper")
        << QStringList{u"a/deep -> ../b/c/d"_s, u"link -> a/deep/../../.."_s} << u"link"_s
        << QString();
    // From a, missing/.. comes back to a, then .. reaches the root and the last .. leaves it.
    QTest::newRow("out past a name that is not there yet")
        << QStringList{u"a/link -> missing/../../.."_s} << u"a/link"_s << outside;
    QTest::newRow("a loop") << QStringList{u"loop -> loop"_s} << u"loop"_s
                            << u"through too many links"_s;
}

// Makes each link on disk, then asks linkRefusal about judged, split into its parts under root.
void TestExtraction::linkRefusal() {
    QFETCH(QStringList, links);
    QFETCH(QString, judged);
    QFETCH(QString, refusal);

    QTemporaryDir root;
    for (const QString &link : links) {
        const QStringList parts = link.split(u" -> "_s);
        const QString path = root.filePath(parts.at(0));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // QFile::link takes the target first, then the link's own path, and stores the relative
        // target as written.
        QVERIFY(QFile::link(parts.at(1), path));
    }
    std::vector<std::string> parts;
    for (const QString &part : judged.split(u'/'))
        parts.push_back(part.toStdString());
    const QString reason = textOf(::linkRefusal({pathOf(root.path())}, parts));
    if (refusal.isEmpty())
        QCOMPARE(reason, QString());
    else
        QVERIFY2(reason.contains(refusal), qPrintable(reason));
}

QTEST_GUILESS_MAIN(TestExtraction)
#include "tst_extraction.moc"
