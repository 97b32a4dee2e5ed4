#include "Platform/System/ReplaceFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool Fail(std::string* reason, const char* step)
{
    if (reason != nullptr)
        *reason = std::string(step) + ": " + std::strerror(errno);
    return false;
}

bool WriteWhole(int fd, const char* bytes, size_t length)
{
    while (length > 0)
    {
        const ssize_t result = write(fd, bytes, length);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0)
            return false;
        if (result == 0)
        {
            errno = ENOSPC;
            return false;
        }
        bytes += result;
        length -= static_cast<size_t>(result);
    }
    return true;
}

bool IsOtherThanRegularFile(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

bool WriteInPlace(const std::string& path, const void* bytes, size_t length, std::string* reason)
{
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return Fail(reason, "open");
    const bool written = WriteWhole(fd, static_cast<const char*>(bytes), length);
    const int savedErrno = errno;
    close(fd);
    errno = savedErrno;
    return written || Fail(reason, "write");
}

// A rename lasts only once the folder holding the entry is on disk. A file system that cannot
// sync folders (EINVAL) keeps its entries some other way.
bool SyncFolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result;
    while ((result = fsync(fd)) != 0 && errno == EINTR)
    {
    }
    const int savedErrno = errno;
    close(fd);
    errno = savedErrno;
    return result == 0 || errno == EINVAL;
}

const char kTemporaryMark[] = ".new-";

// Unique within the process (threads may replace one file at once) and between processes.
std::string TemporaryNameBeside(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    return path + kTemporaryMark + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// The writer's process ID of a temporary name of the file ("<name>.new-<pid>-<n>"), 0 for any
// other entry.
pid_t WriterOfTemporary(const std::string& entry, const std::string& fileName)
{
    const std::string prefix = fileName + kTemporaryMark;
    if (entry.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const char* digits = entry.c_str() + prefix.size();
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || end[1] < '0' || end[1] > '9' || errno != 0 || pid <= 0 || pid > 0x7FFFFFFF)
        return 0;
    for (const char* c = end + 1; *c != 0; ++c)
        if (*c < '0' || *c > '9')
            return 0;
    return static_cast<pid_t>(pid);
}

// A writer killed between creating its temporary file and the rename leaves the file behind; one
// of a process that is gone can never be finished, so the next write of the same path removes it.
void RemoveTemporariesOfDeadWriters(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* entries = opendir(folder.c_str());
    if (entries == nullptr)
        return;
    while (const dirent* entry = readdir(entries))
    {
        const pid_t writer = WriterOfTemporary(entry->d_name, fileName);
        if (writer != 0 && writer != getpid() && kill(writer, 0) != 0 && errno == ESRCH)
            unlinkat(dirfd(entries), entry->d_name, 0);
    }
    closedir(entries);
}

// The mode the new file must be given, so that the rename neither widens nor undoes a file's
// access; none for a new shared file, which takes the default that the umask leaves.
std::optional<mode_t> ModeOfReplacement(const std::string& path, ReplacedFileAccess access)
{
    if (access == ReplacedFileAccess::OwnerOnly)
        return S_IRUSR | S_IWUSR;
    struct stat status;
    if (stat(path.c_str(), &status) == 0)
        return status.st_mode & 07777;
    return std::nullopt;
}
}

bool MakeFoldersAbove(const std::string& path, unsigned mode)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

namespace
{
enum class WhenSomethingIsThere
{
    Replace,
    Keep,
};

// The bytes go to a temporary file beside path, on the disk before they take path's name: by a
// rename over what is there, or by a link, which refuses to take a name that is taken.
bool WriteBeside(const std::string& path, const void* bytes, size_t length, std::string* reason,
                 ReplacedFileAccess access, WhenSomethingIsThere existing)
{
    RemoveTemporariesOfDeadWriters(path);
    const std::optional<mode_t> mode = ModeOfReplacement(path, access);
    const std::string temporary = TemporaryNameBeside(path);
    // Owner-only while it is written whenever the file has a mode to keep.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode ? S_IRUSR | S_IWUSR : 0666);
    if (fd < 0)
        return Fail(reason, "open");
    const char* step = nullptr;
    if (mode && fchmod(fd, *mode) != 0)
        step = "fchmod";
    else if (!WriteWhole(fd, static_cast<const char*>(bytes), length))
        step = "write";
    else if (fsync(fd) != 0)
        step = "fsync";
    const int savedErrno = errno;
    if (close(fd) != 0 && step == nullptr)
        step = "close";
    else
        errno = savedErrno;
    if (step == nullptr && existing == WhenSomethingIsThere::Replace && std::rename(temporary.c_str(), path.c_str()) != 0)
        step = "rename";
    else if (step == nullptr && existing == WhenSomethingIsThere::Keep && link(temporary.c_str(), path.c_str()) != 0)
        step = "link";
    else if (step == nullptr && !SyncFolderOf(path))
        step = "fsync of the folder";
    if (step != nullptr)
        Fail(reason, step);
    const int failureErrno = errno;
    unlink(temporary.c_str()); // after a link, the name it no longer needs
    errno = failureErrno;
    return step == nullptr;
}
}

bool ReplaceFileContents(const std::string& path, const void* bytes, size_t length, std::string* reason,
                         ReplacedFileAccess access)
{
    if (IsOtherThanRegularFile(path))
        return WriteInPlace(path, bytes, length, reason);
    return WriteBeside(path, bytes, length, reason, access, WhenSomethingIsThere::Replace);
}

bool CreateFileContents(const std::string& path, const void* bytes, size_t length, std::string* reason,
                        ReplacedFileAccess access)
{
    return WriteBeside(path, bytes, length, reason, access, WhenSomethingIsThere::Keep);
}

FileReadResult ReadFileContents(const std::string& path, std::string& bytes, size_t limit)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? FileReadResult::Missing : FileReadResult::Failed;
    const size_t start = bytes.size();
    // A regular file says its length: one past the limit is refused unread.
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && static_cast<uint64_t>(status.st_size) > limit)
    {
        close(fd);
        errno = EFBIG;
        return FileReadResult::Failed;
    }
    char buffer[4096];
    ssize_t got;
    size_t taken = 0;
    bool tooLarge = false;
    while ((got = read(fd, buffer, sizeof(buffer))) != 0)
    {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        taken += static_cast<size_t>(got);
        if (taken > limit)
        {
            tooLarge = true;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    const int savedErrno = tooLarge ? EFBIG : errno;
    close(fd);
    errno = savedErrno;
    if (got == 0)
        return FileReadResult::Read;
    bytes.resize(start);
    return FileReadResult::Failed;
}
