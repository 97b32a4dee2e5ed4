#pragma once
// Paths and directories of the operating-system layer. Paths are UTF-8 byte strings handed to the
// platform unchanged, with '/' the only separator; failures are reported as the layer's error codes.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace tavrec::os
{
namespace Path
{
// Empty gives empty, no '/' gives ".", a last '/' at the start gives "/".
std::string DirectoryName(std::string_view path);
// Empty gives ".", otherwise everything after the last '/'.
std::string FileName(std::string_view path);
std::string Combine(std::string_view a, std::string_view b);
// TMPDIR, TMP or TEMP when set and not empty, else "/tmp".
std::string GetTempPath();
// Byte-wise, case-sensitive match with '?' for one byte and '*' for any run.
bool MatchesPattern(std::string_view name, std::string_view pattern);
}

namespace Directory
{
bool Create(const std::string& path, int32_t* error);
bool Remove(const std::string& path, int32_t* error);
std::string GetCurrent(int32_t* error);
bool SetCurrent(const std::string& path, int32_t* error);
// The full paths of the entries of a directory matching its final component (a pattern), but "."
// and "..", whose attributes masked by mask equal attributes; "*.*" takes names without a dot too.
std::set<std::string> GetFileSystemEntries(std::string_view pathWithPattern, int32_t attributes,
                                           int32_t mask, int32_t* error);
}
}
