#pragma once

#include "unpack/core/Path.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The few file-system operations the unpacker needs, one implementation per
// platform: POSIX calls on Linux, wide-character Win32 calls with "\\?\"
// paths on Windows. Texts are UTF-8; errors are the system's own words.
namespace disk {

std::string utf8(const Path &path);
Path fromUtf8(std::string_view text);
#ifdef _WIN32
std::string fromWide(const wchar_t *text);
#endif
// The full, tidied form of a path. On Windows every call here passes paths
// on in the "\\?\C:\..." form, so that paths past 260 characters work.
Path absolute(const Path &path);

enum class Kind { Missing, File, Folder, Link, Other };

struct Status {
    Kind kind = Kind::Missing;
    std::string error; // set when the path could not be looked at
};

// What is at path, without following a link there.
Status statusOf(const Path &path);
std::optional<std::uint64_t> sizeOf(const Path &path);

// The outcome of creating something that must not be there yet.
struct Created {
    bool done = false;
    bool existed = false; // something of that name (or case twin) is there
    bool tooLong = false; // the name is longer than the system takes
    std::string error;
};

Created makeFolder(const Path &path, unsigned mode);
Created makeLink(const Path &path, const std::string &text);
std::optional<std::string> linkText(const Path &path);
// Gives a folder made by makeFolder its stored mode, kept open to its owner.
void setFolderMode(const Path &path, unsigned mode);

// A file created new, written at offsets and closed with its stored time.
class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;
    ~OutputFile();
    Created create(const Path &path, unsigned mode);
    bool write(const void *data, std::size_t size, std::int64_t offset, std::string &error);
    bool finish(std::optional<std::int64_t> modifiedUnixTime, std::string &error);

  private:
    std::intptr_t m_handle = -1;
};

class InputFile {
  public:
    InputFile() = default;
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;
    ~InputFile();
    bool open(const Path &path, std::string &error);
    // Bytes read, 0 at the end, -1 on error.
    std::int64_t readAt(std::int64_t offset, void *buffer, std::size_t size, std::string &error);
    void close();

  private:
    std::intptr_t m_handle = -1;
};

enum class Moved { Done, Existed, Failed };
// Moves without ever replacing what is there, even if it appeared a moment ago.
Moved moveToNewName(const Path &from, const Path &to, std::string &error);
// Puts from in place of the file or link at to in one step.
bool replace(const Path &from, const Path &to, std::string &error);

std::vector<std::string> namesIn(const Path &folder);
// The name under which the folder keeps what path leads to: on Windows the
// long name behind an 8.3 short name or a name in other case.
std::string storedName(const Path &path);
bool removeTree(const Path &path);
std::optional<std::uint64_t> freeSpace(const Path &folder);

// 32 hex digits from the system's random source; empty when it gives none.
std::string randomToken();

long currentProcessId();
bool processRuns(long id);

} // namespace disk
