/*
 * Carries the managed file, directory, pipe and console calls over to the os layer. Path arguments
 * go through PathOf and byte ranges through BytesOf before the os layer sees them, and results
 * return as managed strings, arrays or plain numbers. Failures are reported through the error
 * argument where a call has one, next to a neutral result such as false, 0 or the invalid handle.
 * The table at the end binds the managed signatures to these functions, some of which serve
 * several rows.
 */
#include "libtavrec/icalls/FileCalls.h"

#include "libtavrec/icalls/CallResults.h"
#include "libtavrec/icalls/ImplementedCalls.h"

#include "libtavrec/os/Directory.h"
#include "libtavrec/os/ErrorCodes.h"
#include "libtavrec/os/File.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/String.h"

#include <optional>
#include <string>

namespace tavrec::icalls
{
namespace
{
using namespace tavrec::vm;
namespace os = tavrec::os;

// The UTF-8 path of a managed string, or nothing (with error 123) when it is null or holds a 0 unit,
// which the platform would take for the end of the name.
std::optional<std::string> PathOf(const TavrecString* path, int32_t* error)
{
    // The null test must stand first, since the search reads through the pointer. A managed string
    // carries its own length and may hold a 0 unit anywhere: the three units "a", 0, "b" would
    // otherwise name the file "a".
    if (path == nullptr || std::char_traits<char16_t>::find(path->chars, size_t(path->length), u'\0') != nullptr)
    {
        *error = os::kErrorInvalidName;
        // With the error already set, callers just test the optional and skip the os call, so 123
        // is what managed code gets to see.
        return std::nullopt;
    }
    // The error is not touched on success; setting it is then up to the os call that follows.
    return String::ToUtf8(path);
}

// The bytes [offset, offset + count) of a byte array, or null when they do not lie within it.
uint8_t* BytesOf(TavrecArray* buffer, int32_t offset, int32_t count)
{
    // The sum is taken in 64 bits because offset 2147483647 plus count 1 would overflow an
    // int32_t. For an array of 16 bytes, offset 10 with count 6 is accepted, as 16 is not above
    // 16, while count 7 is refused. An empty range at the very end passes too.
    if (buffer == nullptr || offset < 0 || count < 0 || int64_t(offset) + count > buffer->maxLength)
        return nullptr;
    // The address lies inside the managed array itself, so the os layer reads or fills its
    // elements directly, without a copy in between.
    return static_cast<uint8_t*>(Array::GetElementAddress(buffer, 1, size_t(offset)));
}

}

os::FileHandle* FileCalls::Open(TavrecString* path, int32_t mode, int32_t access, int32_t share, int32_t options,
                                int32_t* error)
{
    const auto name = PathOf(path, error);
    // A refused path gives the invalid handle, the value managed code tests for, and nothing is
    // opened.
    return name ? os::File::Open(*name, mode, access, share, options, error) : os::File::InvalidHandle();
}

bool FileCalls::Close(FileHandle* handle, int32_t* error)
{
    return os::File::Close(handle, error);
}

int32_t FileCalls::Read(FileHandle* handle, TavrecArray* buffer, int32_t offset, int32_t count, int32_t* error)
{
    *error = os::kErrorSuccess;
    // When the range does not lie within the array, no read takes place: the answer is 0 and the
    // error stays at the success value set above.
    uint8_t* bytes = BytesOf(buffer, offset, count);
    return bytes != nullptr ? os::File::Read(handle, bytes, count, error) : 0;
}

int32_t FileCalls::Write(FileHandle* handle, TavrecArray* buffer, int32_t offset, int32_t count, int32_t* error)
{
    *error = os::kErrorSuccess;
    // As in Read, a range outside the array writes nothing and answers 0 with the error left at
    // success.
    const uint8_t* bytes = BytesOf(buffer, offset, count);
    return bytes != nullptr ? os::File::Write(handle, bytes, count, error) : 0;
}

int64_t FileCalls::Seek(FileHandle* handle, int64_t offset, int32_t origin, int32_t* error)
{
    // The origin is the number of the managed SeekOrigin value, handed on as it is, so the os
    // layer has to use the same numbering.
    return os::File::Seek(handle, offset, origin, error);
}

int64_t FileCalls::GetLength(FileHandle* handle, int32_t* error)
{
    return os::File::GetLength(handle, error);
}

bool FileCalls::SetLength(FileHandle* handle, int64_t length, int32_t* error)
{
    return os::File::SetLength(handle, length, error);
}

bool FileCalls::Flush(FileHandle* handle, int32_t* error)
{
    return os::File::Flush(handle, error);
}

void FileCalls::Lock(FileHandle* handle, int64_t position, int64_t length, int32_t* error)
{
    // There is no return value; whether the lock was taken can be learned from the error alone.
    os::File::Lock(handle, position, length, error);
}

void FileCalls::Unlock(FileHandle* handle, int64_t position, int64_t length, int32_t* error)
{
    os::File::Unlock(handle, position, length, error);
}

bool FileCalls::SetFileTime(FileHandle* handle, int64_t creation, int64_t lastAccess, int64_t lastWrite, int32_t* error)
{
    return os::File::SetFileTime(handle, creation, lastAccess, lastWrite, error);
}

int32_t FileCalls::GetFileType(FileHandle* handle, int32_t* error)
{
    *error = os::kErrorSuccess;
    // The os call has no way to report an error, so success is set beforehand and the type is the
    // whole answer.
    return os::File::GetFileType(handle);
}

int32_t FileCalls::GetFileAttributes(TavrecString* path, int32_t* error)
{
    const auto name = PathOf(path, error);
    // Zero could be read as a file without attributes, so a refused path answers the dedicated
    // invalid value.
    return name ? os::File::GetFileAttributes(*name, error) : os::kInvalidFileAttributes;
}

bool FileCalls::SetFileAttributes(TavrecString* path, int32_t attributes, int32_t* error)
{
    const auto name = PathOf(path, error);
    // The && stops at a refused path, so the optional is never dereferenced while empty and the
    // error from PathOf survives. The other single-path calls that answer a bool rely on the same
    // order.
    return name && os::File::SetFileAttributes(*name, attributes, error);
}

bool FileCalls::GetFileStat(TavrecString* path, MonoIOStat* stat, int32_t* error)
{
    const auto name = PathOf(path, error);
    os::FileStat found;
    // The caller's struct is written only after both steps have succeeded; on failure it keeps its
    // old contents.
    if (!name || !os::File::GetFileStat(*name, &found, error))
        return false;
    // The os layer's record holds UTF-8 text, so the name becomes a managed string here, while the
    // attributes, length and times are copied over unchanged.
    stat->name = ManagedString(found.name);
    stat->attributes = found.attributes;
    stat->length = found.length;
    stat->creationTime = found.creationTime;
    stat->lastAccessTime = found.lastAccessTime;
    stat->lastWriteTime = found.lastWriteTime;
    return true;
}

bool FileCalls::DeleteFile(TavrecString* path, int32_t* error)
{
    const auto name = PathOf(path, error);
    return name && os::File::DeleteFile(*name, error);
}

bool FileCalls::CopyFile(TavrecString* source, TavrecString* destination, bool overwrite, int32_t* error)
{
    const auto from = PathOf(source, error);
    // The destination is looked at only once the source has been accepted, so an empty second
    // optional means that one of the two was refused, and a single test covers both.
    const auto to = from ? PathOf(destination, error) : std::nullopt;
    return to && os::File::CopyFile(*from, *to, overwrite, error);
}

bool FileCalls::MoveFile(TavrecString* source, TavrecString* destination, int32_t* error)
{
    const auto from = PathOf(source, error);
    // The same chain as in CopyFile: a refused source leaves this empty without examining the
    // destination.
    const auto to = from ? PathOf(destination, error) : std::nullopt;
    return to && os::File::MoveFile(*from, *to, error);
}

bool FileCalls::ReplaceFile(TavrecString* source, TavrecString* destination, TavrecString* backup,
                            bool /*ignoreMetadataErrors: no metadata is merged*/, int32_t* error)
{
    const auto from = PathOf(source, error);
    const auto to = from ? PathOf(destination, error) : std::nullopt;
    // No backup is asked for with a null name.
    const auto saved = !to ? std::nullopt : backup == nullptr ? std::optional<std::string>("") : PathOf(backup, error);
    // An empty optional means that one of the names was refused, with the error set. An optional
    // holding empty text is something else: no backup was wanted and the replacement goes ahead.
    // Merging the two would make a null backup name fail.
    return saved && os::File::ReplaceFile(*from, *to, *saved, error);
}

bool FileCalls::CreateDirectory(TavrecString* path, int32_t* error)
{
    const auto name = PathOf(path, error);
    return name && os::Directory::Create(*name, error);
}

bool FileCalls::RemoveDirectory(TavrecString* path, int32_t* error)
{
    const auto name = PathOf(path, error);
    return name && os::Directory::Remove(*name, error);
}

TavrecString* FileCalls::GetCurrentDirectory(int32_t* error)
{
    // The string is built whatever the os call reports, so a caller has to look at the error and
    // not at a null result to notice a failure.
    return ManagedString(os::Directory::GetCurrent(error));
}

bool FileCalls::SetCurrentDirectory(TavrecString* path, int32_t* error)
{
    const auto name = PathOf(path, error);
    return name && os::Directory::SetCurrent(*name, error);
}

TavrecArray* FileCalls::GetFileSystemEntries(TavrecString* /*path*/, TavrecString* pathWithPattern, int32_t attributes,
                                             int32_t mask, int32_t* error)
{
    // Looked up on the first call and kept, since the class of a string array stays the same; C++
    // makes this initialisation run once even when threads arrive together.
    static TavrecClass* const stringArrayClass = Array::GetArrayClass(g_CoreClasses.stringClass, 1, false);
    // The search uses the combined path and pattern alone; the separate path argument plays no
    // part.
    const auto pattern = PathOf(pathWithPattern, error);
    // The set orders names by byte value and drops duplicates, so the result does not depend on
    // the order in which the directory lists them: "b", "B", "a" comes out as "B", "a", "b". A
    // refused pattern gives an empty array together with the error, not null.
    const std::set<std::string> entries =
        pattern ? os::Directory::GetFileSystemEntries(*pattern, attributes, mask, error) : std::set<std::string>();
    TavrecArray* result = Array::AllocateOfArrayClass(stringArrayClass, int32_t(entries.size()));
    size_t slot = 0;
    // The slot number advances once per entry and stays below the array's length, which was taken
    // from the same set.
    for (const std::string& entry : entries)
        *static_cast<TavrecString**>(Array::GetElementAddress(result, sizeof(TavrecString*), slot++)) =
            ManagedString(entry);
    return result;
}

bool FileCalls::CreatePipe(FileHandle** readEnd, FileHandle** writeEnd)
{
    // This call has no error argument, so false is all the managed side learns about a failure.
    return os::File::CreatePipe(readEnd, writeEnd);
}

bool FileCalls::DuplicateHandle(intptr_t, intptr_t, intptr_t, intptr_t*, int32_t, int32_t, int32_t)
{
    // Duplicating is always declined, and the target handle is left unwritten.
    return false;
}

int32_t FileCalls::GetTempPath(TavrecString** path)
{
    *path = GetTempPathString();
    // The length counts UTF-16 units of the managed string, not UTF-8 bytes: "/tmp/" gives 5, and
    // an accented letter that takes two bytes in UTF-8 can count as 1.
    return (*path)->length;
}

TavrecString* FileCalls::GetTempPathString()
{
    return ManagedString(os::Path::GetTempPath());
}

os::FileHandle* FileCalls::GetConsoleInput()
{
    return os::File::GetStdInput();
}

os::FileHandle* FileCalls::GetConsoleOutput()
{
    return os::File::GetStdOutput();
}

os::FileHandle* FileCalls::GetConsoleError()
{
    return os::File::GetStdError();
}

char16_t FileCalls::GetDirectorySeparatorChar()
{
    // The table also uses this for the alternative and the volume separator, so managed path code
    // sees '/' in all three roles and finds no drive letters to split off.
    return u'/';
}

char16_t FileCalls::GetPathSeparator()
{
    // Separates the entries of a search list such as PATH, not the parts of one path.
    return u':';
}

TavrecString* FileCalls::W32ErrorMessage(int32_t code)
{
    const std::string_view text = os::GetErrorMessage(code);
    // A code without a text still gives a usable message that carries the number, so a
    // Win32Exception never shows an empty one for it.
    if (text.empty())
        return ManagedString("Win32 Error message: " + std::to_string(code) + " (message string not found in the message table)");
    // A string_view need not end in a 0 byte, so its size is passed along with the pointer.
    return String::FromUtf8Length(text.data(), text.size());
}

// The keys name the managed enum types, while the functions take them as int32_t, and the IntPtr
// handles arrive as FileHandle pointers. One function may stand in several rows, as
// GetDirectorySeparatorChar does, so changing it changes each of those calls.
static const ImplementedCalls s_FileCalls{
    {"System.ComponentModel.Win32Exception::W32ErrorMessage(System.Int32)", Call(&FileCalls::W32ErrorMessage)},
    {"System.IO.MonoIO::Open(System.String,System.IO.FileMode,System.IO.FileAccess,System.IO.FileShare,System.IO.FileOptions,System.IO.MonoIOError&)", Call(&FileCalls::Open)},
    {"System.IO.MonoIO::Close(System.IntPtr,System.IO.MonoIOError&)", Call(&FileCalls::Close)},
    {"System.IO.MonoIO::Read(System.IntPtr,System.Byte[],System.Int32,System.Int32,System.IO.MonoIOError&)", Call(&FileCalls::Read)},
    {"System.IO.MonoIO::Write(System.IntPtr,System.Byte[],System.Int32,System.Int32,System.IO.MonoIOError&)", Call(&FileCalls::Write)},
    {"System.IO.MonoIO::Seek(System.IntPtr,System.Int64,System.IO.SeekOrigin,System.IO.MonoIOError&)", Call(&FileCalls::Seek)},
    {"System.IO.MonoIO::GetLength(System.IntPtr,System.IO.MonoIOError&)", Call(&FileCalls::GetLength)},
    {"System.IO.MonoIO::SetLength(System.IntPtr,System.Int64,System.IO.MonoIOError&)", Call(&FileCalls::SetLength)},
    {"System.IO.MonoIO::Flush(System.IntPtr,System.IO.MonoIOError&)", Call(&FileCalls::Flush)},
    {"System.IO.MonoIO::Lock(System.IntPtr,System.Int64,System.Int64,System.IO.MonoIOError&)", Call(&FileCalls::Lock)},
    {"System.IO.MonoIO::Unlock(System.IntPtr,System.Int64,System.Int64,System.IO.MonoIOError&)", Call(&FileCalls::Unlock)},
    {"System.IO.MonoIO::SetFileTime(System.IntPtr,System.Int64,System.Int64,System.Int64,System.IO.MonoIOError&)", Call(&FileCalls::SetFileTime)},
    {"System.IO.MonoIO::GetFileType(System.IntPtr,System.IO.MonoIOError&)", Call(&FileCalls::GetFileType)},
    {"System.IO.MonoIO::GetFileAttributes(System.String,System.IO.MonoIOError&)", Call(&FileCalls::GetFileAttributes)},
    {"System.IO.MonoIO::SetFileAttributes(System.String,System.IO.FileAttributes,System.IO.MonoIOError&)", Call(&FileCalls::SetFileAttributes)},
    {"System.IO.MonoIO::GetFileStat(System.String,System.IO.MonoIOStat&,System.IO.MonoIOError&)", Call(&FileCalls::GetFileStat)},
    {"System.IO.MonoIO::DeleteFile(System.String,System.IO.MonoIOError&)", Call(&FileCalls::DeleteFile)},
    {"System.IO.MonoIO::CopyFile(System.String,System.String,System.Boolean,System.IO.MonoIOError&)", Call(&FileCalls::CopyFile)},
    {"System.IO.MonoIO::MoveFile(System.String,System.String,System.IO.MonoIOError&)", Call(&FileCalls::MoveFile)},
    {"System.IO.MonoIO::ReplaceFile(System.String,System.String,System.String,System.Boolean,System.IO.MonoIOError&)", Call(&FileCalls::ReplaceFile)},
    {"System.IO.MonoIO::CreateDirectory(System.String,System.IO.MonoIOError&)", Call(&FileCalls::CreateDirectory)},
    {"System.IO.MonoIO::RemoveDirectory(System.String,System.IO.MonoIOError&)", Call(&FileCalls::RemoveDirectory)},
    {"System.IO.MonoIO::GetCurrentDirectory(System.IO.MonoIOError&)", Call(&FileCalls::GetCurrentDirectory)},
    {"System.IO.MonoIO::SetCurrentDirectory(System.String,System.IO.MonoIOError&)", Call(&FileCalls::SetCurrentDirectory)},
    {"System.IO.MonoIO::GetFileSystemEntries(System.String,System.String,System.Int32,System.Int32,System.IO.MonoIOError&)", Call(&FileCalls::GetFileSystemEntries)},
    {"System.IO.MonoIO::CreatePipe(System.IntPtr&,System.IntPtr&)", Call(&FileCalls::CreatePipe)},
    {"System.IO.MonoIO::DuplicateHandle(System.IntPtr,System.IntPtr,System.IntPtr,System.IntPtr&,System.Int32,System.Int32,System.Int32)", Call(&FileCalls::DuplicateHandle)},
    {"System.IO.MonoIO::GetTempPath(System.String&)", Call(&FileCalls::GetTempPath)},
    {"System.IO.MonoIO::get_ConsoleInput()", Call(&FileCalls::GetConsoleInput)},
    {"System.IO.MonoIO::get_ConsoleOutput()", Call(&FileCalls::GetConsoleOutput)},
    {"System.IO.MonoIO::get_ConsoleError()", Call(&FileCalls::GetConsoleError)},
    {"System.IO.MonoIO::get_DirectorySeparatorChar()", Call(&FileCalls::GetDirectorySeparatorChar)},
    {"System.IO.MonoIO::get_AltDirectorySeparatorChar()", Call(&FileCalls::GetDirectorySeparatorChar)},
    {"System.IO.MonoIO::get_VolumeSeparatorChar()", Call(&FileCalls::GetDirectorySeparatorChar)},
    {"System.IO.MonoIO::get_PathSeparator()", Call(&FileCalls::GetPathSeparator)},
    {"System.IO.Path::get_temp_path()", Call(&FileCalls::GetTempPathString)},
};
}
