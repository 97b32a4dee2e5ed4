/*
 * Splits and matches paths, wraps the platform's directory calls, and lists the entries that fit a
 * wildcard. GetFileSystemEntries joins the two halves: it cuts its argument into directory and
 * pattern, collects matching names into a set, and then filters the full paths by attributes.
 * Failures turn errno into the layer's codes, and that must happen before another call can
 * overwrite it.
 */
#include "libtavrec/os/Directory.h"

#include "libtavrec/os/ErrorCodes.h"
#include "libtavrec/os/File.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrec::os
{
// "/usr/lib" gives "/usr" and "a/b/" gives "a/b". A slash at position 0 needs its own case because
// cutting there would leave an empty string.
std::string Path::DirectoryName(std::string_view path)
{
    if (path.empty())
        return {};
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    if (slash == 0)
        return "/";
    return std::string(path.substr(0, slash));
}

// A path ending in '/' gives an empty name, which GetFileSystemEntries treats as a pattern
// matching nothing.
std::string Path::FileName(std::string_view path)
{
    if (path.empty())
        return ".";
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The separator is added without looking at the parts: "a/" and "b" give "a//b", which the
// platform reads like "a/b".
std::string Path::Combine(std::string_view a, std::string_view b)
{
    std::string combined(a);
    combined += '/';
    combined += b;
    return combined;
}

std::string Path::GetTempPath()
{
    for (const char* name : {"TMPDIR", "TMP", "TEMP"})
    {
        const char* value = getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "/tmp";
}

// Greedy with one back-track point, the last '*': a later '*' only ever needs to absorb more, so the
// time stays proportional to name length times pattern length whatever the pattern.
bool Path::MatchesPattern(std::string_view name, std::string_view pattern)
{
    size_t i = 0;
    size_t j = 0;
    // star is the position of the last '*' seen and resume is where the name continues after the
    // part it absorbs. For "aab" against "*ab", the first 'a' matches, the second fails against
    // 'b', and the match restarts at index 1 with '*' holding one byte; then "ab" fits.
    size_t star = std::string_view::npos;
    size_t resume = 0;
    while (i < name.size())
    {
        // '*' is excluded first, so that a literal '*' in the name does not use up the wildcard as
        // an ordinary byte.
        if (j < pattern.size() && pattern[j] != '*' && (pattern[j] == '?' || pattern[j] == name[i]))
        {
            ++i;
            ++j;
        }
        else if (j < pattern.size() && pattern[j] == '*')
        {
            star = j++;
            resume = i;
        }
        else if (star != std::string_view::npos)
        {
            j = star + 1;
            i = ++resume;
        }
        else
            return false;
    }
    // With the name used up, the rest of the pattern may be nothing but '*': "ab" fits "ab*" but
    // not "ab?".
    while (j < pattern.size() && pattern[j] == '*')
        ++j;
    return j == pattern.size();
}

bool Directory::Create(const std::string& path, int32_t* error)
{
    // The process's umask takes bits away from 0777. An existing directory counts as a failure.
    const bool made = mkdir(path.c_str(), 0777) == 0;
    *error = made ? kErrorSuccess : ErrorFromErrnoForPath(path, errno);
    return made;
}

bool Directory::Remove(const std::string& path, int32_t* error)
{
    // rmdir refuses a directory that still has entries.
    const bool removed = rmdir(path.c_str()) == 0;
    *error = removed ? kErrorSuccess : ErrorFromErrnoForPath(path, errno);
    return removed;
}

std::string Directory::GetCurrent(int32_t* error)
{
    // With a null buffer getcwd allocates one of the needed size, which has to be freed after
    // copying.
    char* current = getcwd(nullptr, 0);
    if (current == nullptr)
    {
        *error = ErrorFromErrno(errno);
        return {};
    }
    std::string result(current);
    free(current);
    *error = kErrorSuccess;
    return result;
}

bool Directory::SetCurrent(const std::string& path, int32_t* error)
{
    // The current directory belongs to the process, so relative paths in other threads change with
    // it.
    const bool changed = chdir(path.c_str()) == 0;
    *error = changed ? kErrorSuccess : ErrorFromErrno(errno);
    return changed;
}

namespace
{
// Adds the names of the directory matching the pattern; the platform's error number on failure.
int EnumerateDirectory(const std::string& directory, std::string_view pattern,
                       std::set<std::string>* names)
{
    // Runs of '*' shrink to one, so "a**b" becomes "a*b", which matches the same names with fewer
    // steps.
    std::string collapsed;
    for (const char c : pattern)
    {
        if (c != '*' || collapsed.empty() || collapsed.back() != '*')
            collapsed += c;
    }
    // Opened before the pattern is looked at, so a missing directory is an error even when the
    // pattern is empty.
    DIR* stream = opendir(directory.c_str());
    if (stream == nullptr)
        return errno;
    if (!collapsed.empty())
    {
        while (const dirent* entry = readdir(stream))
        {
            if (Path::MatchesPattern(entry->d_name, collapsed))
                names->insert(entry->d_name);
        }
    }
    closedir(stream);
    return 0;
}
}

std::set<std::string> Directory::GetFileSystemEntries(std::string_view pathWithPattern,
                                                      int32_t attributes, int32_t mask,
                                                      int32_t* error)
{
    const std::string directory = Path::DirectoryName(pathWithPattern);
    const std::string pattern = Path::FileName(pathWithPattern);
    std::set<std::string> names;
    if (const int failure = EnumerateDirectory(directory, pattern, &names); failure != 0)
    {
        *error = ErrorFromErrnoForPath(directory, failure);
        return {};
    }
    // The second pass drops the ".*": "readme.*" also finds "readme", and "*.*" becomes "*". Names
    // found by both passes appear once because they share a set.
    if (pattern.size() >= 2 && pattern.ends_with(".*"))
    {
        const std::string_view shorter = std::string_view(pattern).substr(0, pattern.size() - 2);
        if (const int failure = EnumerateDirectory(directory, shorter, &names); failure != 0)
        {
            *error = ErrorFromErrnoForPath(directory, failure);
            return {};
        }
    }
    std::set<std::string> paths;
    for (const std::string& name : names)
    {
        if (name == "." || name == "..")
            continue;
        std::string path = Path::Combine(directory, name);
        int32_t ignored;
        const int32_t found = File::GetFileAttributes(path, &ignored);
        // With mask and attributes both 0x10, entries having that bit are kept; with attributes 0,
        // those lacking it. An entry that vanished since the listing has no attributes and is
        // skipped without failing the call.
        if (found != kInvalidFileAttributes && (found & mask) == attributes)
            paths.insert(std::move(path));
    }
    *error = kErrorSuccess;
    return paths;
}
}
