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
// Writes the bytes beside the path and renames them over it; false (nothing left behind) on failure.
bool WriteFileReplacing(const std::string& path, const uint8_t* data, size_t size);
}
