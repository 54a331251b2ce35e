#include "unpack/Extraction.h"

#include "unpack/MoveIntoPlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <clocale>
#include <langinfo.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr size_t kReadBlockSize = 1 << 20;
constexpr int kDiskOptions = ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM
                             | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                             | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS;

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
        const char *symlink = archive_entry_symlink(entry);
        if (symlink && !linkStaysInside(name, QString::fromUtf8(symlink))) {
            report.refused << u"%1 (a link to %2, outside the folder)"_s.arg(
                name, QString::fromUtf8(symlink));
            continue;
        }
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

} // namespace

bool linkStaysInside(const QString &entryPath, const QString &linkTarget)
{
    if (QDir::isAbsolutePath(linkTarget))
        return false;
    const QString resolved = QDir::cleanPath(QFileInfo(entryPath).path() + u'/' + linkTarget);
    return resolved != u".."_s && !resolved.startsWith(u"../"_s);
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
    {
        const CurrentFolder inStaging(staging.path());
        if (!inStaging.entered()) {
            report.error = u"Cannot enter %1\nNothing was extracted."_s.arg(staging.path());
            return report;
        }
        if (!extractHere(series, hooks, report)) {
            report.error += u"\nNothing was extracted."_s;
            return report;
        }
    }
    moveIntoPlace(staging.path(), target, hooks.confirmOverwrite, report);
    return report;
}
