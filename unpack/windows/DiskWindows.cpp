#include "unpack/core/Disk.h"
#include "unpack/core/Text.h"
#include "unpack/windows/Wide.h"

#include <windows.h>

#include <bcrypt.h>

namespace disk {

namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
// FILETIME counts 100 ns steps from 1601; this is that count at the Unix epoch.
constexpr std::int64_t kUnixEpochIn100ns = 116444736000000000LL;

std::string reasonOf(DWORD code) {
    wchar_t *text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text, which LocalFree releases,
    // and the buffer argument is the address of the pointer.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    std::wstring reason = length > 0 ? std::wstring(text, length) : std::wstring();
    LocalFree(text);
    // System messages end in a period and a line break; these are trimmed so the text can sit
    // inside a longer message.
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                               reason.back() == L'.' || reason.back() == L' '))
        reason.pop_back();
    // A code with no message text still gives "system error" followed by the number.
    return reason.empty() ? "system error " + std::to_string(code) : narrow(reason);
}

std::wstring fullPath(const std::wstring &path) {
    // The first call gives the size needed including the terminating null; the second returns the
    // length without it, which trims the string. A failure returns the path as given.
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    full.resize(GetFullPathNameW(path.c_str(), size, full.data(), nullptr));
    return full;
}

// "\\?\C:\..." or "\\?\UNC\server\share\...": no length limit, no tidying.
std::wstring longForm(const Path &path) {
    std::wstring text = wide(path.text());
    if (text.starts_with(kLongPrefix))
        return text;
    text = fullPath(text);
    // A network path "\\server\share\x" loses one leading backslash and becomes
    // "\\?\UNC\server\share\x".
    if (text.starts_with(L"\\\\"))
        return std::wstring(kLongPrefix) + L"UNC" + text.substr(1);
    return std::wstring(kLongPrefix) + text;
}

bool isTooLong(DWORD code) {
    return code == ERROR_FILENAME_EXCED_RANGE || code == ERROR_BUFFER_OVERFLOW;
}

// Windows takes paths of 32,767 characters, but Wine maps them to Linux
// paths of at most 4,096 bytes and reports a longer one as a "General
// failure": a path this long that cannot be made is taken as too long.
constexpr std::size_t kWinePathBytes = 3500;

Created createdOr(bool done, const Path &path) {
    Created created;
    created.done = done;
    if (done)
        return created;
    const DWORD code = GetLastError();
    created.existed = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
    // A failure on a path past that length counts as too long, unless the name already exists.
    created.tooLong = isTooLong(code) || (!created.existed && path.text().size() > kWinePathBytes);
    created.error = reasonOf(code);
    return created;
}

HANDLE handleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// Positioned I/O takes the 64-bit offset as two 32-bit halves: 0x100000010 becomes Offset 0x10 and
// OffsetHigh 1.
OVERLAPPED at(std::int64_t offset) {
    OVERLAPPED where = {};
    where.Offset = DWORD(offset & 0xFFFFFFFF);
    where.OffsetHigh = DWORD(std::uint64_t(offset) >> 32);
    return where;
}

} // namespace

std::string utf8(const Path &path) {
    return path.text();
}
Path fromUtf8(std::string_view text) {
    return Path(std::string(text));
}
std::string fromWide(const wchar_t *text) {
    return narrow(text);
}
Path absolute(const Path &path) {
    return Path(narrow(fullPath(wide(path.text()))));
}

Status statusOf(const Path &path) {
    Status status;
    const DWORD attributes = GetFileAttributesW(longForm(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
            status.kind = Kind::Other;
            status.error = reasonOf(code);
        }
        return status;
    }
    // The reparse bit is tested first, so a junction or a symbolic link to a folder counts as
    // Link, not Folder; anything else that exists counts as File.
    status.kind = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? Kind::Link
                  : (attributes & FILE_ATTRIBUTE_DIRECTORY)   ? Kind::Folder
                                                              : Kind::File;
    return status;
}

std::optional<std::uint64_t> sizeOf(const Path &path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(longForm(path).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

Created makeFolder(const Path &path, unsigned) {
    // The mode is not used; the folder gets the default security that a null attribute pointer
    // gives.
    return createdOr(CreateDirectoryW(longForm(path).c_str(), nullptr) != 0, path);
}

Created makeLink(const Path &, const std::string &) {
    // Always reports failure: done stays false and the reason is set.
    Created created;
    created.error = "links are not made on Windows";
    return created;
}

std::optional<std::string> linkText(const Path &) {
    return std::nullopt;
}

void setFolderMode(const Path &, unsigned) {}

OutputFile::~OutputFile() {
    if (m_handle != -1)
        CloseHandle(handleOf(m_handle));
}

Created OutputFile::create(const Path &path, unsigned) {
    // CREATE_NEW fails if the name exists, and share mode 0 keeps anyone else from opening the
    // file while it is written.
    const HANDLE file = CreateFileW(longForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        m_handle = reinterpret_cast<std::intptr_t>(file);
    return createdOr(file != INVALID_HANDLE_VALUE, path);
}

bool OutputFile::write(const void *data, std::size_t size, std::int64_t offset,
                       std::string &error) {
    const char *bytes = static_cast<const char *>(data);
    while (size > 0) {
        OVERLAPPED where = at(offset);
        // WriteFile takes a DWORD count, so a large buffer goes in pieces of at most 1 GiB, each
        // at its own offset.
        const DWORD chunk = DWORD(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        // A write of zero bytes is taken as failure, so the loop cannot spin.
        if (!WriteFile(handleOf(m_handle), bytes, chunk, &written, &where) || written == 0) {
            error = reasonOf(GetLastError());
            return false;
        }
        bytes += written;
        size -= written;
        offset += written;
    }
    return true;
}

bool OutputFile::finish(std::optional<std::int64_t> modifiedUnixTime, std::string &error) {
    if (modifiedUnixTime) {
        // Seconds since 1970 become 100 ns ticks since 1601: a time of 0 gives exactly
        // kUnixEpochIn100ns.
        const std::int64_t ticks = *modifiedUnixTime * 10'000'000 + kUnixEpochIn100ns;
        FILETIME time;
        time.dwLowDateTime = DWORD(ticks & 0xFFFFFFFF);
        time.dwHighDateTime = DWORD(std::uint64_t(ticks) >> 32);
        // Only the last-write time is set; creation and access times stay as they are.
        SetFileTime(handleOf(m_handle), nullptr, nullptr, &time);
    }
    const bool closed = CloseHandle(handleOf(m_handle)) != 0;
    // The handle is cleared whether or not CloseHandle succeeds, so the destructor never closes it
    // again.
    m_handle = -1;
    if (!closed)
        error = reasonOf(GetLastError());
    return closed;
}

InputFile::~InputFile() {
    close();
}

bool InputFile::open(const Path &path, std::string &error) {
    close();
    // FILE_SHARE_READ lets other programs read the volume at the same time.
    const HANDLE file = CreateFileW(longForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = reasonOf(GetLastError());
        return false;
    }
    m_handle = reinterpret_cast<std::intptr_t>(file);
    // A pipe or a character device in a volume's place is refused.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        error = "not a regular file";
        close();
        return false;
    }
    return true;
}

std::int64_t InputFile::readAt(std::int64_t offset, void *buffer, std::size_t size,
                               std::string &error) {
    OVERLAPPED where = at(offset);
    DWORD got = 0;
    if (ReadFile(handleOf(m_handle), buffer, DWORD(size), &got, &where))
        return got;
    const DWORD code = GetLastError();
    // End of file reads as 0 bytes, as on POSIX.
    if (code == ERROR_HANDLE_EOF)
        return 0;
    error = reasonOf(code);
    return -1;
}

void InputFile::close() {
    if (m_handle != -1)
        CloseHandle(handleOf(m_handle));
    m_handle = -1;
}

Moved moveToNewName(const Path &from, const Path &to, std::string &error) {
    // Flags of 0 mean an existing name is never replaced.
    if (MoveFileExW(longForm(from).c_str(), longForm(to).c_str(), 0))
        return Moved::Done;
    const DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
        return Moved::Existed;
    error = reasonOf(code);
    return Moved::Failed;
}

bool replace(const Path &from, const Path &to, std::string &error) {
    if (MoveFileExW(longForm(from).c_str(), longForm(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    error = reasonOf(GetLastError());
    return false;
}

std::vector<std::string> namesIn(const Path &folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    // The \* pattern lists every entry in the folder.
    const HANDLE search = FindFirstFileW((longForm(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(narrow(name));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::string storedName(const Path &path) {
    WIN32_FIND_DATAW found;
    // Gives the name as the directory holds it, which can differ in case from the path asked for;
    // if the search fails, the path's own last part is used.
    const HANDLE search = FindFirstFileW(longForm(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return utf8(path.filename());
    FindClose(search);
    return narrow(found.cFileName);
}

// A link is removed itself, never what it leads to.
bool removeTree(const Path &path) {
    const std::wstring full = longForm(path);
    const DWORD attributes = GetFileAttributesW(full.c_str());
    // A path that is already gone counts as removed; any other failure to read its attributes does
    // not.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    const bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    // Only a real folder is entered; a reparse point to a folder is removed as an entry of its
    // own.
    if (folder && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        bool removed = true;
        for (const std::string &name : namesIn(path))
            removed = removeTree(Path(narrow(full)) / fromUtf8(name)) && removed;
        return RemoveDirectoryW(full.c_str()) != 0 && removed;
    }
    // The read-only attribute would make the removal fail, so it is cleared first.
    SetFileAttributesW(full.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    return (folder ? RemoveDirectoryW(full.c_str()) : DeleteFileW(full.c_str())) != 0;
}

std::optional<std::uint64_t> freeSpace(const Path &folder) {
    ULARGE_INTEGER available;
    // A trailing backslash is added, as GetDiskFreeSpaceExW needs one for a network share; the
    // count is what the current user may use.
    if (!GetDiskFreeSpaceExW((longForm(folder) + L"\\").c_str(), &available, nullptr, nullptr))
        return std::nullopt;
    return available.QuadPart;
}

std::string randomToken() {
    unsigned char bytes[16];
    if (!BCRYPT_SUCCESS(
            BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return {};
    return hexOf(bytes, sizeof bytes);
}

long currentProcessId() {
    return long(GetCurrentProcessId());
}

bool processRuns(long id) {
    // Limited query rights are enough to read the exit code.
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(id));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    // STILL_ACTIVE as the exit code means the process has not ended.
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

} // namespace disk
