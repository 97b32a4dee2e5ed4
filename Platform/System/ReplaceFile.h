#pragma once
// Reading a file's contents whole, and replacing them so that a failed write never costs the
// previous good copy: the bytes
// go to a new file beside it, are flushed to the disk, and only then renamed over the old one; the
// folder is synced after the rename, so that the new entry lasts too.

#include <cstddef>
#include <cstdint>
#include <string>

enum class ReplacedFileAccess
{
    // A new file gets the default mode (0666 less the umask); a replaced one keeps its own.
    Shared,
    // Owner only (0600), whatever the file's mode was and whatever the umask allows.
    OwnerOnly,
};

// True once path holds exactly the bytes. On failure path is unchanged, nothing is left beside it,
// and reason (when given) says which step failed and why. A path that exists but is no regular file
// (a device, a pipe) is written in place, as there is nothing to rename over. Temporary files that
// a writer of the same path left when it died are removed first.
bool ReplaceFileContents(const std::string& path, const void* bytes, size_t length, std::string* reason = nullptr,
                         ReplacedFileAccess access = ReplacedFileAccess::Shared);

// As ReplaceFileContents where nothing is at path yet; when something is (another writer's file
// among them), false with errno EEXIST, and what is there stays as it was.
bool CreateFileContents(const std::string& path, const void* bytes, size_t length, std::string* reason = nullptr,
                        ReplacedFileAccess access = ReplacedFileAccess::Shared);

// Creates every missing folder above path with the given mode (less the umask); false, with errno
// set, when one cannot be made.
bool MakeFoldersAbove(const std::string& path, unsigned mode);

enum class FileReadResult
{
    Read,
    Missing, // no such file
    Failed,  // errno says why (EISDIR for a folder, EACCES, EMFILE, an I/O error)
};

// Appends the whole contents of the file at path to bytes; on failure bytes is as it was. A file of
// more than limit bytes (an endless one such as /dev/zero among them) is Failed with errno EFBIG as
// soon as more were read (a regular file by its length, before any is read), so that a reader that knows what its file can honestly hold never reads
// forever.
FileReadResult ReadFileContents(const std::string& path, std::string& bytes, size_t limit = SIZE_MAX);
