#include "libtavrec/os/File.h"

#include "libtavrec/os/Directory.h"
#include "libtavrec/os/ErrorCodes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavrec::os
{
namespace
{
// The open-file registry, in opening order. A plain mutex: the registry is never held across a
// wait, so it needs no runtime thread record.
std::mutex g_RegistryLock;
FileHandle* g_RegistryHead = nullptr;
FileHandle* g_RegistryTail = nullptr;

int64_t FileTimeFromSeconds(time_t seconds)
{
    return int64_t(seconds) * 10000000 + kFileTimeOf1970;
}

template <typename Call>
auto RetryInterrupted(Call call)
{
    for (;;)
    {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

// Whether the registered handles of the file allow another open; only the first match decides.
bool ShareAllows(uint64_t device, uint64_t inode, int32_t share, int32_t access)
{
    for (const FileHandle* handle = g_RegistryHead; handle != nullptr; handle = handle->next)
    {
        if (handle->device != device || handle->inode != inode)
            continue;
        const int32_t s = handle->share;
        if (s == kFileShareNone || (s == kFileShareRead && access != kFileAccessRead) ||
            (s == kFileShareWrite && access != kFileAccessWrite))
            return false;
        if ((handle->access & kFileAccessRead) != 0 && (share & kFileShareRead) == 0)
            return false;
        if ((handle->access & kFileAccessWrite) != 0 && (share & kFileShareWrite) == 0)
            return false;
        return true;
    }
    return true;
}

void Unregister(FileHandle* handle)
{
    const std::lock_guard lock(g_RegistryLock);
    if (handle->previous == nullptr && g_RegistryHead != handle)
        return; // never registered: a pipe end
    (handle->previous != nullptr ? handle->previous->next : g_RegistryHead) = handle->next;
    (handle->next != nullptr ? handle->next->previous : g_RegistryTail) = handle->previous;
}

FileHandle* MakeHandle(int descriptor, int32_t type, int32_t access)
{
    return new FileHandle{descriptor, type, {}, 0, -1, access, 0, 0, nullptr, nullptr};
}

bool Usable(const FileHandle* handle)
{
    return handle != nullptr && handle != File::InvalidHandle();
}

bool IsDisk(const FileHandle* handle)
{
    return Usable(handle) && handle->type == kFileTypeDisk;
}

// Whether the handle may be used with the access; else the error: 6 for no handle, 5 for no access.
bool Allows(const FileHandle* handle, int32_t access, int32_t* error)
{
    if (!Usable(handle))
        *error = kErrorInvalidHandle;
    else if ((handle->access & access) == 0)
        *error = kErrorAccessDenied;
    else
        return true;
    return false;
}

// Status of a path following links, or of a dangling link itself; the platform's error number.
int PathStatus(const std::string& path, struct stat* status, bool* isLink)
{
    if (stat(path.c_str(), status) != 0 && (errno != ENOENT || lstat(path.c_str(), status) != 0))
        return errno;
    struct stat own;
    *isLink = lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    return 0;
}

int32_t AttributesOf(const struct stat& status, bool isLink, const std::string& path)
{
    const bool hidden = Path::FileName(path).starts_with('.');
    const bool writable = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    int32_t attributes;
    if (S_ISDIR(status.st_mode))
        attributes = kFileAttributeDirectory | (hidden ? kFileAttributeHidden : 0) |
                     (writable ? 0 : kFileAttributeReadOnly);
    else if (writable)
        attributes = hidden ? kFileAttributeHidden : kFileAttributeNormal;
    else
        attributes = kFileAttributeReadOnly | (hidden ? kFileAttributeHidden : 0);
    return isLink ? attributes | kFileAttributeReparsePoint : attributes;
}

// Copies everything from one descriptor to the other through one buffer sized to the file; the
// platform's error number of a failed read or write.
int CopyContents(int from, int to, off_t size)
{
    std::vector<char> buffer(std::clamp<off_t>(size, 8192, 65536));
    for (;;)
    {
        const ssize_t got = RetryInterrupted([&] { return read(from, buffer.data(), buffer.size()); });
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        for (ssize_t done = 0; done < got;)
        {
            const ssize_t put =
                RetryInterrupted([&] { return write(to, buffer.data() + done, size_t(got - done)); });
            if (put < 0)
                return errno;
            done += put;
        }
    }
}
}

FileHandle* File::InvalidHandle()
{
    return reinterpret_cast<FileHandle*>(~uintptr_t(0));
}

FileHandle* File::Open(const std::string& path, int32_t mode, int32_t access, int32_t share,
                       int32_t options, int32_t* error)
{
    int flags;
    switch (access)
    {
    case kFileAccessRead:
        flags = O_RDONLY;
        break;
    case kFileAccessWrite:
        flags = O_WRONLY;
        break;
    case kFileAccessRead | kFileAccessWrite:
        flags = O_RDWR;
        break;
    default:
        *error = kErrorInvalidParameter;
        return InvalidHandle();
    }
    // Truncation waits for the share check, so that a refused open leaves the file as it was.
    bool truncate = false;
    switch (mode)
    {
    case kFileModeCreateNew:
        flags |= O_CREAT | O_EXCL;
        break;
    case kFileModeCreate:
        flags |= O_CREAT;
        truncate = true;
        break;
    case kFileModeOpen:
        break;
    case kFileModeOpenOrCreate:
    case kFileModeAppend:
        flags |= O_CREAT;
        break;
    case kFileModeTruncate:
        truncate = true;
        break;
    default:
        *error = kErrorInvalidParameter;
        return InvalidHandle();
    }
    const mode_t permissions = (options & kFileOptionOwnerOnly) != 0 ? 0600 : 0666;
    int descriptor = RetryInterrupted([&] { return open(path.c_str(), flags | O_CLOEXEC, permissions); });
    if (descriptor < 0 && errno == EISDIR)
        descriptor = RetryInterrupted(
            [&] { return open(path.c_str(), (flags & ~O_ACCMODE) | O_CLOEXEC, permissions); });
    if (descriptor < 0)
    {
        *error = ErrorFromErrnoForPath(path, errno);
        return InvalidHandle();
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0)
    {
        *error = ErrorFromErrno(errno);
        close(descriptor);
        return InvalidHandle();
    }
    const int32_t type = S_ISFIFO(status.st_mode) ? kFileTypePipe
                         : S_ISCHR(status.st_mode) ? kFileTypeChar
                                                   : kFileTypeDisk;
    const std::lock_guard lock(g_RegistryLock);
    if (!ShareAllows(status.st_dev, status.st_ino, share, access))
    {
        *error = kErrorSharingViolation;
        close(descriptor);
        return InvalidHandle();
    }
    if (truncate && S_ISREG(status.st_mode) && status.st_size != 0 &&
        RetryInterrupted([&] { return ftruncate(descriptor, 0); }) != 0)
    {
        *error = ErrorFromErrno(errno);
        close(descriptor);
        return InvalidHandle();
    }
    auto* handle = new FileHandle{descriptor, type,        path,         options,       share,
                                  access,     status.st_dev, status.st_ino, g_RegistryTail, nullptr};
    (g_RegistryTail != nullptr ? g_RegistryTail->next : g_RegistryHead) = handle;
    g_RegistryTail = handle;
    *error = kErrorSuccess;
    return handle;
}

bool File::Close(FileHandle* handle, int32_t* error)
{
    *error = kErrorSuccess;
    if (!Usable(handle) || handle == GetStdInput() || handle == GetStdOutput() ||
        handle == GetStdError())
        return true;
    if (handle->type == kFileTypeDisk && (handle->options & kFileOptionDeleteOnClose) != 0)
        unlink(handle->path.c_str());
    close(handle->descriptor);
    Unregister(handle);
    delete handle;
    return true;
}

int32_t File::Read(FileHandle* handle, void* buffer, int32_t count, int32_t* error)
{
    if (!Allows(handle, kFileAccessRead, error))
        return 0;
    const ssize_t got =
        RetryInterrupted([&] { return read(handle->descriptor, buffer, size_t(std::max(count, 0))); });
    *error = got < 0 ? ErrorFromErrno(errno) : kErrorSuccess;
    return got < 0 ? 0 : int32_t(got);
}

int32_t File::Write(FileHandle* handle, const void* buffer, int32_t count, int32_t* error)
{
    if (!Allows(handle, kFileAccessWrite, error))
        return 0;
    const ssize_t put =
        RetryInterrupted([&] { return write(handle->descriptor, buffer, size_t(std::max(count, 0))); });
    *error = put < 0 ? ErrorFromErrno(errno) : kErrorSuccess;
    return put < 0 ? 0 : int32_t(put);
}

int64_t File::Seek(FileHandle* handle, int64_t offset, int32_t origin, int32_t* error)
{
    if (!IsDisk(handle))
    {
        *error = kErrorInvalidHandle;
        return 0;
    }
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2)
    {
        *error = kErrorInvalidParameter;
        return -1;
    }
    const off_t position = lseek(handle->descriptor, offset, kWhence[origin]);
    *error = position < 0 ? ErrorFromErrno(errno) : kErrorSuccess;
    return position < 0 ? -1 : position;
}

int64_t File::GetLength(FileHandle* handle, int32_t* error)
{
    if (!IsDisk(handle))
    {
        *error = kErrorInvalidHandle;
        return 0;
    }
    struct stat status;
    if (fstat(handle->descriptor, &status) != 0)
    {
        *error = ErrorFromErrno(errno);
        return -1;
    }
    *error = kErrorSuccess;
    return status.st_size;
}

bool File::SetLength(FileHandle* handle, int64_t length, int32_t* error)
{
    if (!IsDisk(handle))
    {
        *error = kErrorInvalidHandle;
        return false;
    }
    const int descriptor = handle->descriptor;
    const off_t position = lseek(descriptor, 0, SEEK_CUR);
    if (position < 0 || lseek(descriptor, length, SEEK_SET) < 0 ||
        RetryInterrupted([&] { return ftruncate(descriptor, length); }) != 0 ||
        lseek(descriptor, position, SEEK_SET) < 0)
    {
        *error = ErrorFromErrno(errno);
        return false;
    }
    *error = kErrorSuccess;
    return true;
}

bool File::Flush(FileHandle* handle, int32_t* error)
{
    if (!IsDisk(handle))
    {
        *error = kErrorInvalidHandle;
        return false;
    }
    const bool flushed = fsync(handle->descriptor) == 0;
    *error = flushed ? kErrorSuccess : ErrorFromErrno(errno);
    return flushed;
}

namespace
{
int32_t SetRecordLock(FileHandle* handle, short type, int64_t position, int64_t length,
                      int32_t* error)
{
    if (!Usable(handle))
        return *error = kErrorInvalidHandle;
    struct flock range = {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = position;
    range.l_len = length;
    const int result = RetryInterrupted([&] { return fcntl(handle->descriptor, F_SETLK, &range); });
    *error = result == 0 || errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOTSUP
                 ? kErrorSuccess
                 : ErrorFromErrno(errno);
    return *error;
}
}

int32_t File::Lock(FileHandle* handle, int64_t position, int64_t length, int32_t* error)
{
    return SetRecordLock(handle, F_WRLCK, position, length, error);
}

int32_t File::Unlock(FileHandle* handle, int64_t position, int64_t length, int32_t* error)
{
    return SetRecordLock(handle, F_UNLCK, position, length, error);
}

bool File::SetFileTime(FileHandle* handle, int64_t /*creation: not kept*/, int64_t lastAccess,
                       int64_t lastWrite, int32_t* error)
{
    if (!Allows(handle, kFileAccessWrite, error))
        return false;
    struct stat status;
    if (fstat(handle->descriptor, &status) != 0)
    {
        *error = kErrorInvalidParameter;
        return false;
    }
    struct timespec times[2] = {status.st_atim, status.st_mtim};
    for (const auto& [time, slot] : {std::pair{lastAccess, &times[0]}, std::pair{lastWrite, &times[1]}})
    {
        if (time < 0)
            continue;
        if (time < kFileTimeOf1970)
        {
            *error = kErrorInvalidParameter;
            return false;
        }
        *slot = {time_t((time - kFileTimeOf1970) / 10000000), 0};
    }
    // By the descriptor rather than the path, which may have been renamed since the open.
    if (futimens(handle->descriptor, times) != 0)
    {
        *error = kErrorInvalidParameter;
        return false;
    }
    *error = kErrorSuccess;
    return true;
}

int32_t File::GetFileType(FileHandle* handle)
{
    return Usable(handle) ? handle->type : kFileTypeUnknown;
}

bool File::CreatePipe(FileHandle** readEnd, FileHandle** writeEnd)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    *readEnd = MakeHandle(ends[0], kFileTypePipe, kFileAccessRead);
    *writeEnd = MakeHandle(ends[1], kFileTypePipe, kFileAccessRead | kFileAccessWrite);
    return true;
}

FileHandle* File::GetStdInput()
{
    static FileHandle* const handle = MakeHandle(0, kFileTypeChar, kFileAccessRead);
    return handle;
}

FileHandle* File::GetStdOutput()
{
    static FileHandle* const handle = MakeHandle(1, kFileTypeChar, kFileAccessRead | kFileAccessWrite);
    return handle;
}

FileHandle* File::GetStdError()
{
    static FileHandle* const handle = MakeHandle(2, kFileTypeChar, kFileAccessRead | kFileAccessWrite);
    return handle;
}

int32_t File::GetFileAttributes(const std::string& path, int32_t* error)
{
    struct stat status;
    bool isLink;
    if (const int failure = PathStatus(path, &status, &isLink); failure != 0)
    {
        *error = ErrorFromErrnoForPath(path, failure);
        return kInvalidFileAttributes;
    }
    *error = kErrorSuccess;
    return AttributesOf(status, isLink, path);
}

bool File::SetFileAttributes(const std::string& path, int32_t attributes, int32_t* error)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
    {
        *error = ErrorFromErrnoForPath(path, errno);
        return false;
    }
    mode_t mode = status.st_mode & 07777;
    mode = (attributes & kFileAttributeReadOnly) != 0 ? mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)
                                                       : mode | S_IWUSR;
    // Bit 31 asks for execute permission wherever there is read permission; from the mode just
    // computed, so that read-only stays read-only.
    if ((uint32_t(attributes) & 0x80000000u) != 0)
        mode |= (mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2;
    if (chmod(path.c_str(), mode) != 0)
    {
        *error = ErrorFromErrnoForPath(path, errno);
        return false;
    }
    *error = kErrorSuccess;
    return true;
}

bool File::GetFileStat(const std::string& path, FileStat* stat, int32_t* error)
{
    struct stat status;
    bool isLink;
    if (const int failure = PathStatus(path, &status, &isLink); failure != 0)
    {
        *error = ErrorFromErrnoForPath(path, failure);
        return false;
    }
    stat->name = Path::FileName(path);
    stat->attributes = AttributesOf(status, isLink, path);
    stat->length = S_ISDIR(status.st_mode) ? 0 : status.st_size;
    stat->creationTime = FileTimeFromSeconds(std::min(status.st_mtime, status.st_ctime));
    stat->lastAccessTime = FileTimeFromSeconds(status.st_atime);
    stat->lastWriteTime = FileTimeFromSeconds(status.st_mtime);
    *error = kErrorSuccess;
    return true;
}

bool File::DeleteFile(const std::string& path, int32_t* error)
{
    struct stat status;
    bool isLink;
    if (const int failure = PathStatus(path, &status, &isLink); failure != 0)
    {
        *error = ErrorFromErrnoForPath(path, failure);
        return false;
    }
    if ((AttributesOf(status, isLink, path) & kFileAttributeReadOnly) != 0)
    {
        *error = kErrorAccessDenied;
        return false;
    }
    if (unlink(path.c_str()) != 0)
    {
        *error = ErrorFromErrnoForPath(path, errno);
        return false;
    }
    *error = kErrorSuccess;
    return true;
}

bool File::CopyFile(const std::string& source, const std::string& destination, bool overwrite,
                    int32_t* error)
{
    const int from = RetryInterrupted([&] { return open(source.c_str(), O_RDONLY | O_CLOEXEC); });
    if (from < 0)
    {
        *error = ErrorFromErrnoForPath(source, errno);
        return false;
    }
    struct stat status;
    if (fstat(from, &status) != 0)
    {
        *error = ErrorFromErrno(errno);
        close(from);
        return false;
    }
    const mode_t mode = status.st_mode & 07777;
    int32_t result = kErrorSuccess;
    int to;
    if (overwrite)
    {
        // Truncated only once known not to be the source itself, which truncation would empty.
        to = RetryInterrupted([&] { return open(destination.c_str(), O_WRONLY | O_CLOEXEC); });
        if (to >= 0)
        {
            struct stat existing;
            if (fstat(to, &existing) == 0 && existing.st_dev == status.st_dev &&
                existing.st_ino == status.st_ino)
            {
                *error = kErrorSharingViolation;
                close(to);
                close(from);
                return false;
            }
            if (RetryInterrupted([&] { return ftruncate(to, 0); }) != 0)
            {
                *error = ErrorFromErrno(errno);
                close(to);
                close(from);
                return false;
            }
            result = kErrorAlreadyExists;
        }
        else
            to = RetryInterrupted([&] {
                return open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
            });
    }
    else
        to = RetryInterrupted([&] {
            return open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        });
    if (to < 0)
    {
        *error = ErrorFromErrnoForPath(destination, errno);
        close(from);
        return false;
    }
    const int failure = CopyContents(from, to, status.st_size);
    close(to);
    close(from);
    *error = failure != 0 ? ErrorFromErrno(failure) : result;
    return failure == 0;
}

bool File::MoveFile(const std::string& source, const std::string& destination, int32_t* error)
{
    struct stat status;
    bool isLink;
    if (const int failure = PathStatus(source, &status, &isLink); failure != 0)
    {
        *error = ErrorFromErrnoForPath(source, failure);
        return false;
    }
    struct stat existing;
    if (stat(destination.c_str(), &existing) == 0 &&
        (existing.st_dev != status.st_dev || existing.st_ino != status.st_ino))
    {
        *error = kErrorAlreadyExists;
        return false;
    }
    {
        const std::lock_guard lock(g_RegistryLock);
        if (!ShareAllows(status.st_dev, status.st_ino, kFileShareNone, kFileAccessWrite))
        {
            *error = kErrorSharingViolation;
            return false;
        }
    }
    if (rename(source.c_str(), destination.c_str()) == 0)
    {
        *error = kErrorSuccess;
        return true;
    }
    if (errno == EEXIST)
    {
        *error = kErrorAlreadyExists;
        return false;
    }
    if (errno != EXDEV)
    {
        *error = ErrorFromErrnoForPath(source, errno);
        return false;
    }
    if (S_ISDIR(status.st_mode))
    {
        *error = kErrorNotSameDevice;
        return false;
    }
    // The destination did not exist: a copy that fails part-way is removed, the source kept.
    if (!CopyFile(source, destination, true, error))
    {
        unlink(destination.c_str());
        return false;
    }
    if (unlink(source.c_str()) != 0)
    {
        *error = ErrorFromErrnoForPath(source, errno);
        unlink(destination.c_str());
        return false;
    }
    *error = kErrorSuccess;
    return true;
}

bool File::ReplaceFile(const std::string& source, const std::string& destination,
                       const std::string& backup, int32_t* error)
{
    if (backup.empty())
    {
        const bool renamed = rename(source.c_str(), destination.c_str()) == 0;
        *error = renamed ? kErrorSuccess : ErrorFromErrnoForPath(source, errno);
        return renamed;
    }
    // The old backup stays readable through this descriptor while its name is reused.
    const int oldBackup = open(backup.c_str(), O_RDONLY | O_CLOEXEC);
    if (rename(destination.c_str(), backup.c_str()) != 0)
    {
        *error = ErrorFromErrnoForPath(destination, errno);
        if (oldBackup >= 0)
            close(oldBackup);
        return false;
    }
    if (rename(source.c_str(), destination.c_str()) == 0)
    {
        if (oldBackup >= 0)
            close(oldBackup);
        *error = kErrorSuccess;
        return true;
    }
    *error = ErrorFromErrnoForPath(source, errno);
    rename(backup.c_str(), destination.c_str());
    if (oldBackup >= 0)
    {
        struct stat status;
        if (fstat(oldBackup, &status) == 0)
        {
            const int restored =
                open(backup.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, status.st_mode & 07777);
            if (restored >= 0)
            {
                CopyContents(oldBackup, restored, status.st_size);
                close(restored);
            }
        }
        close(oldBackup);
    }
    return false;
}
}
