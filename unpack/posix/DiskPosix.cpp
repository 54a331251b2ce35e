/*
 * POSIX form of the disk layer: paths are kept as UTF-8 text and passed straight to system calls,
 * and failures are turned into strerror text. Creation calls report through createdOr, which must
 * run while errno still holds the failing call's code. Files are created with O_EXCL and moved
 * with RENAME_NOREPLACE where the file system has it, so a name already in use comes back as
 * existed rather than being overwritten; replace() is the call that renames over a name. InputFile
 * and OutputFile keep a file descriptor in m_handle, -1 when closed.
 */
#include "unpack/core/Disk.h"
#include "unpack/core/Text.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace disk {

namespace {

std::string reasonOf(int error) {
    return std::strerror(error);
}

Created createdOr(int result) {
    Created created;
    if (result == 0) {
        created.done = true;
        return created;
    }
    // errno is read straight after the failing call; existed and tooLong let the caller tell a
    // taken or overlong name from other failures.
    created.existed = errno == EEXIST;
    created.tooLong = errno == ENAMETOOLONG;
    created.error = reasonOf(errno);
    return created;
}

int fdOf(std::intptr_t handle) {
    return static_cast<int>(handle);
}

} // namespace

std::string utf8(const Path &path) {
    return path.text();
}
Path fromUtf8(std::string_view text) {
    return Path(std::string(text));
}

Path absolute(const Path &path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path.text(), error);
    // On failure the path is returned unchanged; lexically_normal drops "." and ".." parts without
    // touching the disk.
    return error ? path : Path(full.lexically_normal().string());
}

Status statusOf(const Path &path) {
    Status status;
    struct stat info;
    // lstat, so a symbolic link is reported as Link rather than as what it points to.
    if (lstat(path.text().c_str(), &info) != 0) {
        // A missing path or a missing parent folder leaves the status at its default with no
        // error; any other failure is Other with the reason.
        if (errno != ENOENT && errno != ENOTDIR) {
            status.error = reasonOf(errno);
            status.kind = Kind::Other;
        }
        return status;
    }
    status.kind = S_ISREG(info.st_mode)   ? Kind::File
                  : S_ISDIR(info.st_mode) ? Kind::Folder
                  : S_ISLNK(info.st_mode) ? Kind::Link
                                          : Kind::Other;
    return status;
}

std::optional<std::uint64_t> sizeOf(const Path &path) {
    struct stat info;
    if (lstat(path.text().c_str(), &info) != 0)
        return std::nullopt;
    // For a link this is the length of the link itself, as lstat gives it.
    return static_cast<std::uint64_t>(info.st_size);
}

Created makeFolder(const Path &path, unsigned mode) {
    // The owner bits are always added, so the program can write into the folder it made whatever
    // the stored mode.
    return createdOr(mkdir(path.text().c_str(), (mode & 0777) | S_IRWXU));
}

Created makeLink(const Path &path, const std::string &text) {
    return createdOr(symlink(text.c_str(), path.text().c_str()));
}

std::optional<std::string> linkText(const Path &path) {
    std::string text(PATH_MAX, '\0');
    const ssize_t length = readlink(path.text().c_str(), text.data(), text.size());
    if (length < 0)
        return std::nullopt;
    // readlink writes no terminating null, so the buffer is cut to the length it returns.
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void setFolderMode(const Path &path, unsigned mode) {
    // The umask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t mask = umask(0);
    umask(mask);
    // chmod ignores the umask, so it is applied here by hand and owner rwx is kept: mode 0777
    // under mask 027 gives 0750.
    chmod(path.text().c_str(), ((mode & 0777) & ~mask) | S_IRWXU);
}

OutputFile::~OutputFile() {
    if (m_handle >= 0)
        ::close(fdOf(m_handle));
}

// The stored mode passes through the umask; setuid, setgid and sticky bits are dropped.
Created OutputFile::create(const Path &path, unsigned mode) {
    // O_EXCL refuses any existing name and O_NOFOLLOW a link in the last part, so nothing already
    // at that name is written through.
    const int fd = open(path.text().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        mode & 0777);
    if (fd >= 0)
        m_handle = fd;
    // errno still holds the code from open here, which createdOr reads.
    return createdOr(fd >= 0 ? 0 : -1);
}

bool OutputFile::write(const void *data, std::size_t size, std::int64_t offset,
                       std::string &error) {
    const char *bytes = static_cast<const char *>(data);
    while (size > 0) {
        // pwrite may write less than asked; the loop carries on from where it stopped and retries
        // a call cut short by a signal.
        const ssize_t written = pwrite(fdOf(m_handle), bytes, size, offset);
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is reported as a full disk.
        if (written <= 0) {
            error = reasonOf(written < 0 ? errno : ENOSPC);
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
    return true;
}

bool OutputFile::finish(std::optional<std::int64_t> modifiedUnixTime, std::string &error) {
    if (modifiedUnixTime) {
        // UTIME_OMIT leaves the access time alone; the modification time is set in whole seconds.
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*modifiedUnixTime), 0}};
        futimens(fdOf(m_handle), times);
    }
    const int result = ::close(fdOf(m_handle));
    // The handle is cleared whether or not close succeeds, so the destructor never closes it a
    // second time.
    m_handle = -1;
    if (result != 0)
        error = reasonOf(errno);
    return result == 0;
}

InputFile::~InputFile() {
    close();
}

// Opened without waiting, so that a FIFO put in a volume's place cannot hold
// the program up; only a regular file is read.
bool InputFile::open(const Path &path, std::string &error) {
    close();
    const int fd = ::open(path.text().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = reasonOf(errno);
        return false;
    }
    m_handle = fd;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "not a regular file";
        close();
        return false;
    }
    // Once the file is known to be regular, blocking reads are turned back on.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return true;
}

std::int64_t InputFile::readAt(std::int64_t offset, void *buffer, std::size_t size,
                               std::string &error) {
    for (;;) {
        // Zero means end of file; a read cut short by a signal is retried.
        const ssize_t got = pread(fdOf(m_handle), buffer, size, offset);
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            error = reasonOf(errno);
            return -1;
        }
    }
}

void InputFile::close() {
    if (m_handle >= 0)
        ::close(fdOf(m_handle));
    m_handle = -1;
}

Moved moveToNewName(const Path &from, const Path &to, std::string &error) {
    // RENAME_NOREPLACE makes the check for an existing name and the move a single step.
    if (renameat2(AT_FDCWD, from.text().c_str(), AT_FDCWD, to.text().c_str(), RENAME_NOREPLACE) ==
        0)
        return Moved::Done;
    if (errno == EEXIST)
        return Moved::Existed;
    // EINVAL and ENOSYS mean the flag or the call is not supported, and fall through to the older
    // calls below.
    if (errno != EINVAL && errno != ENOSYS) {
        error = reasonOf(errno);
        return Moved::Failed;
    }
    // A file system without RENAME_NOREPLACE: link() refuses a name in use, and
    // rename() puts a folder over nothing but an empty folder.
    const Kind kind = statusOf(from).kind;
    const int result = kind == Kind::Folder
                           ? std::rename(from.text().c_str(), to.text().c_str())
                           : linkat(AT_FDCWD, from.text().c_str(), AT_FDCWD, to.text().c_str(), 0);
    if (result != 0) {
        // ENOTEMPTY comes from rename() meeting a folder that has something in it.
        const bool existed = errno == EEXIST || errno == ENOTEMPTY;
        error = reasonOf(errno);
        return existed ? Moved::Existed : Moved::Failed;
    }
    if (kind != Kind::Folder)
        unlink(from.text().c_str()); // a copy left in staging goes with the staging folder
    return Moved::Done;
}

bool replace(const Path &from, const Path &to, std::string &error) {
    // rename() replaces a file already at the new name.
    if (std::rename(from.text().c_str(), to.text().c_str()) == 0)
        return true;
    error = reasonOf(errno);
    return false;
}

std::vector<std::string> namesIn(const Path &folder) {
    std::vector<std::string> names;
    DIR *dir = opendir(folder.text().c_str());
    if (!dir)
        return names;
    // Names come back in directory order, unsorted; a folder that cannot be opened gives the same
    // empty list as an empty folder.
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

std::string storedName(const Path &path) {
    return utf8(path.filename());
}

bool removeTree(const Path &path) {
    std::error_code error;
    // remove_all deletes a link itself rather than what it points to, and a missing path is not an
    // error.
    std::filesystem::remove_all(path.text(), error);
    return !error;
}

std::optional<std::uint64_t> freeSpace(const Path &folder) {
    struct statvfs info;
    if (statvfs(folder.text().c_str(), &info) != 0)
        return std::nullopt;
    // The blocks open to an unprivileged user, times the fragment size.
    return std::uint64_t(info.f_bavail) * info.f_frsize;
}

std::string randomToken() {
    unsigned char bytes[16];
    // A short or failed read gives an empty token; 16 bytes make 32 hex digits.
    if (getrandom(bytes, sizeof bytes, 0) != ssize_t(sizeof bytes))
        return {};
    return hexOf(bytes, sizeof bytes);
}

long currentProcessId() {
    return static_cast<long>(getpid());
}

bool processRuns(long id) {
    // Signal 0 only checks that the process exists; EPERM means it exists but cannot be signalled
    // by this user.
    return kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

} // namespace disk
