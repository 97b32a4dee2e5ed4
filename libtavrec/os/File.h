#pragma once
// Files of the operating-system layer, with Windows file sharing emulated by a process-wide registry
// of the handles Open made. Every failure is reported as the layer's error code, never thrown.

#include <cstdint>
#include <string>

namespace tavrec::os
{
enum FileType : int32_t
{
    kFileTypeUnknown = 0,
    kFileTypeDisk = 1,
    kFileTypeChar = 2,
    kFileTypePipe = 3,
};

enum FileAttributes : int32_t
{
    kFileAttributeReadOnly = 0x1,
    kFileAttributeHidden = 0x2,
    kFileAttributeDirectory = 0x10,
    kFileAttributeNormal = 0x80,
    kFileAttributeReparsePoint = 0x400,
    kInvalidFileAttributes = -1,
};

enum FileAccess : int32_t
{
    kFileAccessRead = 1,
    kFileAccessWrite = 2,
};

enum FileShare : int32_t
{
    kFileShareNone = 0,
    kFileShareRead = 1,
    kFileShareWrite = 2,
};

// The class library's file modes.
enum FileMode : int32_t
{
    kFileModeCreateNew = 1,
    kFileModeCreate = 2,
    kFileModeOpen = 3,
    kFileModeOpenOrCreate = 4,
    kFileModeTruncate = 5,
    kFileModeAppend = 6,
};

constexpr int32_t kFileOptionOwnerOnly = 0x1;
constexpr int32_t kFileOptionDeleteOnClose = 0x04000000;

// Times in 100-nanosecond units since 1601-01-01 UTC.
constexpr int64_t kFileTimeOf1970 = 116444736000000000;

struct FileHandle
{
    int32_t descriptor;
    int32_t type;
    std::string path; // empty for pipes and console handles
    int32_t options;
    int32_t share;
    int32_t access;
    uint64_t device;
    uint64_t inode;
    FileHandle* previous; // open-file registry
    FileHandle* next;
};

struct FileStat
{
    std::string name;
    int32_t attributes;
    int64_t length;
    int64_t creationTime;
    int64_t lastAccessTime;
    int64_t lastWriteTime;
};

namespace File
{
// The all-bits-set handle that failed calls return.
FileHandle* InvalidHandle();

FileHandle* Open(const std::string& path, int32_t mode, int32_t access, int32_t share,
                 int32_t options, int32_t* error);
bool Close(FileHandle* handle, int32_t* error);
int32_t Read(FileHandle* handle, void* buffer, int32_t count, int32_t* error);
int32_t Write(FileHandle* handle, const void* buffer, int32_t count, int32_t* error);
int64_t Seek(FileHandle* handle, int64_t offset, int32_t origin, int32_t* error);
int64_t GetLength(FileHandle* handle, int32_t* error);
bool SetLength(FileHandle* handle, int64_t length, int32_t* error);
bool Flush(FileHandle* handle, int32_t* error);
// Advisory locks on [position, position + length); the result is the error code.
int32_t Lock(FileHandle* handle, int64_t position, int64_t length, int32_t* error);
int32_t Unlock(FileHandle* handle, int64_t position, int64_t length, int32_t* error);
// A negative time keeps the file's; the creation time is not kept by the platform.
bool SetFileTime(FileHandle* handle, int64_t creation, int64_t lastAccess, int64_t lastWrite,
                 int32_t* error);
int32_t GetFileType(FileHandle* handle);
bool CreatePipe(FileHandle** readEnd, FileHandle** writeEnd);
// Process-wide console handles, never to be closed.
FileHandle* GetStdInput();
FileHandle* GetStdOutput();
FileHandle* GetStdError();
inline int32_t IsFileSystemWatcherSupported() { return 0; }

int32_t GetFileAttributes(const std::string& path, int32_t* error);
bool SetFileAttributes(const std::string& path, int32_t attributes, int32_t* error);
bool GetFileStat(const std::string& path, FileStat* stat, int32_t* error);
bool DeleteFile(const std::string& path, int32_t* error);
// With overwrite, copying onto an existing file succeeds with 183 in error.
bool CopyFile(const std::string& source, const std::string& destination, bool overwrite,
              int32_t* error);
// Across devices a file is copied, and the source deleted only once the copy is complete.
bool MoveFile(const std::string& source, const std::string& destination, int32_t* error);
bool ReplaceFile(const std::string& source, const std::string& destination,
                 const std::string& backup, int32_t* error);
}
}
