// Disk-cache streams: inner files written into a temporary cache folder chunk by chunk, published
// as a cache entry, the fallback to memory when the cache is full, and cleanup after failures.

#include "Platform/System/BackupExclusion.h"
#include "Runtime/AssetFiles/WebStream/AssetBundleCache.h"
#include "Runtime/AssetFiles/WebStream/DiskCacheFileStreams.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "WebStreamTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

using namespace webstreamtest;
using streamwriter::InnerFile;
using streamwriter::StreamOptions;

namespace
{
// Shared by the tests, so downloads of the same version meet in one cache entry, as the tests on
// replacing and removing an older copy need.
constexpr char kURL[] = "http://localhost/bundles/heroes.bundle?v=3";

// Gives each test its own user data folder, set before the body runs and unset before the folder
// member is destroyed. The static helpers look at the cache from outside, through its paths and
// files, not through the stream under test.
class DiskCacheStream : public testing::Test
{
protected:
    void SetUp() override { setenv("OVRIN_USER_DATA_PATH", m_UserData.Path().c_str(), 1); }
    void TearDown() override { unsetenv("OVRIN_USER_DATA_PATH"); }

    // The folder a finished download is published in. The path follows from the URL and version
    // alone, so it can be computed before anything exists there.
    static std::string FinalFolder(int version = 1)
    {
        return GetAssetBundleCache().GetCurrent().GetEntryPath(
            AssetBundleCache::CacheNameFromURL(kURL, version), false);
    }
    // Entries under the cache's Temp folder. An empty set after a stream is gone shows that it
    // took its temporary folder with it.
    static std::set<std::string> TempFolders()
    {
        std::set<std::string> entries;
        CollectDirectoryEntries(JoinPath(AssetBundleCache::GetCacheRoot(), "Temp"), entries, false);
        return entries;
    }
    // Compares a published entry with the inner files: the names listed in its info file, in
    // order, then the bytes on disk. A failed ASSERT here ends only this helper, and the calling
    // test goes on.
    static void ExpectCachedFiles(const std::string& folder, const std::vector<InnerFile>& files)
    {
        std::vector<std::string> names;
        ASSERT_TRUE(AssetBundleCache::ReadInfoFile(folder, nullptr, &names));
        // Checked before the loop, which indexes names by the position in files.
        ASSERT_EQ(files.size(), names.size());
        for (size_t i = 0; i < files.size(); ++i)
        {
            EXPECT_EQ(files[i].name, names[i]);
            EXPECT_EQ(files[i].bytes, ReadFile(JoinPath(folder, files[i].name))) << files[i].name;
            // Not all file systems can store the mark, so it is only expected where it would be
            // kept.
            if (FileSystemKeepsBackupMarks())
            {
                EXPECT_TRUE(IsExcludedFromBackup(JoinPath(folder, files[i].name))) << files[i].name;
            }
        }
        // A published entry must no longer carry its lock file.
        EXPECT_FALSE(IsRegularFile(JoinPath(folder, "__lock")));
    }

    ovrintest::TemporaryFolder m_UserData;
    ovrintest::LogCapture m_Log; // the "cached to" console lines
};

// A download of the stream under kURL, fed in pieces, finished.
struct CachedDownload
{
    // Runs the whole download in the constructor, so a test sees it finished, failed or fallen
    // back. A piece of 0 feeds the stream in one call; otherwise the last piece is cut to what is
    // left, so 2500 bytes in pieces of 1000 go as 1000, 1000 and 500.
    CachedDownload(const Bytes& stream, size_t piece, int version = 1, uint32_t expectedCRC = 0)
        : download(new WebStreamDownload(kURL, version, expectedCRC))
    {
        // This reference is given back in the destructor. The download and its stream can be
        // inspected until then, and leaving the scope lets go of them.
        download->Retain();
        const size_t step = piece == 0 ? stream.size() : piece;
        for (size_t at = 0; at < stream.size(); at += step)
            download->FeedData(stream.data() + at, std::min(step, stream.size() - at), false);
        // The end is announced by a separate empty call, so the last data piece is handled like
        // the ones before it.
        download->FeedData(nullptr, 0, true);
        download->FinishAndRegister();
    }
    ~CachedDownload() { download->Release(); }
    WebStreamDownload* download;
};
}

TEST_F(DiskCacheStream, ChunksOfSevenBytesGiveCacheFilesOfExactSizes)
{
    // The empty middle file must still get its own file in the cache.
    const std::vector<InnerFile> files = MakeFiles({10, 0, 20});
    const Bytes body = streamwriter::BuildBody(files);
    for (bool compressed : {false, true})
    {
        SCOPED_TRACE(compressed ? "compressed" : "raw");
        std::unique_ptr<FileStream> stream;
        std::string temporary;
        if (compressed)
        {
            // Kept in its own type first, because the temporary folder is asked from the
            // disk-cache class; only then is it moved into the common base pointer.
            auto created = std::make_unique<CompressedFileStreamDiskCache>(kURL, 1);
            temporary = created->GetTemporaryFolder();
            stream = std::move(created);
            // The directory comes from the first decoded chunk, as a download's first block gives it.
            const Bytes coded = streamwriter::LzmaCompress(body, {});
            stream->Write(coded.data(), static_cast<uint32_t>(coded.size()));
        }
        else
        {
            auto created = std::make_unique<UncompressedFileStreamDiskCache>(kURL, 1);
            // The raw stream is told the whole body size before its first write.
            created->SetExpectedSize(static_cast<uint32_t>(body.size()));
            temporary = created->GetTemporaryFolder();
            stream = std::move(created);
            // The first chunk holds the directory, as a download's first block does; then pieces of 7.
            const size_t directorySize = 4 + 3 * (files[0].name.size() + 9);
            stream->Write(body.data(), static_cast<uint32_t>(directorySize));
            for (size_t at = directorySize; at < body.size(); at += 7)
                stream->Write(body.data() + at, static_cast<uint32_t>(std::min<size_t>(7, body.size() - at)));
        }
        // Everything up to Finish checks the state before publishing: all bytes are processed, the
        // entries hold no memory blocks, and the complete files can already be read from the
        // temporary folder.
        ASSERT_EQ("", stream->GetErrorText());
        EXPECT_EQ(body.size(), stream->GetProcessedSize());
        EXPECT_EQ(3u, stream->GetFiles().size());
        EXPECT_TRUE(stream->GetFiles()[0].blocks == nullptr);
        for (const InnerFile& file : files)
            EXPECT_EQ(file.bytes, ReadFile(JoinPath(temporary, file.name)));
        // Finishing moves the result out of the temporary folder into the entry. The second round
        // publishes over the entry left by the first.
        stream->Finish();
        ASSERT_EQ("", stream->GetErrorText());
        EXPECT_FALSE(IsDirectory(temporary));
        ExpectCachedFiles(FinalFolder(), files);
    }
}

TEST_F(DiskCacheStream, ADownloadIsCachedAndReplacesAnOlderCopy)
{
    const std::vector<InnerFile> older = MakeFiles({5, 6});
    const std::vector<InnerFile> files = MakeFiles({300000, 17});
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "compressed" : "raw");
        StreamOptions options;
        options.compressed = compressed;
        // The older copy has other sizes than the new one, so files left over from it would fail
        // the comparison below.
        CachedDownload first(streamwriter::WriteStream(older, options), 0);
        ASSERT_FALSE(first.download->HasError()) << first.download->GetErrorText();
        ExpectCachedFiles(FinalFolder(), older);

        // The first download is still held while the second replaces the entry at the same path.
        CachedDownload second(streamwriter::WriteStream(files, options), 1000);
        ASSERT_FALSE(second.download->HasError()) << second.download->GetErrorText();
        EXPECT_TRUE(second.download->IsDone());
        EXPECT_EQ(1, second.download->GetLevelsReady());
        // The kind shows the data stayed on disk and did not fall back to memory.
        EXPECT_EQ(compressed ? kCompressedDiskCache : kUncompressedDiskCache,
                  second.download->GetFileStream()->GetKind());
        ExpectCachedFiles(FinalFolder(), files);
        EXPECT_TRUE(TempFolders().empty());
        EXPECT_NE(std::string::npos,
                  m_Log.ConsoleText().find(std::string(kURL) + " cached to " + FinalFolder()));
    }
}

TEST_F(DiskCacheStream, AFullCacheFallsBackToMemoryAndStaysUnchanged)
{
    // The scan is waited for first, so it is no longer running when the limit changes and the
    // downloads ask for room.
    GetAssetBundleCache().GetCurrent().WaitForScan();
    // Ten bytes are fewer than either inner file needs, so no download here can be cached.
    GetAssetBundleCache().GetCurrent().SetMaximumBytes(10);
    const std::vector<InnerFile> files = MakeFiles({3000, 70000});
    for (bool compressed : {true, false})
    {
        StreamOptions options;
        options.compressed = compressed;
        CachedDownload download(streamwriter::WriteStream(files, options), 0);
        ASSERT_FALSE(download.download->HasError()) << download.download->GetErrorText();
        // Running out of cache room is no error: the download succeeds, only with the memory kind
        // of stream.
        EXPECT_EQ(compressed ? kCompressedMemory : kUncompressedMemory,
                  download.download->GetFileStream()->GetKind());
        std::vector<Bytes> stored;
        for (const FileStreamEntry& entry : download.download->GetFileStream()->GetFiles())
            stored.push_back(ReadEntry(entry));
        // The 70000-byte file is the one compared, read back through its memory entry.
        EXPECT_EQ(files[1].bytes, stored[1]);
        EXPECT_FALSE(IsDirectory(FinalFolder()));
        EXPECT_TRUE(TempFolders().empty());
    }
    // The cache is reached through a global function, so the limit is lifted again for whatever
    // uses it next.
    GetAssetBundleCache().GetCurrent().SetMaximumBytes(INT64_MAX);
}

TEST_F(DiskCacheStream, AFailedDownloadLeavesNoFolders)
{
    const std::vector<InnerFile> files = MakeFiles({3000, 200000});
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "compressed" : "raw");
        StreamOptions options;
        options.compressed = compressed;
        CachedDownload older(streamwriter::WriteStream(files, options), 0);
        // Without an entry in place first, finding none after the failure would prove nothing.
        ASSERT_TRUE(IsDirectory(FinalFolder()));
        const Bytes stream = streamwriter::WriteStream(files, options);
        {
            // The last 100 bytes are missing, which shows only when the end is announced, long
            // after files were written to the temporary folder.
            CachedDownload failed(Bytes(stream.begin(), stream.end() - 100), 4096);
            EXPECT_EQ(kBadLengthErrorText, failed.download->GetErrorText());
            EXPECT_FALSE(IsDirectory(FinalFolder()))
                << "the older copy of the same name and version goes too";
        }
        // Checked outside the inner scope, as the folder is removed when the failed download lets
        // go of its stream.
        EXPECT_TRUE(TempFolders().empty()) << "the temporary folder goes with the stream";
    }
}

TEST_F(DiskCacheStream, TemporaryFolderOfARunningDownloadSurvivesCleaning)
{
    // The stream stays alive to the end of the test, so its folder is in use while the cleaning
    // runs; the leftover path below belongs to no stream.
    UncompressedFileStreamDiskCache running(kURL, 1);
    const std::string leftover = AssetBundleCache::NewTempPath();
    AssetBundleCache::CleanTempFolder();
    EXPECT_TRUE(IsDirectory(running.GetTemporaryFolder()));
    EXPECT_FALSE(IsDirectory(leftover));
}

TEST_F(DiskCacheStream, TheExpectedCrcIsCheckedBeforeAnythingIsPublished)
{
    const std::vector<InnerFile> files = MakeFiles({3000, 0, 150000});
    const uint32_t crc = CrcOfFiles(files);
    for (bool compressed : {true, false})
    {
        SCOPED_TRACE(compressed ? "compressed" : "raw");
        StreamOptions options;
        options.compressed = compressed;
        const Bytes stream = streamwriter::WriteStream(files, options);
        // The round before left an entry at this path, which would make the check for an uncached
        // download fail.
        DeleteFileOrDirectory(FinalFolder());
        {
            // Flipping the lowest bit gives a value sure to differ from the right one, whatever
            // the CRC is.
            CachedDownload wrong(stream, 5000, 1, crc ^ 1);
            ASSERT_TRUE(wrong.download->HasError());
            // The expected value comes first and the calculated one second; swapping them would
            // still read well but mislead.
            EXPECT_EQ(FormatLogMessage("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not "
                                       "load AssetBundle",
                                       crc ^ 1, crc),
                      wrong.download->GetErrorText());
            EXPECT_FALSE(IsDirectory(FinalFolder())) << "a mismatching download is not cached";
        }
        EXPECT_TRUE(TempFolders().empty());
        // The same bytes in the same pieces now succeed, so the CRC alone caused the refusal
        // above.
        CachedDownload right(stream, 5000, 1, crc);
        ASSERT_FALSE(right.download->HasError()) << right.download->GetErrorText();
        EXPECT_EQ(compressed ? kCompressedDiskCache : kUncompressedDiskCache, right.download->GetFileStream()->GetKind());
        ExpectCachedFiles(FinalFolder(), files);
    }
}

// A disk that fills at any byte of a download: either every inner file and the entry record are
// published whole, or nothing is published and nothing says it was cached (the download fails, or
// goes on in memory when the first bytes found no room).
TEST_F(DiskCacheStream, ADiskThatFillsAtAnyPointPublishesNothingDamaged)
{
    // The sizes of the two inner files, and by how many bytes the room grows from one round to the
    // next.
    struct Case
    {
        std::vector<size_t> sizes;
        uint64_t step;
    };
    // Small files let the entry record be the file that overflows; large ones cross stdio's buffer;
    // one longer than the first written piece (a block of the download, a decoded step) fills the
    // disk after the download has gone past its first bytes, with another file after it.
    const Case cases[] = {{{5, 6}, 1}, {{3000, 40000}, 997}, {{300000, 3000}, 19997}};
    for (const Case& c : cases)
    {
        const std::vector<InnerFile> files = MakeFiles({c.sizes[0], c.sizes[1]});
        const uint32_t crc = CrcOfFiles(files);
        // The 80 bytes on top leave room for the entry record, which can be larger than a tiny
        // inner file. For sizes 5 and 6 this gives 86, tried byte by byte from 0.
        const uint64_t largest = 80 + std::max(c.sizes[0], c.sizes[1]);
        for (bool compressed : {false, true})
        {
            StreamOptions options;
            options.compressed = compressed;
            const Bytes stream = streamwriter::WriteStream(files, options);
            for (uint64_t room = 0; room <= largest; room += c.step)
            {
                SCOPED_TRACE(std::string(compressed ? "compressed" : "raw") + ", room for " + std::to_string(room));
                // Text from an earlier round that did cache would otherwise be found by the search
                // for "cached to".
                m_Log.Clear();
                // Declared outside the inner scope, because the folders are checked after the
                // download is gone.
                bool failed, inMemory = false;
                {
                    // Made before the download and so destroyed after it: the limit still holds
                    // while the download is released, and is lifted before the checks read the
                    // cache.
                    ovrintest::FileSizeLimit limit(room);
                    // The expected CRC is right: bytes a failed write lost must not read as
                    // damaged downloaded data, which would hide the write's error.
                    CachedDownload download(stream, 1000, 1, crc);
                    EXPECT_TRUE(download.download->IsDone());
                    failed = download.download->HasError();
                    // The error is the cache's own, never one that calls the download damaged.
                    if (failed)
                    {
                        // Either an inner file or the entry record can be the one that runs out of
                        // room, and each has its own message.
                        EXPECT_THAT(download.download->GetErrorText(),
                                    testing::AnyOf("Couldn't write to cache file!", "Couldn't write cache header file."));
                    }
                    if (!failed)
                    {
                        const FileStream& body = *download.download->GetFileStream();
                        // A download that found no room for its first bytes counts as a success,
                        // but its files must then be complete in memory.
                        inMemory = body.GetKind() == kCompressedMemory || body.GetKind() == kUncompressedMemory;
                        for (size_t i = 0; inMemory && i < files.size(); ++i)
                            EXPECT_EQ(files[i].bytes, ReadEntry(body.GetFiles()[i]));
                    }
                }
                if (failed || inMemory)
                {
                    // This covers older entries too: the raw rounds for sizes 5 and 6 end with a
                    // published entry, and the compressed rounds then start again at room 0, where
                    // it must be gone.
                    EXPECT_FALSE(IsDirectory(FinalFolder()));
                    EXPECT_EQ(std::string::npos, m_Log.ConsoleText().find("cached to"));
                }
                else
                    ExpectCachedFiles(FinalFolder(), files);
                EXPECT_TRUE(TempFolders().empty());
                if (room >= largest)
                {
                    // Once there is room for the largest file, falling back is no longer accepted;
                    // otherwise a cache that never stored anything would pass.
                    EXPECT_FALSE(failed || inMemory);
                }
            }
        }
    }
}
