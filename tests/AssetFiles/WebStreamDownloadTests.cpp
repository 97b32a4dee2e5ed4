// Downloads: feeding, the worker, level readiness, the done test, failures and the block limits.
// Suites named *Concurrency* also run under ThreadSanitizer.

#include "Runtime/AssetFiles/WebStream/Checksums.h"
#include "Runtime/AssetFiles/WebStream/MemoryFileStreams.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/AssetFiles/WebStreamDownloadSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <thread>

using namespace webstreamtest;
using streamwriter::InnerFile;
using streamwriter::StreamOptions;

namespace
{
// Reads the files that the stream lists at this moment. Files not yet complete are missing from
// the list, so tests that compare whole downloads call this after FinishAndRegister. The stream
// must already exist.
std::vector<Bytes> InnerFilesOf(WebStreamDownload& download)
{
    std::vector<Bytes> files;
    for (const FileStreamEntry& entry : download.GetFileStream()->GetFiles())
        files.push_back(ReadEntry(entry));
    return files;
}

std::vector<Bytes> BytesOf(const std::vector<InnerFile>& files)
{
    std::vector<Bytes> bytes;
    for (const InnerFile& file : files)
        bytes.push_back(file.bytes);
    return bytes;
}

// A stream whose writes wait until the test opens the gate, and then fail or pass.
struct Gate
{
    // Guards the three values below. The condition variable works in both directions: the worker
    // reports that it has entered a write, and the test reports that the gate is open.
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool fail = false;
    // Counted on entering a write, before the wait, so that a test can tell the worker is held
    // inside its first write.
    int writes = 0;
};
// The factory's parameters have no place for a gate, so the stream finds it here. It must be set
// before a download can write and stay set until that download is gone, because each gated write
// reads through it.
Gate* g_Gate = nullptr;

class GatedStream : public UncompressedFileStream
{
public:
    void Write(const uint8_t* data, uint32_t length) override
    {
        std::unique_lock lock(g_Gate->mutex);
        ++g_Gate->writes;
        g_Gate->changed.notify_all();
        // The wait gives up the mutex, so the test can take it and open the gate. Once open, the
        // gate stays open and later writes pass straight through.
        g_Gate->changed.wait(lock, [] { return g_Gate->open; });
        // Setting an error text in place of storing the bytes is how a stream reports a failed
        // write.
        if (g_Gate->fail)
            SetErrorText("gated stream failed");
        else
            UncompressedFileStream::Write(data, length);
    }
};

std::unique_ptr<FileStream> CreateGatedStream(const WebStreamHeader& header, const std::string&, int)
{
    auto stream = std::make_unique<GatedStream>();
    // The complete size includes the header, but a stream receives only the body, so the header's
    // bytes are taken off.
    stream->SetExpectedSize(header.completeFileSize - header.headerSize);
    return stream;
}

// Stands in for a cache stream that finds no room on its first bytes.
std::unique_ptr<FileStream> CreateFullCacheStream(const WebStreamHeader& header, const std::string& cacheName,
                                                  int cacheVersion)
{
    struct FullCache : UncompressedFileStream
    {
        void Write(const uint8_t*, uint32_t) override
        {
            SetErrorText("Not enough space in cache to write file.");
        }
        // The stream has to present itself as a disk cache, as the case played here is that of a
        // cache running out of room.
        FileStreamKind GetKind() const override { return kUncompressedDiskCache; }
    };
    // Without a cache name there is no cache to be full, so the ordinary stream for this header is
    // returned.
    if (cacheName.empty())
        return CreateFileStreamForHeader(header, {}, cacheVersion);
    return std::make_unique<FullCache>();
}
}

TEST(WebStreamDownloadConcurrency, PiecesOfAnySizeGiveTheSameInnerFiles)
{
    // The empty file and the ten-byte one make file boundaries fall together or close to each
    // other, next to files that are much longer.
    const std::vector<InnerFile> files = MakeFiles({150000, 0, 333333, 10});
    for (bool compressed : {true, false})
    {
        StreamOptions options;
        options.compressed = compressed;
        const Bytes stream = streamwriter::WriteStream(files, options);
        // Pieces of one byte split the header at every possible place. Piece 0 makes Feed pass the
        // whole stream in a single call.
        for (size_t piece : {size_t(1), size_t(1000), size_t(0)})
        {
            SCOPED_TRACE(testing::Message()
                         << (compressed ? "compressed" : "raw") << ", pieces of " << piece);
            DownloadHolder download(CrcOfFiles(files));
            Feed(*download.download, stream, piece);
            // The worker may still be busy with queued blocks when Feed returns, so the results
            // are checked only after this call.
            download->FinishAndRegister();
            ASSERT_FALSE(download->HasError()) << download->GetErrorText();
            EXPECT_TRUE(download->IsFinished());
            EXPECT_TRUE(download->IsDone());
            EXPECT_EQ(1, download->GetLevelsReady());
            EXPECT_EQ(stream.size(), download->GetCompleteFileSize());
            EXPECT_EQ(BytesOf(files), InnerFilesOf(*download.download));
            // A count of zero shows that the last, partly filled block was given back too.
            EXPECT_EQ(0, download->GetBlocksInFlight());
        }
    }
}

// Many times the blocks the download's queue holds at once pass through it, the feeder waiting at
// the in-flight limit whenever the worker falls behind, in pieces that straddle the blocks.
TEST(WebStreamDownloadConcurrency, ABodyOfManyTimesTheBlockLimitArrivesWhole)
{
    const std::vector<InnerFile> files = MakeFiles({3 * size_t(kStreamBlocksInFlightLimit) * kStreamBlockSize, 5});
    StreamOptions options;
    options.compressed = false;
    const Bytes stream = streamwriter::WriteStream(files, options);
    DownloadHolder download(CrcOfFiles(files));
    Feed(*download.download, stream, 100000);
    download->FinishAndRegister();
    ASSERT_FALSE(download->HasError()) << download->GetErrorText();
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ(BytesOf(files), InnerFilesOf(*download.download));
    EXPECT_EQ(0, download->GetBlocksInFlight());
}

TEST(WebStreamDownloadConcurrency, UnknownSizeBodyFromTheLevels)
{
    const std::vector<InnerFile> files = MakeFiles({200000, 1234});
    StreamOptions options;
    // The LZMA header does not give the unpacked size here, so the body's length has to come from
    // the levels, and the data closes with an end marker.
    options.lzma.sizeForm = streamwriter::LzmaSizeForm::UnknownWithEndMarker;
    DownloadHolder download;
    Feed(*download.download, streamwriter::WriteStream(files, options), 1000);
    download->FinishAndRegister();
    ASSERT_FALSE(download->HasError()) << download->GetErrorText();
    EXPECT_EQ(BytesOf(files), InnerFilesOf(*download.download));
}

TEST(WebStreamDownloadConcurrency, RequiredLevelsMakeADownloadWithoutCrcDoneEarly)
{
    // Three levels of a raw body; only the first level and the first file end within two blocks.
    const std::vector<InnerFile> files = MakeFiles({1000, 280000, 20000});
    // Level ends are offsets into the body, so the last level needs the size of the body as built,
    // not the sum of the file sizes.
    const Bytes body = streamwriter::BuildBody(files);
    for (bool withCrc : {false, true})
    {
        SCOPED_TRACE(withCrc ? "with CRC" : "without CRC");
        StreamOptions options;
        options.compressed = false;
        // The first level ends at body offset 2000, well within the two blocks fed first. The
        // second ends at 290000 and the third with the body.
        options.levelBodyEnds = {2000, 290000, static_cast<uint32_t>(body.size())};
        options.requiredLevelCount = 1;
        const Bytes stream = streamwriter::WriteStream(files, options);
        DownloadHolder download(withCrc ? CrcOfFiles(files) : 0);
        // Two full blocks reach the worker; the rest is held back.
        Feed(*download.download, Bytes(stream.begin(), stream.begin() + 2 * kStreamBlockSize), 0, false);
        // The worker reaches the level in its own time, so the test waits for it before checking
        // the counts.
        WaitFor([&] { return download->GetLevelsReady() >= 1; });
        EXPECT_EQ(1, download->GetLevelsReady());
        EXPECT_TRUE(download->HasEnoughLevels());
        // The CRC covers all inner files, so a download that has one to check cannot be done after
        // the first level, even though enough levels are ready.
        EXPECT_EQ(!withCrc, download->IsDone());
        EXPECT_EQ(1u, download->GetFileStream()->GetFiles().size()); // only the first file is complete

        Feed(*download.download, Bytes(stream.begin() + 2 * kStreamBlockSize, stream.end()), 0);
        download->FinishAndRegister();
        EXPECT_EQ(3, download->GetLevelsReady());
        EXPECT_TRUE(download->IsDone());
        EXPECT_FALSE(download->HasError()) << download->GetErrorText();
        EXPECT_EQ(3u, download->GetFileStream()->GetFiles().size());
    }
}

TEST(WebStreamDownloadConcurrency, Failures)
{
    const std::vector<InnerFile> files = MakeFiles({40000, 2000});
    StreamOptions raw;
    raw.compressed = false;
    const Bytes rawStream = streamwriter::WriteStream(files, raw);
    const Bytes compressedStream = streamwriter::WriteStream(files, StreamOptions{});
    StreamOptions longHeader;
    // Padding of a whole block pushes the end of the header past the first block, which is refused
    // with the header error.
    longHeader.headerPadding = kStreamBlockSize;
    Bytes rawLonger = rawStream;
    rawLonger.push_back(0);
    Bytes corruptFile = rawStream;
    // Flips one bit in the last byte of the last file. The length stays right, so only the CRC can
    // show the damage.
    corruptFile[corruptFile.size() - 1] ^= 1;
    const Bytes notAStream = {'<', 'h', 't', 'm', 'l', '>', 0, 1, 2, 3};
    // Levels that end past the body: the body is whole, the last level can never be.
    const uint32_t rawBodySize = static_cast<uint32_t>(streamwriter::BuildBody(files).size());
    StreamOptions rawOverPromised = raw, overPromised;
    // For a body of N bytes the levels end at N and N + 1. The first can be reached and the second
    // cannot.
    rawOverPromised.levelBodyEnds = {rawBodySize, rawBodySize + 1};
    overPromised.levelBodyEnds = {rawBodySize, rawBodySize + 1};
    // A header that says the body starts at byte 0: the header bytes are then read as the body.
    Bytes zeroHeaderSize = rawStream;
    // Adds up the header parts in front of the header size field; each version text counts one
    // byte more than its length. With texts of 5 and 7 characters this is 9 + 4 + 6 + 8 + 4 = 31.
    // The sum must follow the header layout that the writer produces.
    const size_t headerSizeAt = 9 + 4 + raw.versionText1.size() + 1 + raw.versionText2.size() + 1 + 4;
    std::fill(zeroHeaderSize.begin() + headerSizeAt, zeroHeaderSize.begin() + headerSizeAt + 4, 0);

    const struct
    {
        const char* what;
        Bytes stream;
        uint32_t crc;
        std::string error;
    } cases[] = {
        {"header longer than the first block", streamwriter::WriteStream(files, longHeader), 0,
         kHeaderErrorText},
        {"not a stream", notAStream, 0, kHeaderErrorText},
        {"header size 0", zeroHeaderSize, 0, kDirectoryErrorText},
        {"raw stream without a body", streamwriter::BuildHeader(raw, 0, 0), 0, kDirectoryErrorText},
        {"compressed stream without a body", streamwriter::BuildHeader(StreamOptions{}, 0, 0), 0,
         "Invalid Ovrin Web File (LZMA header to short, got 0, needed 13)."},
        {"raw body cut short", Bytes(rawStream.begin(), rawStream.end() - 1), 0, kBadLengthErrorText},
        {"compressed body cut short", Bytes(compressedStream.begin(), compressedStream.end() - 20), 0,
         kBadLengthErrorText},
        {"raw body one byte longer", rawLonger, 0, kBadLengthErrorText},
        {"raw levels end past the body", streamwriter::WriteStream(files, rawOverPromised), 0, kBadLengthErrorText},
        {"compressed levels end past the body", streamwriter::WriteStream(files, overPromised), 0,
         kBadLengthErrorText},
        {"CRC mismatch", corruptFile, CrcOfFiles(files),
         FormatLogMessage(
             "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
             CrcOfFiles(files),
             [&]
             {
                 // The message names the calculated CRC, so the expected text is made from files
                 // with the same bit flipped as in corruptFile.
                 std::vector<InnerFile> changed = files;
                 changed.back().bytes.back() ^= 1;
                 return CrcOfFiles(changed);
             }())},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // For all cases but the last the CRC is 0, which means none is checked, so the error comes
        // from the stream's own structure.
        DownloadHolder download(c.crc);
        // A case can fail while pieces are still arriving, so feeding a download that has already
        // failed must return normally.
        Feed(*download.download, c.stream, 1000);
        download->FinishAndRegister();
        EXPECT_TRUE(download->HasError());
        EXPECT_EQ(c.error, download->GetErrorText());
        // A failed download counts as done as well, so that a caller polling for the end does not
        // wait forever.
        EXPECT_TRUE(download->IsDone());
    }
}

TEST(WebStreamDownloadConcurrency, FeederWaitsAtTheBlockLimitUntilTheDownloadFails)
{
    Gate gate;
    g_Gate = &gate;
    StreamOptions options;
    options.compressed = false;
    const Bytes stream = streamwriter::WriteStream(MakeFiles({12 * kStreamBlockSize}), options);
    {
        DownloadHolder download(0, &CreateGatedStream);
        // Feeding blocks at the limit, so it needs a thread of its own while this one watches the
        // count and opens the gate.
        std::thread feeder(
            [&] {
                Feed(*download.download, Bytes(stream.begin(), stream.begin() + 10 * kStreamBlockSize), 0,
                     false);
            });
        // The worker holds the first block in its write; the feeder fills eight more and then waits.
        WaitFor([&] { return download->GetBlocksInFlight() == kStreamBlocksInFlightLimit - 1; });
        {
            std::unique_lock lock(gate.mutex);
            // The number of blocks in flight does not prove that the worker has entered its write,
            // so this is waited for separately.
            gate.changed.wait(lock, [&] { return gate.writes == 1; });
            // Both values are set under the lock before the worker is woken, so it cannot see an
            // open gate without the failure.
            gate.fail = true;
            gate.open = true;
            gate.changed.notify_all();
        }
        feeder.join(); // released by the error: the rest of its bytes are dropped
        // The worker is stopped before the error text is read, so it is not running any more
        // during the comparison.
        download->StopWorker();
        EXPECT_EQ("gated stream failed", download->GetErrorText());
    }
    // Cleared only after the inner scope has destroyed the download, as a write in progress would
    // still use the gate.
    g_Gate = nullptr;
}

TEST(WebStreamDownloadConcurrency, ReleasingWithQueuedBlocksReturnsThemToThePool)
{
    StreamOptions options;
    options.compressed = false;
    const Bytes stream = streamwriter::WriteStream(MakeFiles({12 * kStreamBlockSize}), options);
    // Fed while the worker holds the first block, every block is a distinct allocation; after
    // the worker has processed all full blocks the last, partial one is still queued.
    const struct
    {
        // Counting in halves leaves the last block partly filled. 3 halves are one full block and
        // a half, so two blocks come back; 17 halves make nine blocks, of which the pool keeps
        // only kMaxSpareStreamBlocks.
        size_t halfBlocks;
        size_t spares;
    } cases[] = {{3, 2}, {17, kMaxSpareStreamBlocks}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.halfBlocks);
        Gate gate;
        g_Gate = &gate;
        // Empties the pool first, since spare blocks left by earlier downloads would be counted
        // below.
        ShutdownStreamBlockPool();
        {
            DownloadHolder download(0, &CreateGatedStream);
            // The stream is not marked complete, so the partly filled last block stays queued.
            Feed(*download.download,
                 Bytes(stream.begin(), stream.begin() + c.halfBlocks * kStreamBlockSize / 2), 0, false);
            {
                std::unique_lock lock(gate.mutex);
                gate.changed.wait(lock, [&] { return gate.writes == 1; });
                gate.open = true;
                gate.changed.notify_all();
            }
            // The one block left in flight is the partial one. Leaving the scope then releases the
            // download while it still holds that block, which is the case under test.
            WaitFor([&] { return download->GetBlocksInFlight() == 1; });
        }
        // Read after the download is gone, so the count includes the block that was still queued.
        EXPECT_EQ(c.spares, StreamBlockPoolSpareCount());
        g_Gate = nullptr;
    }
}

TEST(WebStreamDownloadConcurrency, FullCacheFallsBackToMemory)
{
    const std::vector<InnerFile> files = MakeFiles({3000, 70000});
    StreamOptions options;
    options.compressed = false;
    // A cache name is needed here, because the factory hands out the full cache only for a name
    // that is not empty.
    DownloadHolder download(CrcOfFiles(files), &CreateFullCacheStream, "http://localhost/bundle");
    Feed(*download.download, streamwriter::WriteStream(files, options), 0);
    download->FinishAndRegister();
    ASSERT_FALSE(download->HasError()) << download->GetErrorText();
    // The kind shows that the stream was replaced, and the comparison below shows that the bytes
    // refused by the cache reached its replacement.
    EXPECT_EQ(kUncompressedMemory, download->GetFileStream()->GetKind());
    EXPECT_EQ(BytesOf(files), InnerFilesOf(*download.download));
}

TEST(WebStreamDownloadConcurrency, TwoDownloadsAtOnce)
{
    const std::vector<InnerFile> files = MakeFiles({400000, 5});
    StreamOptions options;
    // A dictionary of 8 << 20 = 8388608 bytes makes the two decoders, alive at the same time, hold
    // a good deal of memory each.
    options.lzma.dictionarySize = 8u << 20;
    const Bytes stream = streamwriter::WriteStream(files, options);
    DownloadHolder first, second;
    // Two feeders with different piece sizes fill their blocks at different times, so the two
    // downloads interleave. Both must still deliver the same files.
    std::thread a([&] { Feed(*first.download, stream, 777); });
    std::thread b([&] { Feed(*second.download, stream, 4096); });
    a.join();
    b.join();
    first->FinishAndRegister();
    second->FinishAndRegister();
    EXPECT_FALSE(first->HasError()) << first->GetErrorText();
    EXPECT_FALSE(second->HasError()) << second->GetErrorText();
    EXPECT_EQ(BytesOf(files), InnerFilesOf(*first.download));
    EXPECT_EQ(BytesOf(files), InnerFilesOf(*second.download));
}

TEST(WebStreamDownloadConcurrency, StreamWithoutLevelsIsDoneWhenFinished)
{
    const std::vector<InnerFile> files = MakeFiles({100, 200});
    StreamOptions options;
    options.compressed = false;
    // With no levels in the stream and none required, the end of the body has to make the download
    // done.
    options.withoutLevels = true;
    options.requiredLevelCount = 0;
    DownloadHolder download;
    Feed(*download.download, streamwriter::WriteStream(files, options), 0);
    download->FinishAndRegister();
    EXPECT_TRUE(download->IsDone());
    EXPECT_FALSE(download->HasError()) << download->GetErrorText();
    EXPECT_EQ(BytesOf(files), InnerFilesOf(*download.download));
}

namespace
{
// The two flags put the threads in order: the worker reports that it is inside its write, then
// waits there for the shutdown thread to report that it has started.
std::atomic<bool> g_WriteEntered{false};
std::atomic<bool> g_ShutdownStarted{false};

// A cache stream that finds no room, but only once the shutdown has begun and taken the list lock
// (it holds it only briefly when it works as it should); the fallback to memory then needs the lock.
std::unique_ptr<FileStream> CreateFullCacheStreamDuringShutdown(const WebStreamHeader& header,
                                                                const std::string& cacheName, int cacheVersion)
{
    struct FullCache : UncompressedFileStream
    {
        void Write(const uint8_t*, uint32_t) override
        {
            g_WriteEntered = true;
            while (!g_ShutdownStarted.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Waits 200 times 1 ms at the least before giving up. Not seeing the lock held is no
            // failure, because a short hold can fall between two polls.
            for (int poll = 0; poll < 200 && !WebStreamListLock().IsHeldElsewhere(); ++poll)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // This error makes the worker replace its stream while the shutdown is running, which
            // is the overlap the test needs.
            SetErrorText("Not enough space in cache to write file.");
        }
        FileStreamKind GetKind() const override { return kUncompressedDiskCache; }
    };
    if (cacheName.empty())
        return CreateFileStreamForHeader(header, {}, cacheVersion);
    return std::make_unique<FullCache>();
}

}

TEST(WebStreamDownloadConcurrency, ShutdownWhileAWorkerReplacesItsStream)
{
    // Both flags are process-wide, so they are reset in case the test runs more than once in a
    // process.
    g_WriteEntered = false;
    g_ShutdownStarted = false;
    DownloadHolder download(0, &CreateFullCacheStreamDuringShutdown, "http://localhost/bundle");
    // One block of a longer stream and no completion, so the download is still unfinished when the
    // shutdown arrives.
    Feed(*download.download, FirstBlockOfALongRawStream(), 0, false);
    WaitFor([] { return g_WriteEntered.load(); });
    std::thread shutdown(
        []
        {
            // Set before the shutdown call, because the worker stays in its write until it sees
            // this flag, and a shutdown that waits for the worker would otherwise not return.
            g_ShutdownStarted = true;
            ShutdownWebStreams();
        });
    shutdown.join(); // a shutdown that waited for the worker while holding the list lock never returns
    // The stream must still be there after the shutdown and must be the one in memory: the
    // replacement was completed, not cut off halfway.
    ASSERT_NE(nullptr, download->GetFileStream());
    EXPECT_EQ(kUncompressedMemory, download->GetFileStream()->GetKind());
    EXPECT_FALSE(download->IsFinished());
}

TEST(WebStreamShutdownDeathTest, RuntimeCleanupStopsTheWorkersThenEmptiesTheBlockPool)
{
    // In this style the child process starts the test program afresh instead of going on from a
    // fork, which matters because other tests have used threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a child process: the cleanup tears down every other process-wide state too.
    EXPECT_EXIT(
        {
            RunRuntimeInitEntries();
            ShutdownStreamBlockPool();
            DownloadHolder download(0, &CreateAbortRecordingStream);
            Feed(*download.download, FirstBlockOfALongRawStream(), 0, false);
            WaitFor([&] { return StreamBlockPoolSpareCount() == 1; }); // the first block came back
            RunRuntimeCleanupEntries();
            std::_Exit(g_StreamAborted && StreamBlockPoolSpareCount() == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

namespace
{
std::atomic<bool> g_AllocatingFirstBlock{false};
std::atomic<bool> g_FrameUpdated{false};

// Holds the first block's allocation (the table exists, no byte is stored) until a frame update ran.
uint8_t* AllocateBlockAfterAFrameUpdate(size_t size)
{
    // Holds up the first call only. Later blocks find the flag set and are allocated at once.
    if (!g_AllocatingFirstBlock.load(std::memory_order_relaxed))
    {
        // Relaxed: the signal must not order the table's creation before the frame update.
        g_AllocatingFirstBlock.store(true, std::memory_order_relaxed);
        while (!g_FrameUpdated.load(std::memory_order_relaxed))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Memory from an aligned new must be released with the matching aligned delete.
    return static_cast<uint8_t*>(::operator new(size, std::align_val_t(16)));
}
}

TEST(WebStreamDownloadConcurrency, FrameUpdateBeforeTheFirstStoredByteLeavesTheBlocksAlone)
{
    // A first level that needs no bytes is ready before the first byte is stored.
    const std::vector<InnerFile> files = MakeFiles({3000});
    StreamOptions options;
    options.compressed = false;
    // The first level ends at offset 0 and so needs no bytes; the second ends with the body. One
    // level is therefore ready while the first block is still being allocated.
    options.levelBodyEnds = {0, static_cast<uint32_t>(streamwriter::BuildBody(files).size())};
    g_AllocatingFirstBlock = false;
    g_FrameUpdated = false;
    // The hook is static and affects all block tables. It is set before the download exists and
    // taken out once the worker has finished, so later tests do not get it.
    StreamBlockTable::SetBlockAllocatorForTests(&AllocateBlockAfterAFrameUpdate);
    DownloadHolder download;
    Feed(*download.download, streamwriter::WriteStream(files, options), 0);
    WaitFor([] { return g_AllocatingFirstBlock.load(std::memory_order_relaxed); });
    // Runs while the worker is held inside the allocator, when the table exists but holds no byte.
    // The update must cope with a ready level in that state.
    UpdateWebStreamsForPlayerLoop();
    EXPECT_EQ(1, download->GetLevelsReady());
    // Lets the allocator go on. Without this the worker would stay in its loop and the next call
    // would wait for it in vain.
    g_FrameUpdated.store(true, std::memory_order_relaxed);
    download->FinishAndRegister();
    StreamBlockTable::SetBlockAllocatorForTests(nullptr);
    EXPECT_FALSE(download->HasError()) << download->GetErrorText();
    EXPECT_EQ(2, download->GetLevelsReady());
    EXPECT_EQ(BytesOf(files), InnerFilesOf(*download.download));
}
