/*
 * Keeps downloaded items as folders on disk, each with a small information file, and indexes them
 * in memory by the time of last use. OpenCache starts a thread that measures the folders, drops
 * expired ones and fills the index through AddEntry; MakeRoom later deletes from the oldest end
 * until a new item fits. The mutex guards the index and the byte total, which these threads share.
 * A new scan, or the destructor, first waits for the running one, because the scan reads the
 * cache's name and writes to its members.
 */
#include "Runtime/AssetFiles/WebStream/AssetBundleCache.h"

#include "Platform/System/BackupExclusion.h"
#include "Platform/System/CountBound.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/System/SystemFolders.h"
#include "Runtime/AssetFiles/WebStream/Checksums.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/ObjectModel/Utilities/StringUtility.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string_view>

namespace
{
// The same name serves two formats: one file in each item's folder and one in the cache's own
// folder. An item's file starts with a negative number, and ParseInfoFile refuses any other.
constexpr char kInfoFileName[] = "__info";

// Numbers in information files read leniently: optional sign and leading digits, 0 when none.
int32_t ParseInt(std::string_view line)
{
    // The copy gives strtoll the terminating zero it needs; a view into a longer text has none at
    // its end.
    const std::string text(line);
    return static_cast<int32_t>(std::strtoll(text.c_str(), nullptr, 10));
}

// The non-empty lines of an information file, one at a time: a reader takes the few it needs
// without copying every line of a long or damaged file.
class InfoFileLines
{
public:
    // Holds only a view, so the text must outlive the reader and the lines it hands out.
    explicit InfoFileLines(std::string_view text) : m_Rest(text) {}

    // The next non-empty line; false when none is left.
    bool Next(std::string_view& line)
    {
        while (!m_Rest.empty())
        {
            // A last line without a newline runs to the end of the text. The same bound on the
            // removal below keeps it from stepping past that end.
            const size_t end = std::min(m_Rest.find('\n'), m_Rest.size());
            line = m_Rest.substr(0, end);
            m_Rest.remove_prefix(std::min(end + 1, m_Rest.size()));
            if (!line.empty())
                return true;
        }
        return false;
    }
    // How many non-empty lines are left, counting no further than limit: a reader that needs a
    // few lines of a long or damaged file stops there.
    size_t CountLeft(size_t limit) const
    {
        // Counts on a copy, so the reader itself stays where it was and can still hand out those
        // lines.
        InfoFileLines copy = *this;
        size_t count = 0;
        for (std::string_view line; count < limit && copy.Next(line);)
            ++count;
        return count;
    }

private:
    std::string_view m_Rest;
};

// An information file is a few numbers and the names of one item's files, a line each: a file
// past this bound is damage (or not a file at all, such as a device), read as no information.
constexpr size_t kInfoFileLimit = 4u << 20;

bool ReadInfoText(const std::string& folder, std::string& text)
{
    text.clear();
    return ReadFileContents(JoinPath(folder, kInfoFileName), text, kInfoFileLimit) == FileReadResult::Read;
}

// A rewrite that fails keeps the previous information file whole.
uint32_t WriteInfoText(const std::string& folder, const std::string& text)
{
    // Returns the number of bytes written, or 0 on failure. The texts written here are never
    // empty, so 0 is not ambiguous.
    const std::string path = JoinPath(folder, kInfoFileName);
    if (!WriteStringToFile(text, path))
        return 0;
    SetExcludedFromBackup(path);
    return static_cast<uint32_t>(text.size());
}
}

int32_t CurrentUnixTime()
{
    return static_cast<int32_t>(std::time(nullptr));
}

AssetBundleCache::~AssetBundleCache()
{
    // The scan tests this flag between folders. It has to be joined before the members go away,
    // since it still uses the index and the mutex.
    m_ScanFinished = true;
    m_ScanThread.WaitForExit(kRequestQuitAndJoin);
}

std::string AssetBundleCache::GetCacheRoot()
{
    const std::string library = GetLibraryDirectory();
    return library.empty() ? std::string() : JoinPath(library, "OvrinCache");
}

std::string AssetBundleCache::GetCachePath(const std::string& name, bool create)
{
    // An empty name stands for the root of all caches. An empty result means that the folder could
    // not be created; without create, the path is returned whether or not it exists.
    const std::string path = name.empty() ? GetCacheRoot() : JoinPath(GetCacheRoot(), name);
    if (create && !CreateDirectoryRecursive(path))
        return {};
    return path;
}

std::string AssetBundleCache::GetEntryPath(const std::string& name, bool create) const
{
    return GetCachePath(JoinPath(m_Name, name), create);
}

namespace
{
// scheme://host[:port]/path of a URL, the scheme and host lower-cased; the text before any query
// or fragment for anything that is not an absolute URL.
std::string CacheKeyOfURL(const std::string& url)
{
    std::string text = url.substr(0, url.find_first_of("?#"));
    const size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos)
        return text;
    const size_t authorityStart = schemeEnd + 3;
    // Without a slash after the host the path is empty, and the rest of the text is the authority.
    const size_t pathStart = std::min(text.find('/', authorityStart), text.size());
    std::string authority = text.substr(authorityStart, pathStart - authorityStart);
    // Credentials name no other item, and must not decide where it is cached.
    const size_t at = authority.rfind('@');
    // Only the part before the path is searched, so an @ in a file name stays. The last one
    // counts, since it is the one directly before the host.
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    std::string key = text.substr(0, authorityStart) + authority;
    // Lower-cased before the path is appended: Host and host name the same server, while /Dir/A
    // and /dir/a may be different files.
    ToLowerAsciiInPlace(key);
    return key + text.substr(pathStart);
}
}

std::string AssetBundleCache::CacheNameFromURL(const std::string& url, int version)
{
    std::string text = CacheKeyOfURL(url);
    // Version 0 adds nothing, so it shares its name with the plain address. Version 7 adds @7
    // before hashing and gets a folder of its own.
    if (version != 0)
        text += "@" + std::to_string(version);
    std::string hex;
    // The digest has a fixed length and only hex digits, so any address gives a usable folder
    // name.
    ComputeSHA1HexString(hex, text.data(), text.size());
    return hex;
}

std::string AssetBundleCache::NewTempPath()
{
    // A fresh identifier for each call keeps parallel downloads out of each other's folders. An
    // empty result means that the folder could not be created.
    uint8_t uuid[16];
    GenerateUUIDBytes(uuid);
    const std::string path = JoinPath(JoinPath(GetCacheRoot(), "Temp"), UUIDToHexString(uuid));
    return CreateDirectoryRecursive(path) ? path : std::string();
}

int64_t AssetBundleCache::DirectorySize(const std::string& folder)
{
    if (!IsDirectory(folder))
        return 0;
    std::set<std::string> entries;
    CollectDirectoryEntries(folder, entries, true);
    int64_t size = 0;
    for (const std::string& entry : entries)
        if (IsRegularFile(entry))
            size += GetFileLength(entry);
    return size;
}

bool AssetBundleCache::RenameFolder(const std::string& from, const std::string& to)
{
    return RenamePath(from, to);
}

uint32_t AssetBundleCache::WriteInfoFile(const std::string& folder, const std::vector<std::string>& names,
                                         int32_t lastUsed)
{
    // For a time of 500 and the files a and b the lines are -1, 500, 2, a, b. A name must not be
    // empty or contain a newline, since the reader skips empty lines and takes one line for each
    // name.
    std::string text = "-1\n" + std::to_string(lastUsed) + "\n" + std::to_string(names.size()) + "\n";
    for (const std::string& name : names)
        text += name + "\n";
    return WriteInfoText(folder, text);
}

uint32_t AssetBundleCache::TouchInfoFile(const std::string& folder, const std::vector<std::string>& names)
{
    return WriteInfoFile(folder, names, CurrentUnixTime());
}

bool AssetBundleCache::ReadInfoFile(const std::string& folder, int32_t* lastUsed,
                                    std::vector<std::string>* names)
{
    std::string text;
    return ReadInfoText(folder, text) && ParseInfoFile(text, lastUsed, names);
}

bool AssetBundleCache::ParseInfoFile(const std::string& text, int32_t* lastUsed, std::vector<std::string>* names)
{
    InfoFileLines lines(text);
    std::string_view line;
    if (!lines.Next(line) || ParseInt(line) >= 0 || !lines.Next(line))
        return false;
    // Set before the rest is checked, so it may have changed even when the result is false.
    if (lastUsed != nullptr)
        *lastUsed = ParseInt(line);
    if (!lines.Next(line))
        return false;
    if (names == nullptr)
        return true;
    const int32_t count = ParseInt(line);
    // Each name takes a line: a count beyond the lines left is damage, not a size to allocate.
    // Counting up to the count (and at least one line) decides both checks below.
    const size_t linesLeft = lines.CountLeft(std::max<size_t>(size_t(std::max(count, 0)), 1));
    // A count of 3 with two lines left is refused here, before any room is made for the names. A
    // negative count is treated as 0.
    if (!CountFitsInBytes(std::max(count, 0), linesLeft, 1))
    {
        names->clear();
        return false;
    }
    names->assign(count > 0 ? size_t(count) : 0, std::string());
    // A file that ends right after its count is refused even when the count is 0, with names left
    // empty.
    if (linesLeft == 0)
        return false;
    for (std::string& name : *names)
    {
        // Cannot run out, because at least as many lines as names were counted above.
        lines.Next(line);
        name.assign(line);
    }
    return true;
}

void AssetBundleCache::WriteCacheInfo(bool renew)
{
    MutexLock lock(m_Mutex);
    WriteCacheInfoUnlocked(renew);
}

void AssetBundleCache::WriteCacheInfoUnlocked(bool renew)
{
    // The caller holds the mutex, since the index is read below. Scan calls this form because it
    // has the lock already.
    const std::string folder = GetCachePath(m_Name, false);
    // A cache whose folder does not exist yet is left alone, so writing the information never
    // creates one.
    if (!IsDirectory(folder))
        return;
    if (renew)
        m_Expiration = CurrentUnixTime() + m_ExpirationDelay;
    // The index is ordered by time, so its first key is the least recent use; 0 stands for an
    // empty index.
    const int32_t oldest = m_Index.empty() ? 0 : m_Index.begin()->first;
    char text[80];
    // At most 20 digits, 1 digit and 20 digits with three newlines and the final zero make 45
    // characters, which fit in the buffer.
    std::snprintf(text, sizeof text, "%llu\n%d\n%llu\n",
                  static_cast<unsigned long long>(int64_t(m_Expiration.load())), 1,
                  static_cast<unsigned long long>(int64_t(oldest)));
    WriteInfoText(folder, text);
}

bool AssetBundleCache::ReadCacheInfo(const std::string& folder, int32_t* expiration, int32_t* oldestLastUsed)
{
    std::string text;
    return ReadInfoText(folder, text) && ParseCacheInfo(text, expiration, oldestLastUsed);
}

bool AssetBundleCache::ParseCacheInfo(const std::string& text, int32_t* expiration, int32_t* oldestLastUsed)
{
    InfoFileLines lines(text);
    std::string_view line;
    if (!lines.Next(line))
        return false;
    if (expiration != nullptr)
        *expiration = ParseInt(line);
    // A file with only the expiration is accepted, and oldestLastUsed keeps the value the caller
    // gave it.
    if (!lines.Next(line))
        return true;
    if (ParseInt(line) < 1 || !lines.Next(line))
        return false;
    if (oldestLastUsed != nullptr)
        *oldestLastUsed = ParseInt(line);
    return true;
}

void AssetBundleCache::AddEntry(const std::string& folder, uint64_t size)
{
    int32_t lastUsed = 0;
    // An item without readable information gets time 0. It escapes the age test below, but stands
    // first in line when MakeRoom needs space.
    if (!ReadInfoFile(folder, &lastUsed, nullptr))
        lastUsed = 0;
    // With a delay of 100 and the time at 1000, an item last used at 899 is deleted and one used
    // at 900 stays.
    if (lastUsed >= 1 && int64_t(lastUsed) < int64_t(CurrentUnixTime()) - m_ExpirationDelay)
    {
        DeleteFileOrDirectory(folder);
        return;
    }
    const std::string name = PathLastComponent(folder);
    const size_t at = name.rfind('@');
    CacheEntry entry{folder, size, at == std::string::npos ? 0 : ParseInt(name.substr(at + 1)), lastUsed};
    // Locked only now, so that other threads do not wait for the file work above.
    MutexLock lock(m_Mutex);
    m_BytesUsed += int64_t(size);
    m_Index.emplace(lastUsed, std::move(entry));
}

void AssetBundleCache::UpdateEntry(const std::string& folder, int32_t lastUsed)
{
    MutexLock lock(m_Mutex);
    // The index is keyed by time, so finding a path takes a search through all of it. The key
    // cannot be changed in place, hence the removal and second insertion. An unknown path changes
    // nothing.
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->second.path != folder)
            continue;
        CacheEntry entry = std::move(it->second);
        m_Index.erase(it);
        entry.lastUsed = lastUsed;
        m_Index.emplace(lastUsed, std::move(entry));
        return;
    }
}

bool AssetBundleCache::MakeRoom(uint32_t needed)
{
    MutexLock lock(m_Mutex);
    // Written as a subtraction because used plus needed could overflow near the largest limit.
    // With a limit of 1000 and 900 used, 300 bytes do not fit; deleting an item of 250 leaves 350
    // free, and they do.
    auto fits = [&] { return m_MaximumBytes - m_BytesUsed >= int64_t(needed); };
    for (auto it = m_Index.begin(); it != m_Index.end() && !fits();)
    {
        const std::string& folder = it->second.path;
        // A folder that has already vanished still counts in the total, so its entry is removed
        // and its size given back as well.
        const bool gone = !IsDirectory(folder);
        // An item in use, or one that cannot be deleted, keeps its entry and its bytes, and the
        // search goes on with the next oldest.
        if (!gone && (IsPathLocked(folder) || !DeleteFileOrDirectory(folder)))
        {
            ++it;
            continue;
        }
        m_BytesUsed -= int64_t(it->second.size);
        it = m_Index.erase(it);
    }
    return fits();
}

void AssetBundleCache::OpenCache(const std::string& name, bool startScan)
{
    // An earlier scan ends first: it reads the name and would add to the new index.
    m_ScanThread.WaitForExit(kRequestQuitAndJoin);
    m_Name = name;
    int32_t expiration = CurrentUnixTime() + m_ExpirationDelay;
    // The result is ignored on purpose: without a readable file the default computed above stays.
    ReadCacheInfo(GetCachePath(name, false), &expiration, nullptr);
    m_Expiration = expiration;
    if (!startScan)
    {
        m_ScanFinished = true;
        return;
    }
    // Reset before the thread starts; done afterwards, it could overwrite the end that a quick
    // scan had already reported.
    m_ScanFinished = false;
    {
        MutexLock lock(m_Mutex);
        m_BytesUsed = 0;
        m_Index.clear();
    }
    // If no thread starts, nobody else would ever set the flag, and anyone waiting for the scan
    // would wait forever.
    if (!m_ScanThread.Run(&AssetBundleCache::ScanThread, this))
        m_ScanFinished = true;
}

int AssetBundleCache::ScanThread(void* cache)
{
    static_cast<AssetBundleCache*>(cache)->Scan();
    return 0;
}

void AssetBundleCache::Scan()
{
    std::set<std::string> entries;
    CollectDirectoryEntries(GetCachePath(m_Name, false), entries, false);
    for (const std::string& entry : entries)
    {
        if (!IsDirectory(entry))
            continue;
        // Checked once for each folder, so a request to stop takes effect after the folder being
        // measured.
        if (m_ScanThread.IsQuitRequested() || m_ScanFinished)
            break;
        AddEntry(entry, uint64_t(DirectorySize(entry)));
    }
    MutexLock lock(m_Mutex);
    // The expiration is kept as OpenCache set it; the file is rewritten for the oldest time, which
    // is known only now.
    WriteCacheInfoUnlocked(false);
    m_ScanFinished = true;
}

void AssetBundleCache::CleanTempFolder()
{
    const std::string temp = JoinPath(GetCacheRoot(), "Temp");
    if (!IsDirectory(temp))
        return;
    std::set<std::string> entries;
    CollectDirectoryEntries(temp, entries, false);
    // A folder stays only while it has a lock file and that lock is held, which marks a download
    // still running. The others are leftovers.
    for (const std::string& entry : entries)
        if (!IsRegularFile(JoinPath(entry, AssetBundleCache::kLockFileName)) || !IsPathLocked(entry))
            DeleteFileOrDirectory(entry);
}

std::vector<CacheEntry> AssetBundleCache::GetEntries() const
{
    // Copies under the lock, so the caller can go through the list, oldest first, while other
    // threads change the index.
    MutexLock lock(m_Mutex);
    std::vector<CacheEntry> entries;
    for (const auto& [time, entry] : m_Index)
        entries.push_back(entry);
    return entries;
}

void AssetBundleCacheHolder::SelectCache(const std::string& name, int64_t maximumBytes)
{
    m_Current = std::make_unique<AssetBundleCache>();
    // The name comes first because WriteCacheInfo finds its folder by it. The renewed expiration
    // is on disk before OpenCache reads it back, and the size limit is set before the scan begins.
    m_Current->SetName(name);
    if (IsDirectory(AssetBundleCache::GetCachePath(name, false)))
        m_Current->WriteCacheInfo(true);
    m_Current->SetMaximumBytes(maximumBytes);
    m_Current->OpenCache(name, true);
}

AssetBundleCacheHolder& GetAssetBundleCache()
{
    // Never destroyed: downloads may still reach it while the process ends.
    static AssetBundleCacheHolder* holder = []
    {
        auto* created = new AssetBundleCacheHolder;
        created->Reset();
        // The largest limit leaves the shared cache practically unbounded until another one is
        // selected.
        created->SelectCache("Shared", INT64_MAX);
        AssetBundleCache::CleanTempFolder();
        return created;
    }();
    return *holder;
}
