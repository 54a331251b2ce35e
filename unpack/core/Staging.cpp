/*
 * Writes the entries of a libarchive read into the staging root, one entry per call to
 * Stager::take. For each entry the name is checked by checkEntryName, unsupported kinds are listed
 * in report.notMade, missing parent folders are made, and the entry becomes a folder, link or
 * file. Then readRest drains whatever data is left, so every entry that make passes reaches
 * DigestCheck::endEntry, written or not. m_made records what each joined name became, which tells
 * duplicates, case twins and entries beneath a file apart. m_foldersMadeFor lets a refused entry
 * take back the folders made only for it.
 */
#include "unpack/core/Staging.h"

#include "unpack/core/EntryNames.h"
#include "unpack/core/Text.h"

#include <archive.h>
#include <archive_entry.h>
#include <cstring>

namespace {

// Gives nullopt when the entry yields no name, which take reports as damage.
std::optional<std::string> rawNameOf(archive_entry *entry) {
#ifdef _WIN32
    // The wide form is the name as the archive holds it; the narrow one is
    // in the ANSI code page and loses what that lacks.
    const wchar_t *name = archive_entry_pathname_w(entry);
    return name ? std::optional(disk::fromWide(name)) : std::nullopt;
#else
    const char *name = archive_entry_pathname(entry);
    return name ? std::optional<std::string>(name) : std::nullopt;
#endif
}

// Joins the first count parts with "/": parts {a, b, c} with count 2 give a/b, and count 0 gives
// empty. This is the key form used in m_made.
std::string joined(const std::vector<std::string> &parts, std::size_t count) {
    std::string name;
    for (std::size_t i = 0; i < count; ++i)
        name += (i > 0 ? "/" : "") + parts[i];
    return name;
}

std::string kindNotMade(archive_entry *entry) {
    // Tested before the file type, so a hard link is named as one whatever type it carries.
    if (archive_entry_hardlink(entry))
        return "a hard link; only files, folders and symbolic links are made";
    switch (archive_entry_filetype(entry)) {
    case AE_IFLNK:
        return "a symbolic link; links are not made on Windows";
    case AE_IFIFO:
        return "a FIFO; only files, folders and links are made";
    case AE_IFCHR:
    case AE_IFBLK:
        return "a device file; only files, folders and links are made";
    case AE_IFSOCK:
        return "a socket; only files, folders and links are made";
    default:
        return "of an unknown kind; only files, folders and links are made";
    }
}

// Must agree with kindNotMade, since an entry rejected here takes its reason from there. Symbolic
// links are made only under Linux name rules.
bool isMade(archive_entry *entry) {
    if (archive_entry_hardlink(entry))
        return false;
    const auto type = archive_entry_filetype(entry);
    return type == AE_IFREG || type == AE_IFDIR ||
           (type == AE_IFLNK && kPlatformNames == NameRules::Linux);
}

} // namespace

Stager::Stager(disk::Path root, ExtractReport &report, DigestCheck &digests)
    : m_root(std::move(root)), m_report(report), m_digests(digests) {}

std::string Stager::damagedAt(archive *reader, const std::string &name) const {
    const char *reason = archive_error_string(reader);
    return "The archive is damaged at " + shownName(name) + m_digests.storedIn() + ": " +
           (reason ? reason : "unreadable data");
}

// Appends the first count parts to m_root one at a time, each converted from UTF-8.
disk::Path Stager::pathOf(const std::vector<std::string> &parts, std::size_t count) const {
    disk::Path path = m_root;
    for (std::size_t i = 0; i < count; ++i)
        path /= disk::fromUtf8(parts[i]);
    return path;
}

void Stager::refuse(const std::string &name, const std::string &reason) {
    m_report.refused.push_back(shownName(name) + " (" + reason + ")");
}

// A name absent from m_made was not made by this run, yet the disk reported it present, which the
// message puts down to a case difference; otherwise the earlier entry's kind picks the text.
std::string Stager::twinReason(const std::string &made) const {
    const auto earlier = m_made.find(made);
    if (earlier == m_made.end())
        return "differs only in case from an earlier entry";
    return earlier->second == Made::Folder ? "the name of a folder that holds earlier entries"
                                           : "a second entry of this name; the first is kept";
}

// Something already there or a name too long refuses just this entry, while any other creation
// error sets report.error and ends the run.
Stager::Outcome Stager::notCreated(const disk::Created &created, const std::string &made,
                                   const std::string &name) {
    if (created.existed) {
        refuse(name, twinReason(made));
        return Outcome::Refused;
    }
    if (created.tooLong) {
        refuse(name, "too long a name to write here: " + created.error);
        return Outcome::Refused;
    }
    m_report.error = "Cannot write " + shownName(made) + ": " + created.error;
    return Outcome::Failed;
}

// A refused entry leaves no empty folders behind that only it asked for.
void Stager::removeFoldersMadeFor(const std::vector<std::string> &parts) {
    // Walks the recorded prefix counts from last to first, so inner folders go before the folders
    // that hold them; a folder's m_made record is dropped only if its removal succeeded.
    for (std::size_t count = m_foldersMadeFor.size(); count-- > 0;) {
        const std::string folder = joined(parts, m_foldersMadeFor[count]);
        if (disk::removeTree(pathOf(parts, m_foldersMadeFor[count])))
            m_made.erase(folder);
    }
}

Stager::Outcome Stager::makeParents(const std::vector<std::string> &parts,
                                    const std::string &name) {
    // Reset for each entry, so only folders made for this entry are ever taken back.
    m_foldersMadeFor.clear();
    // Proper prefixes only, without the entry's own name: parts {a, b, c.txt} check a, then a/b.
    for (std::size_t count = 1; count < parts.size(); ++count) {
        const std::string folder = joined(parts, count);
        const auto made = m_made.find(folder);
        // A prefix already made as a folder by an earlier entry is neither remade nor recorded in
        // m_foldersMadeFor, so a later refusal never removes it.
        if (made != m_made.end() && made->second == Made::Folder)
            continue;
        if (made != m_made.end()) {
            refuse(name, "lies inside " + shownName(folder) + ", which the archive holds as a " +
                             (made->second == Made::Link ? "link" : "file"));
            return Outcome::Refused;
        }
        const disk::Created created = disk::makeFolder(pathOf(parts, count), 0777);
        if (!created.done)
            return notCreated(created, folder, name);
        m_made[folder] = Made::Folder;
        m_foldersMadeFor.push_back(count);
    }
    return Outcome::Written;
}

Stager::Outcome Stager::makeFolderEntry(archive_entry *entry, const std::vector<std::string> &parts,
                                        const std::string &name) {
    // A folder already made, as a parent of earlier entries or by an earlier folder entry, is
    // accepted and only gets this entry's mode; a file or link of that name refuses the entry.
    const auto made = m_made.find(name);
    if (made == m_made.end()) {
        const disk::Created created = disk::makeFolder(pathOf(parts, parts.size()), 0777);
        if (!created.done)
            return notCreated(created, name, name);
        m_made[name] = Made::Folder;
    } else if (made->second != Made::Folder) {
        refuse(name, twinReason(name));
        return Outcome::Refused;
    }
    disk::setFolderMode(pathOf(parts, parts.size()), archive_entry_perm(entry));
    return Outcome::Written;
}

Stager::Outcome Stager::makeLinkEntry(archive_entry *entry, const std::vector<std::string> &parts,
                                      const std::string &name) {
    const char *text = archive_entry_symlink(entry);
    // A null or empty link text is refused before anything is written.
    if (!text || !*text) {
        refuse(name, "a link that leads nowhere");
        return Outcome::Refused;
    }
    const disk::Created created = disk::makeLink(pathOf(parts, parts.size()), text);
    if (!created.done)
        return notCreated(created, name, name);
    m_made[name] = Made::Link;
    // Kept so that links() lists every link made, by its parts.
    m_links.push_back(parts);
    return Outcome::Written;
}

Stager::Outcome Stager::writeFile(archive *reader, archive_entry *entry,
                                  const std::vector<std::string> &parts, const std::string &name,
                                  const Progress &progress) {
    disk::OutputFile file;
    const disk::Created created =
        file.create(pathOf(parts, parts.size()), archive_entry_perm(entry));
    if (!created.done)
        return notCreated(created, name, name);
    // Recorded before any data arrives, so the name counts as taken even if the data fails
    // partway.
    m_made[name] = Made::File;
    std::string error;
    for (;;) {
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int read = archive_read_data_block(reader, &block, &size, &offset);
        if (read == ARCHIVE_EOF)
            break;
        if (read != ARCHIVE_OK) {
            m_report.error = damagedAt(reader, name);
            return Outcome::Failed;
        }
        // Digests see each block before it is written, so a failed write cannot leave data
        // unchecked.
        m_digests.add(block, size);
        // Written at the block's own offset rather than appended.
        if (!file.write(block, size, offset, error)) {
            m_report.error = "Cannot write " + shownName(name) + ": " + error;
            return Outcome::Failed;
        }
        // m_written counts the bytes of all files so far, not just this entry's, and it is what
        // progress receives.
        m_written += size;
        if (!progress(m_written)) {
            m_report.stopped = true;
            return Outcome::Failed;
        }
    }
    const auto modified = archive_entry_mtime_is_set(entry)
                              ? std::optional<std::int64_t>(archive_entry_mtime(entry))
                              : std::nullopt;
    if (!file.finish(modified, error)) {
        m_report.error = "Cannot write " + shownName(name) + ": " + error;
        return Outcome::Failed;
    }
    return Outcome::Written;
}

bool Stager::take(archive *reader, archive_entry *entry, const Progress &progress) {
    const std::optional<std::string> raw = rawNameOf(entry);
    if (!raw) {
        m_report.error = "The archive is damaged: an entry has no name";
        return false;
    }
    // readRest runs only when make returns true, which includes entries make refused or skipped,
    // so their data is still read and checked.
    return make(reader, entry, *raw, progress) && readRest(reader, entry, *raw);
}

// Whatever of the entry's data was not written still has its checksums checked.
bool Stager::readRest(archive *reader, archive_entry *entry, const std::string &raw) {
    const char *linkText = archive_entry_symlink(entry);
    if (archive_entry_filetype(entry) == AE_IFLNK && linkText)
        m_digests.add(linkText, std::strlen(linkText)); // libarchive has read it already
    // For a written file, writeFile has already read up to ARCHIVE_EOF; for entries not written,
    // this loop is what reads their data.
    for (;;) {
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int read = archive_read_data_block(reader, &block, &size, &offset);
        if (read == ARCHIVE_EOF)
            break;
        if (read != ARCHIVE_OK) {
            m_report.error = damagedAt(reader, raw);
            return false;
        }
        m_digests.add(block, size);
    }
    // endEntry gives an empty string when the entry's checksums agree; any text becomes
    // report.error and ends the run.
    m_report.error = m_digests.endEntry(shownName(raw));
    return m_report.error.empty();
}

bool Stager::make(archive *reader, archive_entry *entry, const std::string &raw,
                  const Progress &progress) {
    // Refusals from the name check and unsupported kinds both return true: the entry is reported,
    // and take goes on to readRest.
    const EntryName checked = checkEntryName(raw, kPlatformNames);
    if (!checked.refusal.empty()) {
        refuse(raw, checked.refusal);
        return true;
    }
    if (!isMade(entry)) {
        m_report.notMade.push_back(shownName(raw) + " (" + kindNotMade(entry) + ")");
        return true;
    }
    // The name as written, rebuilt from the checked parts, which can differ from raw; m_made and
    // the messages from here on use it.
    const std::string name = joined(checked.parts, checked.parts.size());
    Outcome outcome = makeParents(checked.parts, name);
    if (outcome == Outcome::Written) {
        switch (archive_entry_filetype(entry)) {
        case AE_IFDIR:
            outcome = makeFolderEntry(entry, checked.parts, name);
            break;
        case AE_IFLNK:
            outcome = makeLinkEntry(entry, checked.parts, name);
            break;
        // Only AE_IFREG reaches here, the one other kind isMade lets through.
        default:
            outcome = writeFile(reader, entry, checked.parts, name, progress);
        }
    }
    if (outcome == Outcome::Failed)
        return false;
    // Only a refusal takes back the parent folders made for this entry.
    if (outcome == Outcome::Refused)
        removeFoldersMadeFor(checked.parts);
    // Also asked once per entry, so entries with no data, refused ones included, can still stop
    // the run.
    if (!progress(m_written)) {
        m_report.stopped = true;
        return false;
    }
    return true;
}
