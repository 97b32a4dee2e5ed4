#pragma once
// The engine's files: a File for positioned reads and writes over a C stream, advisory locks that
// other processes see, and whole-file helpers. Relative paths resolve against the working
// directory (ToAbsolutePath). Open and close failures and use of a closed File are logged;
// failed transfers on an open file answer 0 or false without a message.

#include <cstdint>
#include <cstdio>
#include <string>

enum FileMode
{
    kFileRead = 0,      // "rb"
    kFileWrite = 1,     // "wb"
    kFileReadWrite = 2, // "r+b"
    kFileAppend = 3,    // "ab"
};

enum FileOpenFlags
{
    kFileFlagSilent = 1, // no message when the open fails
    kFileFlagRetry = 2,  // up to four further attempts, 0.2 s apart
};

enum FileLockMode
{
    kFileLockShared,
    kFileLockExclusive,
    kFileUnlock,
};

// fopen of ToAbsolutePath(path) with the mode's string; null on failure or an unknown mode.
FILE* FileOpenByMode(const std::string& path, int mode);

// Which file, as it stands on its disk: the device and inode name it, the size and the modification
// time tell a rewritten one from the one that was read.
struct FileIdentity
{
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

class File
{
public:
    File() = default;
    // Closes a file its owner left open, so that buffered writes are not lost.
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes any earlier file first. In append mode the position starts at the end of the file.
    bool Open(const std::string& path, int mode, int flags = 0);
    // False, with the failure logged, when closing lost buffered writes (a full disk, for one);
    // true when the file was not open.
    bool Close();
    // Hands buffered writes to the system; false when that fails (a full disk, for one).
    bool Flush();
    // Flush, then waits until the system has the bytes on the disk; false when either fails.
    bool FlushToDisk();

    // Reads up to length bytes at the position; answers the count, 0 on a read error.
    size_t ReadSequential(void* buffer, size_t length);
    // Reads at position, seeking only when it differs from the current one. A failed seek or read
    // answers 0 and leaves the position at -1.
    size_t Read(int64_t position, void* buffer, size_t length);
    // Writes all of buffer at the position; false on a short write.
    bool Write(const void* buffer, size_t length);
    // Writes at position (seeking as Read does); a failure leaves the position at -1.
    bool WriteAt(int64_t position, const void* buffer, size_t length);

    // An advisory lock on the whole file that other processes (and other File objects) see; held
    // until unlocked or closed. Without wait, answers false at once when the lock is taken.
    bool Lock(FileLockMode mode, bool wait);

    bool IsOpen() const { return m_Handle != nullptr; }
    // The open file's size, -1 when it is not open or not a regular file.
    int64_t GetLength() const;
    // The open regular file's identity; a size of -1 when it is not open or not a regular file.
    FileIdentity GetIdentity() const;
    int64_t GetPosition() const { return m_Position; }
    const std::string& GetPath() const { return m_Path; }

private:
    enum class LastTransfer
    {
        kNone,
        kRead,
        kWrite,
    };

    bool SeekIfMoved(int64_t position);
    // Positioned reads away from the stream leave it behind m_Position; the next transfer through
    // it seeks there first.
    bool CatchUpStream();
    size_t ReadAround(int64_t position, void* buffer, size_t length);
    void PrepareFor(LastTransfer transfer);
    // The transfer at the current position; a positioned one forgets the position on failure.
    size_t ReadHere(void* buffer, size_t length, bool forgetPositionOnError);
    bool WriteHere(const void* buffer, size_t length, bool forgetPositionOnError);

    int64_t m_Position = 0;
    std::string m_Path;
    FILE* m_Handle = nullptr;
    LastTransfer m_LastTransfer = LastTransfer::kNone;
    bool m_StreamBehind = false;
};

// True when the file holds at least length bytes and the first length were read into buffer.
bool ReadFileIntoBuffer(const std::string& path, void* buffer, size_t length);
// The whole file; on failure the string is left empty. The output is a pointer so that a call
// with the two strings swapped does not compile.
bool ReadFileToString(std::string* contents, const std::string& path);
// Replaces the file's contents with the buffer through a file beside it, flushed to the disk
// before it is renamed over the old one: on failure (logged with the path) the previous file is
// unchanged.
bool WriteBufferToFile(const void* buffer, size_t length, const std::string& path);
bool WriteStringToFile(const std::string& contents, const std::string& path);
// The file's size in bytes; 0 when it cannot be opened.
int64_t GetFileLength(const std::string& path);
