#include "Runtime/ObjectModel/Utilities/File.h"

#include "Platform/System/ReplaceFile.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// These records have always carried these line numbers and no file name; log filters match them.
const int kOpenFailedLine = 294;
const int kCloseFailedLine = 313;
const int kReadSequentialNotOpenLine = 349;
const int kReadNotOpenLine = 391;
const int kWriteNotOpenLine = 423;
const int kWriteAtNotOpenLine = 465;

const int kOpenRetries = 4;
const double kOpenRetrySeconds = 0.2;

const char* const kReadNotOpenMessage = "Reading failed because the file was not opened";
const char* const kWriteNotOpenMessage = "Writing failed because the file was not opened";

void LogFileError(const std::string& message, int line)
{
    LogEngineMessage(message.c_str(), 0, "", line, kLogModeError);
}

const char* ModeString(int mode)
{
    static const char* const kModes[] = {"rb", "wb", "r+b", "ab"};
    return mode >= 0 && mode < 4 ? kModes[mode] : nullptr;
}
}

FILE* FileOpenByMode(const std::string& path, int mode)
{
    const char* modeString = ModeString(mode);
    if (modeString == nullptr)
        return nullptr;
    return std::fopen(ToAbsolutePath(path).c_str(), modeString);
}

File::~File()
{
    Close();
}

bool File::Open(const std::string& path, int mode, int flags)
{
    Close();
    m_Path = path;
    m_Handle = FileOpenByMode(path, mode);
    m_Position = 0;
    m_StreamBehind = false;
    m_LastTransfer = LastTransfer::kNone;
    for (int retries = 0; m_Handle == nullptr; ++retries)
    {
        if ((flags & kFileFlagRetry) == 0 || retries >= kOpenRetries)
        {
            if ((flags & kFileFlagSilent) == 0)
                LogFileError("Failed to open file at path: " + path, kOpenFailedLine);
            return false;
        }
        ThreadSleep(kOpenRetrySeconds);
        m_Handle = FileOpenByMode(path, mode);
    }
    if (mode == kFileAppend)
        m_Position = ftello(m_Handle);
    return true;
}

bool File::Close()
{
    // The last buffered bytes reach the system only here: a failure means lost data.
    const bool closed = m_Handle == nullptr || std::fclose(m_Handle) == 0;
    if (!closed)
        LogFileError("Closing file " + m_Path, kCloseFailedLine);
    m_Handle = nullptr;
    m_Path.clear();
    return closed;
}

bool File::Flush()
{
    return m_Handle != nullptr && std::fflush(m_Handle) == 0;
}

bool File::FlushToDisk()
{
    return Flush() && fsync(fileno(m_Handle)) == 0;
}

// The C library needs a seek or flush between a write and a read on one stream (and the other way
// round); without it an update-mode file can return stale bytes or lose a write.
void File::PrepareFor(LastTransfer transfer)
{
    if (m_LastTransfer != LastTransfer::kNone && m_LastTransfer != transfer)
        fseeko(m_Handle, 0, SEEK_CUR);
    m_LastTransfer = transfer;
}

bool File::SeekIfMoved(int64_t position)
{
    if (position == m_Position && !m_StreamBehind)
        return true;
    m_StreamBehind = false;
    if (fseeko(m_Handle, position, SEEK_SET) != 0)
    {
        m_Position = -1;
        return false;
    }
    m_LastTransfer = LastTransfer::kNone;
    m_Position = position;
    return true;
}

size_t File::ReadHere(void* buffer, size_t length, bool forgetPositionOnError)
{
    PrepareFor(LastTransfer::kRead);
    std::clearerr(m_Handle);
    size_t read = std::fread(buffer, 1, length, m_Handle);
    if (read != length && std::ferror(m_Handle))
    {
        if (forgetPositionOnError)
            m_Position = -1;
        return 0;
    }
    m_Position += static_cast<int64_t>(read);
    return read;
}

bool File::WriteHere(const void* buffer, size_t length, bool forgetPositionOnError)
{
    PrepareFor(LastTransfer::kWrite);
    if (std::fwrite(buffer, 1, length, m_Handle) != length)
    {
        if (forgetPositionOnError)
            m_Position = -1;
        return false;
    }
    m_Position += static_cast<int64_t>(length);
    return true;
}

size_t File::ReadSequential(void* buffer, size_t length)
{
    if (m_Handle == nullptr)
    {
        LogFileError(kReadNotOpenMessage, kReadSequentialNotOpenLine);
        return 0;
    }
    return CatchUpStream() ? ReadHere(buffer, length, false) : 0;
}

bool File::CatchUpStream()
{
    return !m_StreamBehind || m_Position < 0 || SeekIfMoved(m_Position);
}

size_t File::ReadAround(int64_t position, void* buffer, size_t length)
{
    const int descriptor = fileno(m_Handle);
    size_t read = 0;
    while (read < length)
    {
        const ssize_t got = pread(descriptor, static_cast<char*>(buffer) + read, length - read, position + int64_t(read));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            m_Position = -1;
            return 0;
        }
        if (got == 0)
            break;
        read += size_t(got);
    }
    m_Position = position + int64_t(read);
    m_StreamBehind = true;
    return read;
}

size_t File::Read(int64_t position, void* buffer, size_t length)
{
    if (m_Handle == nullptr)
    {
        LogFileError(kReadNotOpenMessage, kReadNotOpenLine);
        return 0;
    }
    // A read elsewhere goes around the stream: one system call where a seek would drop the stream's
    // buffer and refill it. Unwritten bytes in the buffer must reach the file first.
    if ((position != m_Position || m_StreamBehind) && m_LastTransfer != LastTransfer::kWrite)
        return ReadAround(position, buffer, length);
    return SeekIfMoved(position) ? ReadHere(buffer, length, true) : 0;
}

bool File::Write(const void* buffer, size_t length)
{
    if (m_Handle == nullptr)
    {
        LogFileError(kWriteNotOpenMessage, kWriteNotOpenLine);
        return false;
    }
    return CatchUpStream() && WriteHere(buffer, length, false);
}

bool File::WriteAt(int64_t position, const void* buffer, size_t length)
{
    if (m_Handle == nullptr)
    {
        LogFileError(kWriteNotOpenMessage, kWriteAtNotOpenLine);
        return false;
    }
    return SeekIfMoved(position) && WriteHere(buffer, length, true);
}

bool File::Lock(FileLockMode mode, bool wait)
{
    if (m_Handle == nullptr)
    {
        ErrorString("Locking failed because the file was not opened");
        return false;
    }
    int operation = mode == kFileLockShared ? LOCK_SH : mode == kFileLockExclusive ? LOCK_EX : LOCK_UN;
    if (!wait)
        operation |= LOCK_NB;
    int result;
    do
        result = flock(fileno(m_Handle), operation);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

namespace
{
// Closes a stream opened by the whole-file helpers on every path out.
struct StreamCloser
{
    FILE* stream;
    ~StreamCloser()
    {
        if (stream != nullptr)
            std::fclose(stream);
    }
};

// The size of a regular file, -1 for anything else: a directory opens as a stream too, and its
// end offset is no byte count.
FileIdentity StreamIdentity(FILE* stream)
{
    struct stat status;
    if (fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return {uint64_t(status.st_dev), uint64_t(status.st_ino), int64_t(status.st_size), int64_t(status.st_mtim.tv_sec),
            int64_t(status.st_mtim.tv_nsec)};
}

int64_t StreamLength(FILE* stream)
{
    return StreamIdentity(stream).size;
}
}

int64_t File::GetLength() const
{
    return m_Handle != nullptr ? StreamLength(m_Handle) : -1;
}

FileIdentity File::GetIdentity() const
{
    return m_Handle != nullptr ? StreamIdentity(m_Handle) : FileIdentity{};
}

bool ReadFileIntoBuffer(const std::string& path, void* buffer, size_t length)
{
    StreamCloser file{FileOpenByMode(path, kFileRead)};
    if (file.stream == nullptr)
        return false;
    int64_t fileLength = StreamLength(file.stream);
    if (fileLength < 0 || static_cast<uint64_t>(fileLength) < length)
        return false;
    return std::fread(buffer, 1, length, file.stream) == length;
}

bool ReadFileToString(std::string* contents, const std::string& path)
{
    contents->clear();
    StreamCloser file{FileOpenByMode(path, kFileRead)};
    if (file.stream == nullptr)
        return false;
    int64_t length = StreamLength(file.stream);
    if (length < 0)
        return false;
    contents->resize(static_cast<size_t>(length));
    if (std::fread(contents->data(), 1, contents->size(), file.stream) != contents->size())
    {
        contents->clear();
        return false;
    }
    return true;
}

bool WriteBufferToFile(const void* buffer, size_t length, const std::string& path)
{
    std::string reason;
    if (ReplaceFileContents(ToAbsolutePath(path), buffer, length, &reason))
        return true;
    if (reason.rfind("open", 0) == 0)
        LogFileError("Failed to open file at path: " + path, kOpenFailedLine);
    else
        ErrorString(("Writing file " + path + " failed (" + reason + "); the previous file is unchanged").c_str());
    return false;
}

bool WriteStringToFile(const std::string& contents, const std::string& path)
{
    return WriteBufferToFile(contents.data(), contents.size(), path);
}

int64_t GetFileLength(const std::string& path)
{
    StreamCloser file{FileOpenByMode(path, kFileRead)};
    if (file.stream == nullptr)
        return 0;
    int64_t length = StreamLength(file.stream);
    return length < 0 ? 0 : length;
}
