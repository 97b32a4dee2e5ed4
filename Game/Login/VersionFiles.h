#pragma once
// The version check's rules for local files, shared by L_wwwLoad's file operations and the
// downloader.

#include "Game/Data/ResourcePaths.tav.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <sys/stat.h>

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
// What a write does with the copy it replaces.
enum class Displaced
{
    Removed,
    // Kept beside the file as the next write's file beside, written over in place: a file saved
    // again and again then needs no new file each time. RemoveSpare removes it.
    KeptAsSpare,
};
// The copy a write swapped out and kept beside the file, as that write left it: while the file
// beside is still that file, a write over it leaves the bytes it already holds.
struct Spare
{
    bool known = false;
    struct stat file{};
};
// The local folder, opened once at the first write (made when missing) for the writes of one
// step: a downloaded bundle and the list saved after it.
class LocalFolder
{
public:
    explicit LocalFolder(std::string path);
    LocalFolder(const LocalFolder&) = delete;
    LocalFolder& operator=(const LocalFolder&) = delete;
    ~LocalFolder();
    const std::string& Path() const { return m_Path; }
    // Writes the bytes as <subFolder>/<name> inside, whole before the name shows them: a new file
    // is named once written, a file already there is replaced by one written beside it. The
    // sub-folders are made as needed.
    // With a spare, the copy replaced is kept beside (Displaced::KeptAsSpare) and spare describes
    // it afterwards; spareHolds is what the spare it describes beforehand holds.
    LocalWrite Write(std::string_view subFolder, std::string_view name, const uint8_t* data, size_t size,
                     Spare* spare = nullptr, std::string_view spareHolds = {});
    // Removes the copy that writes of the file with Displaced::KeptAsSpare left beside it.
    void RemoveSpare(std::string_view name);

private:
    bool Open();

    std::string m_Path;
    int m_Fd;
};

// CreateFileOnject and SaveVersionNumXML through one local folder, opened once for both.
void CreateFileIn(LocalFolder& local, ArrayRef<uint8_t> bytes, StringRef name, StringRef folder);
// The download saves the list after every file: it keeps the replaced copy as the next save's
// spare, and removes it once done.
void SaveVersionNumXMLIn(LocalFolder& local, DictionaryOf<TavrecString, DownResourceXMl> data,
                         Displaced displaced = Displaced::Removed);
void RemoveListSpare(LocalFolder& local);
}
