#include "unpack/Extraction.h"

#include "unpack/MoveIntoPlace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <climits>
#include <clocale>
#include <langinfo.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr size_t kReadBlockSize = 1 << 20;
// Without ARCHIVE_EXTRACT_PERM libarchive applies the stored modes through the
// umask and drops setuid, setgid and sticky bits.
constexpr int kDiskOptions = ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT
                             | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                             | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS;
constexpr int kMostLinksFollowed = 40; // as many as Linux follows in one path

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using DiskWriter = std::unique_ptr<archive, decltype(&archive_write_free)>;

// libarchive turns the UTF-16 names of a 7z archive into the C library's
// locale; only a UTF-8 locale can hold every name.
void useUtf8Names()
{
    std::setlocale(LC_CTYPE, "");
    if (QByteArrayView(nl_langinfo(CODESET)) != "UTF-8")
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

QString errorOf(archive *a) { return QString::fromLocal8Bit(archive_error_string(a)); }

// libarchive's disk writer takes entry names relative to the current folder;
// that is what lets it refuse absolute names and "..".
class CurrentFolder {
public:
    explicit CurrentFolder(const QString &folder) : m_previous(QDir::currentPath())
    {
        m_entered = QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }
    bool entered() const { return m_entered; }

private:
    QString m_previous;
    bool m_entered = false;
};

// Copies one entry's data; false when the archive or the disk fails.
bool copyData(archive *reader, archive *disk, const QString &name, const VolumeSeries &series,
              const ExtractHooks &hooks, ExtractReport &report)
{
    for (;;) {
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int read = archive_read_data_block(reader, &block, &size, &offset);
        if (read == ARCHIVE_EOF)
            return true;
        if (read != ARCHIVE_OK) {
            report.error = u"The archive is damaged at %1: %2"_s.arg(name, errorOf(reader));
            return false;
        }
        if (archive_write_data_block(disk, block, size, offset) != ARCHIVE_OK) {
            report.error = u"Cannot write %1: %2"_s.arg(name, errorOf(disk));
            return false;
        }
        if (hooks.progress)
            hooks.progress(archive_filter_bytes(reader, -1), series.archiveSize);
    }
}

// Extracts every entry into the current folder, refusing those that would
// land outside it. False, with report.error set, when the archive is damaged.
bool extractHere(const VolumeSeries &series, const ExtractHooks &hooks, ExtractReport &report)
{
    std::vector<QByteArray> paths;
    for (const QString &volume : series.volumes)
        paths.push_back(QFile::encodeName(QFileInfo(volume).absoluteFilePath()));
    std::vector<const char *> pathList;
    for (const QByteArray &path : paths)
        pathList.push_back(path.constData());
    pathList.push_back(nullptr);

    Reader reader(archive_read_new(), archive_read_free);
    archive_read_support_format_7zip(reader.get());
    DiskWriter disk(archive_write_disk_new(), archive_write_free);
    archive_write_disk_set_options(disk.get(), kDiskOptions);
    archive_write_disk_set_standard_lookup(disk.get());

    if (archive_read_open_filenames(reader.get(), pathList.data(), kReadBlockSize) != ARCHIVE_OK) {
        report.error = u"Cannot read the archive: %1"_s.arg(errorOf(reader.get()));
        return false;
    }
    archive_entry *entry = nullptr;
    for (;;) {
        const int header = archive_read_next_header(reader.get(), &entry);
        if (header == ARCHIVE_EOF)
            break;
        if (header != ARCHIVE_OK || !archive_entry_pathname(entry)) {
            report.error = u"The archive is damaged: %1"_s.arg(errorOf(reader.get()));
            return false;
        }
        const QString name = QString::fromUtf8(archive_entry_pathname(entry));
        const int written = archive_write_header(disk.get(), entry);
        if (written == ARCHIVE_FATAL) {
            report.error = u"Cannot write %1: %2"_s.arg(name, errorOf(disk.get()));
            return false;
        }
        if (written < ARCHIVE_WARN) {
            report.refused << u"%1 (%2)"_s.arg(name, errorOf(disk.get()));
            continue;
        }
        if (!copyData(reader.get(), disk.get(), name, series, hooks, report))
            return false;
        if (archive_write_finish_entry(disk.get()) < ARCHIVE_WARN) {
            report.error = u"Cannot write %1: %2"_s.arg(name, errorOf(disk.get()));
            return false;
        }
    }
    // Folder times and permissions are set at close, after their contents.
    if (archive_write_close(disk.get()) < ARCHIVE_WARN) {
        report.error = u"Cannot finish writing: %1"_s.arg(errorOf(disk.get()));
        return false;
    }
    return true;
}

// The text a link holds; null when path is no link.
QString linkText(const QString &path)
{
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = readlink(QFile::encodeName(path).constData(), text.data(), text.size());
    return length < 0 ? QString() : QFile::decodeName(text.first(length));
}

// A stored folder mode such as 0555 would keep us from moving its entries out
// and from removing the staging folder.
void makeFoldersWritable(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat info;
    if (lstat(path.constData(), &info) == 0 && (info.st_mode & S_IRWXU) != S_IRWXU)
        chmod(path.constData(), (info.st_mode & 07777) | S_IRWXU);
    const QFileInfoList inside = QDir(folder).entryInfoList(
        QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &subfolder : inside)
        makeFoldersWritable(subfolder.filePath());
}

// Links are judged only once every entry is on disk: a link extracted later
// can change where an earlier one leads. All are judged before any is removed.
bool removeEscapingLinks(const QString &root, ExtractReport &report)
{
    QStringList escaping;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString name = QDir(root).relativeFilePath(it.filePath());
        if (it.fileInfo().isSymLink() && !linkStaysInside(root, name))
            escaping << name;
    }
    for (const QString &name : escaping) {
        const QString path = root + u'/' + name;
        report.refused << u"%1 (a link to %2, outside the folder)"_s.arg(name, linkText(path));
        if (!QFile::remove(path)) {
            report.error = u"Cannot remove the link %1"_s.arg(path);
            return false;
        }
    }
    return true;
}

// Extracts into staging and leaves there only what may be moved into place.
bool stage(const VolumeSeries &series, const QString &staging, const ExtractHooks &hooks,
           ExtractReport &report)
{
    bool extracted = false;
    {
        const CurrentFolder inStaging(staging);
        if (!inStaging.entered()) {
            report.error = u"Cannot enter %1"_s.arg(staging);
            return false;
        }
        extracted = extractHere(series, hooks, report);
    }
    makeFoldersWritable(staging);
    return extracted && removeEscapingLinks(staging, report);
}

} // namespace

bool linkStaysInside(const QString &root, const QString &linkPath)
{
    QStringList folder = linkPath.split(u'/', Qt::SkipEmptyParts);
    if (folder.isEmpty())
        return true;
    QStringList ahead{folder.takeLast()};
    int followed = 0;
    while (!ahead.isEmpty()) {
        const QString part = ahead.takeFirst();
        if (part.isEmpty() || part == u"."_s)
            continue;
        if (part == u".."_s) {
            if (folder.isEmpty())
                return false;
            folder.removeLast();
            continue;
        }
        const QString text = linkText(root + u'/' + (folder + QStringList{part}).join(u'/'));
        if (text.isNull()) {
            folder << part; // a file, a folder or nothing yet: taken by its name
            continue;
        }
        if (++followed > kMostLinksFollowed || QDir::isAbsolutePath(text))
            return false;
        ahead = text.split(u'/') + ahead;
    }
    return true;
}

ExtractReport extractSeries(const VolumeSeries &series, const QString &target,
                            const ExtractHooks &hooks)
{
    useUtf8Names();
    ExtractReport report;
    QTemporaryDir staging(QDir(target).filePath(u".unpacking-XXXXXX"_s));
    if (!staging.isValid()) {
        report.error = u"Cannot write into %1: %2\nNothing was extracted."_s.arg(
            target, staging.errorString());
        return report;
    }
    staging.setAutoRemove(false); // removed below, and named when that fails
    if (stage(series, staging.path(), hooks, report))
        moveIntoPlace(staging.path(), target, hooks.confirmOverwrite, report);
    else
        report.error += u"\nNothing was extracted."_s;
    if (!QDir(staging.path()).removeRecursively())
        report.leftover = staging.path();
    return report;
}
