/*
 * Builds 7z test archives with libarchive's own 7z writer from a list of Entry values, so names,
 * link targets, file types and modes can be anything, not only what a normal packer would store.
 * The helpers file, link and special fill one Entry each, and writeSeries writes the list in order
 * to a single file, returning true only when every step succeeded.
 */
#pragma once

#include <QFile>
#include <QList>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

// Archives that 7-Zip would never make, written with libarchive's own 7z
// writer: names, kinds and modes as an attacker would choose them.
namespace hostile {

struct Entry {
    QString name;
    QByteArray data;
    QString linkTarget;
    // A libarchive file-type constant; writeSeries handles AE_IFLNK on its own and gives every
    // other type a size and a 0755 or 0644 mode.
    unsigned type = AE_IFREG; // AE_IFLNK, AE_IFDIR, AE_IFIFO, AE_IFCHR ...
};

inline Entry file(const QString &name, const QByteArray &data) {
    return Entry{name, data, QString(), AE_IFREG};
}
inline Entry link(const QString &name, const QString &target) {
    return Entry{name, QByteArray(), target, AE_IFLNK};
}
inline Entry special(const QString &name, unsigned type) {
    return Entry{name, QByteArray(), QString(), type};
}

// Writes a one-volume series at path ("a.7z.001").
inline bool writeSeries(const QString &path, const QList<Entry> &entries) {
    archive *writer = archive_write_new();
    archive_write_set_format_7zip(writer);
    // If opening fails, written starts false and the && chain below skips every header and data
    // write, though each entry is still allocated and freed.
    bool written =
        archive_write_open_filename(writer, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const Entry &stored : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, stored.name.toUtf8().constData());
        if (stored.type == AE_IFLNK) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            // Links carry no size; their data write passes an empty array, so zero bytes written
            // matches size 0.
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink_utf8(entry, stored.linkTarget.toUtf8().constData());
        } else {
            archive_entry_set_filetype(entry, stored.type);
            archive_entry_set_perm(entry, stored.type == AE_IFDIR ? 0755 : 0644);
            archive_entry_set_size(entry, stored.data.size());
        }
        written = written && archive_write_header(writer, entry) == ARCHIVE_OK &&
                  archive_write_data(writer, stored.data.constData(), stored.data.size()) ==
                      stored.data.size();
        archive_entry_free(entry);
    }
    // Close is called before testing written, so the writer is closed even after an earlier step
    // failed.
    written = archive_write_close(writer) == ARCHIVE_OK && written;
    archive_write_free(writer);
    return written;
}

} // namespace hostile

// Registers Entry so a QList of it can be a QTest data column, as attackMends_data uses.
Q_DECLARE_METATYPE(hostile::Entry)
