#pragma once

#include "unpack/core/DigestCheck.h"
#include "unpack/core/Disk.h"
#include "unpack/core/Extraction.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct archive;
struct archive_entry;

// Writes entries into the staging folder, which nothing else writes to. Only
// regular files, folders and (not on Windows) symbolic links are made; every
// other entry is named in the report with the reason it was not written.
// Every entry's data is read, also of those not made, and checked by digests.
class Stager {
  public:
    using Progress = std::function<bool(std::uint64_t written)>; // false stops the run

    Stager(disk::Path root, ExtractReport &report, DigestCheck &digests);
    // Writes one entry and its data. False when the run must end: the archive
    // or the disk failed (report.error) or the run was stopped (report.stopped).
    bool take(archive *reader, archive_entry *entry, const Progress &progress);
    // The links made, each as the parts of its name.
    const std::vector<std::vector<std::string>> &links() const { return m_links; }

  private:
    enum class Made { File, Folder, Link };
    // Refused: named in the report, the run goes on. Failed: the run ends.
    enum class Outcome { Written, Refused, Failed };

    void refuse(const std::string &name, const std::string &reason);
    std::string twinReason(const std::string &made) const;
    Outcome notCreated(const disk::Created &created, const std::string &made,
                       const std::string &name);
    Outcome makeParents(const std::vector<std::string> &parts, const std::string &name);
    void removeFoldersMadeFor(const std::vector<std::string> &parts);
    Outcome makeFolderEntry(archive_entry *entry, const std::vector<std::string> &parts,
                            const std::string &name);
    Outcome makeLinkEntry(archive_entry *entry, const std::vector<std::string> &parts,
                          const std::string &name);
    Outcome writeFile(archive *reader, archive_entry *entry, const std::vector<std::string> &parts,
                      const std::string &name, const Progress &progress);
    bool make(archive *reader, archive_entry *entry, const std::string &raw,
              const Progress &progress);
    bool readRest(archive *reader, archive_entry *entry, const std::string &raw);
    std::string damagedAt(archive *reader, const std::string &name) const;
    disk::Path pathOf(const std::vector<std::string> &parts, std::size_t count) const;

    disk::Path m_root;
    ExtractReport &m_report;
    DigestCheck &m_digests;
    std::map<std::string, Made> m_made; // by name as written, parts joined with "/"
    std::vector<std::vector<std::string>> m_links;
    std::vector<std::size_t> m_foldersMadeFor; // by the entry being made, as counts of parts
    std::uint64_t m_written = 0;
};
