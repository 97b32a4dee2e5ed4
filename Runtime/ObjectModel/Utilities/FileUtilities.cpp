/*
 * Relative paths are turned into absolute ones against a single process-wide string, and the file
 * system work is then done with POSIX calls. Most functions resolve their path right at the system
 * call, so the paths they build and hand on keep the caller's form. DeletePathRecursive is the
 * exception: it uses its path as given, and DeleteFileOrDirectory resolves once before the
 * recursion starts. Creation reports its cause through errno, which must survive until the caller
 * reads it.
 */
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"

#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/ObjectModel/Utilities/StringUtility.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string g_WorkingDirectory;

bool StatType(const std::string& path, mode_t type)
{
    // stat follows symbolic links, so a link counts as what it points to. A missing path or a
    // dangling link fails every type test.
    struct stat status;
    return stat(ToAbsolutePath(path).c_str(), &status) == 0 && (status.st_mode & S_IFMT) == type;
}

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Closes a directory stream on every path out.
struct DirectoryCloser
{
    DIR* directory;
    ~DirectoryCloser()
    {
        // The result of opendir is stored unchecked, so a failed open arrives here as null, which
        // closedir must not get.
        if (directory != nullptr)
            closedir(directory);
    }
};

std::string ProcessDirectory()
{
    std::error_code error;
    // The error_code overload does not throw when the current directory cannot be read; the
    // failure becomes an empty string.
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string() : current.string();
}

bool IsDirectoryNotLink(const std::string& path)
{
    // lstat looks at the link itself, so a link to a folder answers false. A recursive listing
    // therefore cannot circle through a link that points back up its own tree.
    struct stat status;
    return lstat(ToAbsolutePath(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
}

std::string ToAbsolutePath(std::string_view path)
{
    if (!path.empty() && path.front() == '/')
        return std::string(path);
    return JoinPath(g_WorkingDirectory, path);
}

void SetWorkingDirectoryString(const std::string& path)
{
    // Relative paths are joined to it, those already holding it too: a relative folder (a data
    // folder given on the command line) would be named twice over.
    g_WorkingDirectory = path.empty() || path.front() == '/' ? path : JoinPath(ProcessDirectory(), path);
}

void ClearWorkingDirectoryString()
{
    g_WorkingDirectory.clear();
}

const std::string& GetWorkingDirectoryString()
{
    return g_WorkingDirectory;
}

bool IsRegularFile(const std::string& path)
{
    return StatType(path, S_IFREG);
}

bool IsDirectory(const std::string& path)
{
    return StatType(path, S_IFDIR);
}

bool IsIgnoredDirectoryEntry(std::string_view name)
{
    if (name.empty() || name.front() == '.' || name.back() == '~')
        return true;
    if (CompareStringsCaseInsensitive(name, "cvs") == 0)
        return true;
    // The size test comes first because size() - 4 would wrap around for shorter names.
    return name.size() >= 4 && CompareStringsCaseInsensitive(name.substr(name.size() - 4), ".tmp") == 0;
}

bool CollectDirectoryEntries(const std::string& path, std::set<std::string>& entries, bool recursive)
{
    DirectoryCloser directory{opendir(ToAbsolutePath(path).c_str())};
    if (directory.directory == nullptr)
        return false;
    while (const dirent* entry = readdir(directory.directory))
    {
        if (IsDotOrDotDot(entry->d_name) || IsIgnoredDirectoryEntry(entry->d_name))
            continue;
        std::string child = JoinPath(path, entry->d_name);
        // The nested result is dropped: a subfolder that cannot be opened is still listed itself,
        // without its contents, and the whole listing still succeeds.
        if (recursive && IsDirectoryNotLink(child))
            CollectDirectoryEntries(child, entries, true);
        entries.insert(std::move(child));
    }
    return true;
}

bool CreateDirectoryIfMissing(const std::string& path)
{
    if (IsRegularFile(path))
    {
        // No system call has failed at this point, so errno is set by hand.
        errno = EEXIST;
        return false;
    }
    if (IsDirectory(path))
        return true;
    return mkdir(ToAbsolutePath(path).c_str(), 0755) == 0;
}

bool CreateDirectoryRecursive(const std::string& path)
{
    if (IsDirectory(path))
        return true;
    if (IsRegularFile(path))
    {
        errno = EEXIST;
        return false;
    }
    // Each step goes to a strictly shorter parent, so this ends; a top-level folder ("/x" or a
    // bare name) has no parent to make first.
    std::string parent = PathParentDirectory(path);
    if (!parent.empty() && !IsDirectory(parent) && !CreateDirectoryRecursive(parent))
    {
        // With "a" a file, creating "a/b/c" fails at "a" with EEXIST; the "a/b" step turns that
        // into ENOTDIR, which the "a/b/c" step passes on unchanged.
        if (errno == EEXIST)
            errno = ENOTDIR; // a folder above is a file
        return false;
    }
    return CreateDirectoryIfMissing(path);
}

int DeletePathRecursive(const std::string& path)
{
    struct stat status;
    // A missing path fails here too, so deleting something that is already gone is not a success.
    if (int result = lstat(path.c_str(), &status); result != 0)
        return result;
    if (!S_ISDIR(status.st_mode))
        return unlink(path.c_str());
    {
        // The inner block closes the stream before rmdir runs on the same directory.
        DirectoryCloser directory{opendir(path.c_str())};
        if (directory.directory == nullptr)
            return -1;
        while (const dirent* entry = readdir(directory.directory))
        {
            if (IsDotOrDotDot(entry->d_name))
                continue;
            // The first failure stops the walk; entries deleted before it stay deleted.
            if (int result = DeletePathRecursive(JoinPath(path, entry->d_name)); result != 0)
                return result;
        }
    }
    return rmdir(path.c_str());
}

bool DeleteFileOrDirectory(const std::string& path)
{
    return DeletePathRecursive(ToAbsolutePath(path)) == 0;
}

bool IsPathLocked(const std::string& path)
{
    if (IsDirectory(path))
    {
        std::set<std::string> entries;
        // This lists one level only; the calls below descend into subfolders. Names the listing
        // ignores are not probed.
        CollectDirectoryEntries(path, entries);
        for (const std::string& entry : entries)
        {
            if (IsPathLocked(entry))
                return true;
        }
        return false;
    }
    if (!IsRegularFile(path))
        return false;
    File file;
    if (!file.Open(path, kFileRead))
        return true;
    // An exclusive request conflicts with shared and exclusive holders alike, so either kind is
    // noticed. When it succeeds, this probe holds the lock itself until the unlock below.
    bool locked = !file.Lock(kFileLockExclusive, false);
    if (!locked)
        file.Lock(kFileUnlock, false);
    file.Close();
    return locked;
}

bool RenamePath(const std::string& from, const std::string& to)
{
    // rename replaces an existing file at the target and fails when the two paths lie on different
    // file systems.
    return std::rename(ToAbsolutePath(from).c_str(), ToAbsolutePath(to).c_str()) == 0;
}
