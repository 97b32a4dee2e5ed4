#pragma once
// The download cache on the device: a cache folder ("Shared") under the root "OvrinCache" in the
// Library folder, one entry folder per cached item with its "__info" record, an index of the
// entries rebuilt by a scanning thread when the cache is selected, eviction of the least recently
// used entries against a maximum, expiry of entries unused for 150 days, and the "Temp" folders in
// which downloads are assembled. Failures are silent and show in results.

#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct CacheEntry
{
    std::string path;
    uint64_t size = 0;
    int32_t version = 0;
    int32_t lastUsed = 0;
};

// Seconds since 1970, signed 32-bit.
int32_t CurrentUnixTime();

class AssetBundleCache
{
public:
    static constexpr int32_t kDefaultExpirationDelay = 12960000; // 150 days
    static constexpr int32_t kNeverExpires = 2147483647;
    // Marks an entry folder that a process is still writing.
    static constexpr char kLockFileName[] = "__lock";

    AssetBundleCache() = default;
    // Stops an unfinished scan and joins the scanning thread.
    ~AssetBundleCache();
    AssetBundleCache(const AssetBundleCache&) = delete;
    AssetBundleCache& operator=(const AssetBundleCache&) = delete;

    // Paths. The root is empty when the platform has no Library folder; create makes the folder and
    // its parents, answering the empty path when that fails.
    static std::string GetCacheRoot();
    static std::string GetCachePath(const std::string& name, bool create);
    std::string GetEntryPath(const std::string& name, bool create) const;
    // The entry folder name of a downloaded item: SHA-1 hex of the URL's scheme, host (with its
    // port) and path, without query, fragment or user information, with "@<version>" appended for
    // a non-zero version. Items of the same name on other hosts or paths get other entries.
    static std::string CacheNameFromURL(const std::string& url, int version);
    // A new, empty folder under the root's "Temp", named by 32 hex digits of a fresh UUID.
    static std::string NewTempPath();
    // Bytes of every file below the folder; 0 for a path that is not a folder.
    static int64_t DirectorySize(const std::string& folder);
    static bool RenameFolder(const std::string& from, const std::string& to);

    // Entry information files ("__info" in an entry folder): answers the bytes written, 0 on failure.
    static uint32_t WriteInfoFile(const std::string& folder, const std::vector<std::string>& names,
                                  int32_t lastUsed);
    static uint32_t TouchInfoFile(const std::string& folder, const std::vector<std::string>& names);
    static bool ReadInfoFile(const std::string& folder, int32_t* lastUsed, std::vector<std::string>* names);
    // The cache information file in the cache folder (written only when the folder exists).
    void WriteCacheInfo(bool renew);
    static bool ReadCacheInfo(const std::string& folder, int32_t* expiration, int32_t* oldestLastUsed);
    // The readers' parsing of a file's text, as read.
    static bool ParseInfoFile(const std::string& text, int32_t* lastUsed, std::vector<std::string>* names);
    static bool ParseCacheInfo(const std::string& text, int32_t* expiration, int32_t* oldestLastUsed);

    // The index. AddEntry deletes an entry unused for longer than the expiration delay instead.
    void AddEntry(const std::string& folder, uint64_t size);
    void UpdateEntry(const std::string& folder, int32_t lastUsed);
    // Evicts least recently used entries that are not in use until needed bytes fit.
    bool MakeRoom(uint32_t needed);

    // Names the cache, reads its expiration and, with startScan, rebuilds the index on a thread.
    void OpenCache(const std::string& name, bool startScan);
    // Deletes every "Temp" folder that is not held by a download in progress.
    static void CleanTempFolder();

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& name) { m_Name = name; }
    int64_t GetBytesUsed() const { return m_BytesUsed.load(); }
    int64_t GetMaximumBytes() const { return m_MaximumBytes.load(); }
    void SetMaximumBytes(int64_t bytes) { m_MaximumBytes = bytes; }
    int32_t GetExpiration() const { return m_Expiration; }
    void SetExpirationDelay(int32_t seconds) { m_ExpirationDelay = seconds; }
    bool IsScanFinished() const { return m_ScanFinished.load(); }
    // Joins the scanning thread (it ends by itself once the scan is done).
    void WaitForScan() { m_ScanThread.WaitForExit(); }
    // The index in least-recently-used order.
    std::vector<CacheEntry> GetEntries() const;

private:
    static int ScanThread(void* cache);
    void Scan();
    void WriteCacheInfoUnlocked(bool renew);

    std::string m_Name;
    std::atomic<int32_t> m_Expiration{kNeverExpires};
    std::atomic<int64_t> m_BytesUsed{0}; // changed under m_Mutex, read without it
    std::atomic<int64_t> m_MaximumBytes{0};
    int32_t m_ExpirationDelay = kDefaultExpirationDelay;
    Thread m_ScanThread;
    mutable Mutex m_Mutex;
    std::atomic<bool> m_ScanFinished{false};    // also stops an unfinished scan
    std::multimap<int32_t, CacheEntry> m_Index; // by last-used time; equal times in insertion order
};

class AssetBundleCacheHolder
{
public:
    AssetBundleCache& GetCurrent() { return *m_Current; }
    // Replaces the current cache by a new one of that name and size, scanning its folder.
    void SelectCache(const std::string& name, int64_t maximumBytes);
    void Reset() { m_Current.reset(); }

private:
    std::unique_ptr<AssetBundleCache> m_Current;
};

// The holder, created on first use with the "Shared" cache (no size limit) and clean "Temp" folders.
AssetBundleCacheHolder& GetAssetBundleCache();
