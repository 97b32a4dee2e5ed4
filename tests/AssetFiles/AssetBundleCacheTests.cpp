// The download cache: entry names, information files, the index with expiry and eviction, the
// scan and the temporary folders. Each test gets its own user data folder.

#include "Runtime/AssetFiles/WebStream/AssetBundleCache.h"
#include "Runtime/AssetFiles/WebStream/Checksums.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "tests/AssetFiles/WebStreamTestSupport.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr int32_t kDay = 86400;

class CacheFolder : public testing::Test
{
protected:
    void SetUp() override { setenv("OVRIN_USER_DATA_PATH", m_UserData.Path().c_str(), 1); }
    void TearDown() override { unsetenv("OVRIN_USER_DATA_PATH"); }

    // An entry folder in the "Shared" cache with files of the given sizes and an info file.
    std::string MakeEntry(const std::string& name, int32_t lastUsed, std::vector<size_t> sizes = {10})
    {
        const std::string folder = AssetBundleCache::GetCachePath(JoinPath("Shared", name), true);
        std::vector<std::string> names;
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            names.push_back("file" + std::to_string(i));
            EXPECT_TRUE(WriteStringToFile(std::string(sizes[i], 'x'), JoinPath(folder, names.back())));
        }
        EXPECT_NE(0u, AssetBundleCache::WriteInfoFile(folder, names, lastUsed));
        return folder;
    }

    static std::string Sha1(const std::string& text)
    {
        std::string hex;
        ComputeSHA1HexString(hex, text.data(), text.size());
        return hex;
    }

    ovrintest::TemporaryFolder m_UserData;
};

void WriteInfoText(const std::string& folder, const std::string& text)
{
    ASSERT_TRUE(WriteStringToFile(text, JoinPath(folder, "__info")));
}
}

TEST_F(CacheFolder, EntryNamesFromURLs)
{
    const struct
    {
        const char* url;
        int version;
        const char* hashed;
    } cases[] = {
        {"http://host/a/b.bundle?x=1", 3, "http://host/a/b.bundle@3"},
        {"http://host/a/b.bundle?x=1", 0, "http://host/a/b.bundle"},
        {"http://host/b.bundle?p=x/y", 0, "http://host/b.bundle"},
        {"http://host/b.bundle#part/two", 0, "http://host/b.bundle"},
        {"HTTPS://Host:8080/A/b.bundle", 0, "https://host:8080/A/b.bundle"},
        {"https://user:secret@host/a/b.bundle", 0, "https://host/a/b.bundle"},
        {"http://host", 1, "http://host@1"},
        {"plain", -2, "plain@-2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sha1(c.hashed), AssetBundleCache::CacheNameFromURL(c.url, c.version)) << c.url;
}

TEST_F(CacheFolder, PathsUnderTheLibrary)
{
    const std::string root = AssetBundleCache::GetCacheRoot();
    EXPECT_EQ(JoinPath(JoinPath(m_UserData.Path(), "Library"), "OvrinCache"), root);
    AssetBundleCache cache;
    cache.SetName("Shared");
    EXPECT_EQ(JoinPath(root, "Shared"), cache.GetEntryPath("", false));
    EXPECT_FALSE(IsDirectory(cache.GetEntryPath("", false)));
    EXPECT_TRUE(IsDirectory(cache.GetEntryPath("x", true)));
    const std::string temp = AssetBundleCache::NewTempPath();
    EXPECT_TRUE(IsDirectory(temp));
    EXPECT_EQ(JoinPath(root, "Temp"), PathParentDirectory(temp));
    EXPECT_EQ(32u, PathLastComponent(temp).size());
    EXPECT_NE(temp, AssetBundleCache::NewTempPath());
}

TEST_F(CacheFolder, TempFoldersAreNamedByTheUUIDsHexString)
{
    // The bytes in memory order, each low digit first: the version nibble (the high half of byte
    // 6) is the 14th digit and the variant bits (the high half of byte 8) the 18th. Words written
    // most significant digit first would put the version in the 13th.
    for (int i = 0; i < 16; ++i)
    {
        const std::string name = PathLastComponent(AssetBundleCache::NewTempPath());
        ASSERT_EQ(name.size(), 32u);
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
        EXPECT_EQ(name[13], '4') << name;
        EXPECT_NE(std::string("89ab").find(name[17]), std::string::npos) << name;
    }
}

TEST_F(CacheFolder, EntryInformationFiles)
{
    const std::string folder = AssetBundleCache::GetCachePath("entry", true);
    ASSERT_EQ(std::string("-1\n123\n2\nCAB-a\nCAB-b\n").size(),
              AssetBundleCache::WriteInfoFile(folder, {"CAB-a", "CAB-b"}, 123));
    int32_t lastUsed = 0;
    std::vector<std::string> names;
    ASSERT_TRUE(AssetBundleCache::ReadInfoFile(folder, &lastUsed, &names));
    EXPECT_EQ(123, lastUsed);
    EXPECT_EQ((std::vector<std::string>{"CAB-a", "CAB-b"}), names);
    if (webstreamtest::FileSystemKeepsBackupMarks())
    {
        EXPECT_TRUE(IsExcludedFromBackup(JoinPath(folder, "__info")));
    }

    const struct
    {
        const char* text;
        bool withoutNames;
        bool withNames;
    } cases[] = {
        {"-1\n5\n0\n", true, false}, // no fourth line: incomplete once names are asked for
        {"-7\n5\n0\nextra\n", true, true},   {"0\n5\n1\na\n", false, false},
        {"3\n5\n1\na\n", false, false},      {"-1\n5\n", false, false},
        {"-1\n5\n3\na\n\nb\n", true, false}, // an empty name is skipped: the list reads as short
        {"-1\n5\n2\na\nb\nc\n", true, true}, {"", false, false},
        {"-1\n5\n-3\na\n", true, true}, // a negative count names nothing
        // A count is bounded by the lines left before anything is allocated for it.
        {"-1\n5\n2000000000\n", true, false}, {"-1\n5\n2147483647\na\n", true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        WriteInfoText(folder, c.text);
        EXPECT_EQ(c.withoutNames, AssetBundleCache::ReadInfoFile(folder, &lastUsed, nullptr));
        EXPECT_EQ(c.withNames, AssetBundleCache::ReadInfoFile(folder, nullptr, &names));
    }
    EXPECT_FALSE(AssetBundleCache::ReadInfoFile(JoinPath(folder, "missing"), nullptr, nullptr));

    // What is no information file reads as none, whatever its head: a file past the bound is
    // never read whole, and a device never read forever.
    for (const ovrintest::UnreadableFile kind : ovrintest::kUnreadableFiles)
    {
        SCOPED_TRACE(NameOf(kind));
        const std::string entry = AssetBundleCache::GetCachePath(std::string("blocked ") + NameOf(kind), true);
        ASSERT_TRUE(PutUnreadableFile(kind, JoinPath(entry, "__info"), "-1\n5\n1\na\n", (4u << 20) + 1));
        EXPECT_FALSE(AssetBundleCache::ReadInfoFile(entry, &lastUsed, &names));
        EXPECT_FALSE(AssetBundleCache::ReadCacheInfo(entry, nullptr, nullptr));
    }

    // A number is read from its own line only: one of blanks is 0, never the next line's number.
    lastUsed = -5;
    ASSERT_TRUE(AssetBundleCache::ParseInfoFile("-1\n  \n1\n7\n", &lastUsed, &names));
    EXPECT_EQ(0, lastUsed);
    EXPECT_EQ(std::vector<std::string>{"7"}, names);
    int32_t expiration = -5;
    EXPECT_FALSE(AssetBundleCache::ParseCacheInfo(" \n 0\n5", &expiration, nullptr));
    EXPECT_EQ(0, expiration);
}

TEST_F(CacheFolder, CacheInformationFile)
{
    AssetBundleCache cache;
    cache.SetName("Shared");
    cache.WriteCacheInfo(true); // no cache folder yet: nothing is written
    EXPECT_FALSE(IsRegularFile(JoinPath(cache.GetEntryPath("", false), "__info")));

    const std::string folder = cache.GetEntryPath("", true);
    cache.AddEntry(MakeEntry("old", CurrentUnixTime() - kDay), 10);
    cache.WriteCacheInfo(true);
    int32_t expiration = 0, oldest = 0;
    ASSERT_TRUE(AssetBundleCache::ReadCacheInfo(folder, &expiration, &oldest));
    EXPECT_GE(expiration, CurrentUnixTime() + AssetBundleCache::kDefaultExpirationDelay - 5);
    EXPECT_EQ(cache.GetEntries().front().lastUsed, oldest);
    if (webstreamtest::FileSystemKeepsBackupMarks())
    {
        EXPECT_TRUE(IsExcludedFromBackup(JoinPath(folder, "__info")));
    }

    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {{"100\n", true}, {"100\n0\n5\n", false}, {"100\n1\n", false}, {"100\n2\n5\n", true}};
    for (const auto& c : cases)
    {
        WriteInfoText(folder, c.text);
        EXPECT_EQ(c.valid, AssetBundleCache::ReadCacheInfo(folder, &expiration, nullptr)) << c.text;
        EXPECT_EQ(100, expiration);
    }
}

TEST_F(CacheFolder, AddingEntriesExpiresOldOnesAndReadsVersions)
{
    AssetBundleCache cache;
    cache.SetName("Shared");
    const int32_t now = CurrentUnixTime();
    const std::string expired = MakeEntry("expired", now - 151 * kDay);
    const std::string kept = MakeEntry("kept@7", now - 149 * kDay, {10, 5});
    const std::string unreadable = MakeEntry("unreadable", now);
    WriteInfoText(unreadable, "1\n");
    cache.AddEntry(expired, 10);
    cache.AddEntry(kept, 15);
    cache.AddEntry(unreadable, 3);
    EXPECT_FALSE(IsDirectory(expired));
    const std::vector<CacheEntry> entries = cache.GetEntries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(unreadable, entries[0].path) << "no readable time: first in line";
    EXPECT_EQ(0, entries[0].lastUsed);
    EXPECT_EQ(kept, entries[1].path);
    EXPECT_EQ(7, entries[1].version);
    EXPECT_EQ(18, cache.GetBytesUsed());

    cache.UpdateEntry("/no/such/folder", 5);
    EXPECT_EQ(entries[0].path, cache.GetEntries()[0].path);
    cache.UpdateEntry(unreadable, now + 10);
    EXPECT_EQ(unreadable, cache.GetEntries()[1].path);
}

TEST_F(CacheFolder, MakeRoomEvictsTheOldestUnusedEntries)
{
    AssetBundleCache cache;
    cache.SetName("Shared");
    const int32_t now = CurrentUnixTime();
    const std::string oldest = MakeEntry("oldest", now - 30);
    const std::string inUse = MakeEntry("in-use", now - 20);
    const std::string newer = MakeEntry("newer", now - 10);
    const std::string newest = MakeEntry("newest", now);
    for (const std::string& folder : {newest, inUse, oldest, newer})
        cache.AddEntry(folder, 100);
    cache.SetMaximumBytes(1000);

    EXPECT_TRUE(cache.MakeRoom(600));
    EXPECT_EQ(4u, cache.GetEntries().size());

    File lock;
    ASSERT_TRUE(lock.Open(JoinPath(inUse, "file0"), kFileReadWrite));
    ASSERT_TRUE(lock.Lock(kFileLockExclusive, false));
    cache.SetMaximumBytes(350);
    EXPECT_TRUE(cache.MakeRoom(100)); // 400 used: oldest first, skipping the one in use, until 250
    EXPECT_FALSE(IsDirectory(oldest));
    EXPECT_TRUE(IsDirectory(inUse));
    EXPECT_FALSE(IsDirectory(newer));
    EXPECT_TRUE(IsDirectory(newest));
    EXPECT_EQ(200, cache.GetBytesUsed());

    EXPECT_FALSE(cache.MakeRoom(300)); // only the one in use is left
    EXPECT_FALSE(IsDirectory(newest));
    ASSERT_EQ(1u, cache.GetEntries().size());
    EXPECT_EQ(inUse, cache.GetEntries()[0].path);
    EXPECT_EQ(100, cache.GetBytesUsed());
}

// The lock another process holds on one of an entry's files, until Release.
class LockInOtherProcess
{
public:
    explicit LockInOtherProcess(const std::string& path)
    {
        int ready[2];
        if (pipe(ready) != 0 || pipe(m_Release) != 0)
            return;
        m_Child = fork();
        if (m_Child == 0)
        {
            const int fd = open(path.c_str(), O_RDONLY);
            char byte = fd >= 0 && flock(fd, LOCK_SH) == 0 ? 'y' : 'n';
            (void)!write(ready[1], &byte, 1);
            (void)!read(m_Release[0], &byte, 1);
            _exit(0);
        }
        char byte = 'n';
        m_Locked = m_Child > 0 && read(ready[0], &byte, 1) == 1 && byte == 'y';
        close(ready[0]);
        close(ready[1]);
    }
    ~LockInOtherProcess() { Release(); }
    bool Locked() const { return m_Locked; }
    void Release()
    {
        if (m_Child <= 0)
            return;
        (void)!write(m_Release[1], "x", 1);
        waitpid(m_Child, nullptr, 0);
        close(m_Release[0]);
        close(m_Release[1]);
        m_Child = -1;
    }

private:
    int m_Release[2] = {-1, -1};
    pid_t m_Child = -1;
    bool m_Locked = false;
};

TEST_F(CacheFolder, AnEntryLockedByAnotherProcessIsNeverEvicted)
{
    AssetBundleCache cache;
    cache.SetName("Shared");
    const std::string entry = MakeEntry("played", CurrentUnixTime() - 100);
    cache.AddEntry(entry, 100);
    cache.SetMaximumBytes(100);
    LockInOtherProcess other(JoinPath(entry, "file0"));
    ASSERT_TRUE(other.Locked());
    EXPECT_FALSE(cache.MakeRoom(50));
    EXPECT_TRUE(IsDirectory(entry));
    other.Release();
    EXPECT_TRUE(cache.MakeRoom(50));
    EXPECT_FALSE(IsDirectory(entry));
}

TEST_F(CacheFolder, CleanTempFolderKeepsOnlyDownloadsInProgress)
{
    const std::string leftover = AssetBundleCache::NewTempPath();
    ASSERT_TRUE(WriteStringToFile("", JoinPath(leftover, "__lock")));
    const std::string running = AssetBundleCache::NewTempPath();
    File lock;
    ASSERT_TRUE(lock.Open(JoinPath(running, "__lock"), kFileWrite));
    ASSERT_TRUE(lock.Lock(kFileLockExclusive, false));
    AssetBundleCache::CleanTempFolder();
    EXPECT_FALSE(IsDirectory(leftover));
    EXPECT_TRUE(IsDirectory(running));
}

TEST_F(CacheFolder, AssetBundleCacheConcurrencyScanBuildsTheIndex)
{
    const int32_t now = CurrentUnixTime();
    const std::string a = MakeEntry("a", now - 5, {100, 23});
    const std::string b = MakeEntry("b@2", now - 50, {7});
    MakeEntry("gone", now - 200 * kDay);
    AssetBundleCacheHolder holder;
    holder.SelectCache("Shared", 1 << 20);
    AssetBundleCache& cache = holder.GetCurrent();
    // Added while the scan may still run, from a folder the scan does not list.
    const std::string other = AssetBundleCache::GetCachePath("Other", true);
    AssetBundleCache::WriteInfoFile(other, {}, now);
    cache.AddEntry(other, 1);
    cache.WaitForScan();
    EXPECT_TRUE(cache.IsScanFinished());
    std::vector<std::string> paths;
    for (const CacheEntry& entry : cache.GetEntries())
        paths.push_back(entry.path);
    EXPECT_EQ((std::vector<std::string>{b, a, other}), paths);
    // Folder sizes count the information files too.
    EXPECT_EQ(AssetBundleCache::DirectorySize(a) + AssetBundleCache::DirectorySize(b) + 1,
              cache.GetBytesUsed());
    EXPECT_LT(123 + 7, AssetBundleCache::DirectorySize(a) + AssetBundleCache::DirectorySize(b));
    EXPECT_FALSE(IsDirectory(AssetBundleCache::GetCachePath("Shared/gone", false)));
    int32_t oldest = 0;
    EXPECT_TRUE(AssetBundleCache::ReadCacheInfo(cache.GetEntryPath("", false), nullptr, &oldest));
    EXPECT_EQ(now - 50, oldest);
}

TEST_F(CacheFolder, ItemsOfTheSameNameFromOtherHostsOrPathsGetTheirOwnEntries)
{
    const std::string name = AssetBundleCache::CacheNameFromURL("http://one/a/b.bundle", 1);
    EXPECT_NE(name, AssetBundleCache::CacheNameFromURL("http://two/a/b.bundle", 1));
    EXPECT_NE(name, AssetBundleCache::CacheNameFromURL("http://one/c/b.bundle", 1));
    EXPECT_NE(name, AssetBundleCache::CacheNameFromURL("https://one/a/b.bundle", 1));
    EXPECT_EQ(name, AssetBundleCache::CacheNameFromURL("http://one/a/b.bundle?session=7", 1));
}

TEST_F(CacheFolder, FolderSizesBeyondFourGigabytesAreCountedIn64Bits)
{
    AssetBundleCache cache;
    cache.SetName("Shared");
    const std::string folder = cache.GetEntryPath("big", true);
    ASSERT_FALSE(folder.empty());
    // A sparse file: the length counts, not the blocks on disk.
    const int64_t length = 5000000000LL;
    ASSERT_TRUE(WriteStringToFile("", JoinPath(folder, "data")));
    ASSERT_EQ(0, truncate(JoinPath(folder, "data").c_str(), length));
    EXPECT_EQ(length, AssetBundleCache::DirectorySize(folder));
    cache.AddEntry(folder, uint64_t(AssetBundleCache::DirectorySize(folder)));
    cache.AddEntry(cache.GetEntryPath("three", true), 3000000000u);
    EXPECT_EQ(length + 3000000000LL, cache.GetBytesUsed()) << "sizes above 2^31 are not negative";
}

TEST_F(CacheFolder, AssetBundleCacheConcurrencyReopeningCountsEveryEntryOnce)
{
    const int32_t now = CurrentUnixTime();
    const int kEntries = 200;
    for (int i = 0; i < kEntries; ++i)
        MakeEntry("entry" + std::to_string(i), now);
    AssetBundleCache cache;
    cache.OpenCache("Shared", true);
    cache.OpenCache("Shared", true); // while the first scan still runs
    cache.WaitForScan();
    const std::vector<CacheEntry> entries = cache.GetEntries();
    ASSERT_EQ(size_t(kEntries), entries.size());
    int64_t bytes = 0;
    for (const CacheEntry& entry : entries)
        bytes += AssetBundleCache::DirectorySize(entry.path);
    EXPECT_EQ(bytes, cache.GetBytesUsed());
}
