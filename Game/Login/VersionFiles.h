#pragma once
// The version check's rules for local files, shared by L_wwwLoad's file operations and the
// downloader.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gamedata
{
// The text as a log line may show it: control characters escaped as "\xNN".
std::string PrintableText(std::string_view text);
// Whether a list's file name and folder stay inside the local folder as text: no "..", no
// absolute path or drive, no "\\", no control character, a name without "/" and not empty.
bool IsSafeListPath(std::string_view resName, std::string_view downpath);
// Whether path, with links and "." resolved, lies strictly below folder.
bool LiesUnder(const std::string& folder, const std::string& path);
enum class LocalWrite
{
    Written,
    ThroughLink, // a sub-folder on the way is a link: refused, whatever it points to
    Failed,      // nothing left behind
};
// Writes the bytes as <folder><subFolder>/<name>, beside it first and renamed over it; the
// folder and the sub-folders are made as needed.
LocalWrite WriteFileReplacing(const std::string& folder, std::string_view subFolder, std::string_view name, const uint8_t* data,
                              size_t size);
}
