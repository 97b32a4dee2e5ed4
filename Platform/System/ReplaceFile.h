#pragma once
// Replacing a file's contents so that a failed write never costs the previous good copy: the bytes
// go to a new file beside it, are flushed to the disk, and only then renamed over the old one; the
// folder is synced after the rename, so that the new entry lasts too.

#include <cstddef>
#include <string>

// True once path holds exactly the bytes. On failure path is unchanged, nothing is left beside it,
// and reason (when given) says which step failed and why. A path that exists but is no regular file
// (a device, a pipe) is written in place, as there is nothing to rename over.
bool ReplaceFileContents(const std::string& path, const void* bytes, size_t length, std::string* reason = nullptr);
