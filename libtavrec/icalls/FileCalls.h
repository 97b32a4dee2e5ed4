#pragma once
// The native routines behind System.IO.MonoIO and System.IO.Path: managed arguments converted and
// handed to the operating-system layer's files and directories, its error code stored in the
// trailing error argument. A path that is null or holds a 0 unit is refused with 123 (invalid
// name): the platform would open a different file, the name cut at the 0.

#include <cstdint>

struct TavrecArray;
struct TavrecString;

namespace tavrec::os
{
struct FileHandle;
}

namespace tavrec::icalls::FileCalls
{
using tavrec::os::FileHandle;

// System.IO.MonoIOStat as managed code lays it out.
struct MonoIOStat
{
    TavrecString* name; // managed-pointer-lint: allowed (the managed caller's own record, written in place)
    int32_t attributes;
    int64_t length;
    int64_t creationTime;
    int64_t lastAccessTime;
    int64_t lastWriteTime;
};

FileHandle* Open(TavrecString* path, int32_t mode, int32_t access, int32_t share, int32_t options, int32_t* error);
bool Close(FileHandle* handle, int32_t* error);
// A range beyond the array reads or writes nothing, with error 0.
int32_t Read(FileHandle* handle, TavrecArray* buffer, int32_t offset, int32_t count, int32_t* error);
int32_t Write(FileHandle* handle, TavrecArray* buffer, int32_t offset, int32_t count, int32_t* error);
int64_t Seek(FileHandle* handle, int64_t offset, int32_t origin, int32_t* error);
int64_t GetLength(FileHandle* handle, int32_t* error);
bool SetLength(FileHandle* handle, int64_t length, int32_t* error);
bool Flush(FileHandle* handle, int32_t* error);
void Lock(FileHandle* handle, int64_t position, int64_t length, int32_t* error);
void Unlock(FileHandle* handle, int64_t position, int64_t length, int32_t* error);
bool SetFileTime(FileHandle* handle, int64_t creation, int64_t lastAccess, int64_t lastWrite, int32_t* error);
int32_t GetFileType(FileHandle* handle, int32_t* error);
int32_t GetFileAttributes(TavrecString* path, int32_t* error);
bool SetFileAttributes(TavrecString* path, int32_t attributes, int32_t* error);
// The record is written only on success.
bool GetFileStat(TavrecString* path, MonoIOStat* stat, int32_t* error);
bool DeleteFile(TavrecString* path, int32_t* error);
bool CopyFile(TavrecString* source, TavrecString* destination, bool overwrite, int32_t* error);
bool MoveFile(TavrecString* source, TavrecString* destination, int32_t* error);
bool ReplaceFile(TavrecString* source, TavrecString* destination, TavrecString* backup, bool ignoreMetadataErrors,
                 int32_t* error);
bool CreateDirectory(TavrecString* path, int32_t* error);
bool RemoveDirectory(TavrecString* path, int32_t* error);
TavrecString* GetCurrentDirectory(int32_t* error);
bool SetCurrentDirectory(TavrecString* path, int32_t* error);
// The matching full paths as a string array in ascending byte order; path itself is not used.
TavrecArray* GetFileSystemEntries(TavrecString* path, TavrecString* pathWithPattern, int32_t attributes, int32_t mask,
                                  int32_t* error);
bool CreatePipe(FileHandle** readEnd, FileHandle** writeEnd);
// Never duplicates; the target is left as it was.
bool DuplicateHandle(intptr_t sourceProcess, intptr_t source, intptr_t targetProcess, intptr_t* target, int32_t access,
                     int32_t inherit, int32_t options);
// Stores the temporary directory and returns its length.
int32_t GetTempPath(TavrecString** path);
TavrecString* GetTempPathString();
FileHandle* GetConsoleInput();
FileHandle* GetConsoleOutput();
FileHandle* GetConsoleError();
char16_t GetDirectorySeparatorChar();
char16_t GetPathSeparator();
// The message of an error code, empty when it has none.
TavrecString* W32ErrorMessage(int32_t code);
}
