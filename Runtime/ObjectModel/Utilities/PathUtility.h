#pragma once
// Path manipulation on '/'-separated byte strings. Pure functions, safe on any thread; nothing
// here touches the file system.

#include <string>
#include <string_view>
#include <vector>

// a and b with exactly one '/' between them; a when b is empty, b when a is empty.
std::string JoinPath(std::string_view a, std::string_view b);

// JoinPath for a relative path that comes from outside input (a download, a file, a script).
// Refuses, answering false and leaving result untouched, anything that could name something
// outside folder: an empty path, an absolute path, a ".." component or a NUL byte.
bool JoinPathChecked(std::string_view folder, std::string_view relative, std::string& result);

// Whether relative names something strictly inside whatever folder it is joined to (see above).
bool IsContainedRelativePath(std::string_view relative);

// path + "." + extension; path when the extension is empty.
std::string PathWithExtension(std::string_view path, std::string_view extension);

// The text after the last '.' of the last component; empty when that component has none.
std::string PathExtension(std::string_view path);

// path without its last '.' and what follows, when that '.' lies in the last component.
std::string PathWithoutExtension(std::string_view path);

// The text after the last '/'; the whole path when it has none.
std::string PathLastComponent(std::string_view path);

// The text before the last '/'; empty when it has none.
std::string PathParentDirectory(std::string_view path);

// Whether path lies in folder: a prefix match ignoring ASCII case that ends at a component
// boundary (equal lengths, an empty folder, a '/' next in path, or a folder ending in '/').
bool PathStartsWithFolder(std::string_view path, std::string_view folder);

// The pieces of text between separators, in order; empty pieces are dropped.
std::vector<std::string> SplitString(std::string_view text, char separator);
