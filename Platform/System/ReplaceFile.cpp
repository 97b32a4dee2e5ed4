#include "Platform/System/ReplaceFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

// Unique within the process (threads may replace one file at once) and between processes.
std::string TemporaryNameBeside(const std::string& path)
{
    static std::atomic<unsigned> counter{0};
    return path + ".new-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}
}

bool ReplaceFileContents(const std::string& path, const void* bytes, size_t length, std::string* reason)
{
    if (IsOtherThanRegularFile(path))
        return WriteInPlace(path, bytes, length, reason);
    const std::string temporary = TemporaryNameBeside(path);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return Fail(reason, "open");
    const char* step = nullptr;
    if (!WriteWhole(fd, static_cast<const char*>(bytes), length))
        step = "write";
    else if (fsync(fd) != 0)
        step = "fsync";
    const int savedErrno = errno;
    if (close(fd) != 0 && step == nullptr)
        step = "close";
    else
        errno = savedErrno;
    if (step == nullptr && std::rename(temporary.c_str(), path.c_str()) != 0)
        step = "rename";
    else if (step == nullptr && !SyncFolderOf(path))
        step = "fsync of the folder";
    if (step == nullptr)
        return true;
    Fail(reason, step);
    unlink(temporary.c_str());
    return false;
}
