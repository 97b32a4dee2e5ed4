#pragma once
// The working directory that relative engine paths resolve against, and the directory services:
// type tests, listing, creation, recursive deletion, the lock probe and rename. None of these
// locks; the working directory is set during start-up and read afterwards.

#include <set>
#include <string>
#include <string_view>

// path when it is absolute, else JoinPath(working directory, path); an empty path gives the
// working directory itself.
std::string ToAbsolutePath(std::string_view path);
// A relative folder is taken from the process's current directory.
void SetWorkingDirectoryString(const std::string& path);
void ClearWorkingDirectoryString();
const std::string& GetWorkingDirectoryString();

bool IsRegularFile(const std::string& path);
bool IsDirectory(const std::string& path);

// Whether a directory listing leaves the entry out: empty names, names starting with '.', "cvs"
// in any case, names ending in '~' and names ending in ".tmp" in any case.
bool IsIgnoredDirectoryEntry(std::string_view name);

// Inserts JoinPath(path, name) for every entry that is not ignored (the caller's path, not the
// absolute one); the set orders them byte-wise. recursive also lists every subdirectory that is
// not ignored (symbolic links are not followed). False when path cannot be opened as a directory.
bool CollectDirectoryEntries(const std::string& path, std::set<std::string>& entries, bool recursive = false);

// False when a regular file is at path; true when a directory is or mkdir (0755) succeeds.
bool CreateDirectoryIfMissing(const std::string& path);
// Creates path and every missing folder above it; true when path is a directory afterwards. On
// failure errno says why: EEXIST when path is a file, ENOTDIR when a folder above it is one.
bool CreateDirectoryRecursive(const std::string& path);

// Deletes the file, symbolic link or directory tree at path as given (not made absolute); ignored
// names are deleted too and links are never followed. 0, or the first failing call's result.
int DeletePathRecursive(const std::string& path);
// DeletePathRecursive of the absolute path; true on success.
bool DeleteFileOrDirectory(const std::string& path);

// A regular file: true when it cannot be opened for reading or another holder has an advisory
// lock on it. A directory: true when any entry listed below it is. Anything else: false.
bool IsPathLocked(const std::string& path);

// Renames from to to, both resolved against the working directory.
bool RenamePath(const std::string& from, const std::string& to);
