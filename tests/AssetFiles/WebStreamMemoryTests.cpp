// Memory file streams: storing compressed and raw bodies, listing inner files as they complete,
// the directory and CRC checks, and the limits on sizes and allocation.

#include "Runtime/AssetFiles/WebStream/Checksums.h"
#include "Runtime/AssetFiles/WebStream/MemoryFileStreams.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "WebStreamTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace webstreamtest;
using streamwriter::InnerFile;

namespace
{
// The first write holds at least the LZMA header, as the download's first block always does.
void WriteInPieces(FileStream& stream, const Bytes& bytes, size_t piece)
{
    const size_t step = piece == 0 ? bytes.size() : piece;
    const size_t first = std::max(step, size_t(kLzmaHeaderSize));
    stream.Write(bytes.data(), static_cast<uint32_t>(first));
    for (size_t at = first; at < bytes.size(); at += step)
        stream.Write(bytes.data() + at, static_cast<uint32_t>(std::min(step, bytes.size() - at)));
}

std::unique_ptr<UncompressedFileStream> RawStream(const Bytes& body, uint32_t expectedSize)
{
    auto stream = std::make_unique<UncompressedFileStream>();
    stream->SetExpectedSize(expectedSize);
    stream->Write(body.data(), static_cast<uint32_t>(body.size()));
    return stream;
}

// A directory entry written by hand: name, offset, size.
Bytes Directory(std::initializer_list<std::tuple<std::string, uint32_t, uint32_t>> entries, size_t bodySize)
{
    Bytes body;
    streamwriter::AppendBigEndianU32(body, static_cast<uint32_t>(entries.size()));
    for (const auto& [name, offset, size] : entries)
    {
        streamwriter::AppendCString(body, name);
        streamwriter::AppendBigEndianU32(body, offset);
        streamwriter::AppendBigEndianU32(body, size);
    }
    body.resize(bodySize, 0xAB);
    return body;
}
}

TEST(WebStreamMemory, CompressedBodyInPiecesGivesTheInnerFiles)
{
    const std::vector<InnerFile> files = MakeFiles({5000, 0, 250000, 17});
    const Bytes body = streamwriter::BuildBody(files);
    const Bytes compressed = streamwriter::LzmaCompress(body, {});
    for (size_t piece : {size_t(1), size_t(1000), size_t(0)})
    {
        SCOPED_TRACE(piece);
        CompressedFileStreamMemory stream;
        stream.SetExpectedCRC(CrcOfFiles(files));
        WriteInPieces(stream, compressed, piece);
        ASSERT_EQ("", stream.GetErrorText());
        EXPECT_EQ(body.size(), stream.GetExpectedSize());
        EXPECT_EQ(body.size(), stream.GetProcessedSize());
        stream.Finish();
        ASSERT_EQ("", stream.GetErrorText());
        const std::vector<FileStreamEntry> entries = stream.GetFiles();
        ASSERT_EQ(files.size(), entries.size());
        for (size_t i = 0; i < files.size(); ++i)
        {
            EXPECT_EQ(files[i].name, entries[i].name);
            EXPECT_EQ(files[i].bytes, ReadEntry(entries[i]));
        }
        // The visit without a copy walks the same list in the same order.
        size_t visited = 0;
        stream.ForEachFile(
            [&](const FileStreamEntry& entry)
            {
                ASSERT_LT(visited, files.size());
                EXPECT_EQ(files[visited].name, entry.name);
                EXPECT_EQ(files[visited].bytes, ReadEntry(entry));
                ++visited;
            });
        EXPECT_EQ(files.size(), visited);
    }
}

TEST(WebStreamMemory, UnknownSizeBodyTakesTheLevelSize)
{
    const std::vector<InnerFile> files = MakeFiles({3000, 4000});
    const Bytes body = streamwriter::BuildBody(files);
    streamwriter::LzmaOptions options;
    options.sizeForm = streamwriter::LzmaSizeForm::UnknownWithEndMarker;
    const Bytes compressed = streamwriter::LzmaCompress(body, options);

    CompressedFileStreamMemory withoutLevels;
    withoutLevels.Write(compressed.data(), static_cast<uint32_t>(compressed.size()));
    EXPECT_EQ("Invalid Ovrin Web File (LZMA body of unknown size).", withoutLevels.GetErrorText());

    CompressedFileStreamMemory stream;
    stream.SetLevelBodySize(static_cast<uint32_t>(body.size()));
    WriteInPieces(stream, compressed, 1000);
    EXPECT_EQ(body.size(), stream.GetProcessedSize());
    stream.Finish();
    EXPECT_EQ("", stream.GetErrorText());
    EXPECT_EQ(2u, stream.GetFiles().size());
}

TEST(WebStreamMemory, BlockTableSizes)
{
    const struct
    {
        uint32_t size;
        size_t blocks;
    } cases[] = {{1, 1}, {102399, 1}, {102400, 2}, {204800, 3}, {204801, 3}};
    for (const auto& c : cases)
    {
        Bytes body = Directory({{"only", 13, c.size - 13}}, c.size);
        if (c.size < 13)
            body = Directory({}, c.size);
        auto stream = RawStream(body, c.size);
        stream->Finish();
        const auto entries = stream->GetFiles();
        if (c.size >= 13)
        {
            ASSERT_EQ(1u, entries.size()) << c.size;
            EXPECT_EQ(c.blocks, entries[0].blocks->BlockCount()) << c.size;
        }
    }
}

TEST(WebStreamMemory, TheLastBlockHoldsOnlyWhatTheExpectedSizeLeaves)
{
    static std::vector<size_t> requested;
    StreamBlockTable::SetBlockAllocatorForTests(
        [](size_t size) -> uint8_t*
        {
            requested.push_back(size);
            return static_cast<uint8_t*>(::operator new(size, std::align_val_t(16)));
        });
    const struct
    {
        uint32_t expectedSize;
        std::vector<size_t> blockSizes;
    } cases[] = {{1, {1}},
                 {300, {300}},
                 {102399, {102399}},
                 {102400, {102400}},
                 {102401, {102400, 1}},
                 {250000, {102400, 102400, 45200}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expectedSize);
        requested.clear();
        const Bytes body(c.expectedSize, 0x5C);
        StreamBlockTable blocks;
        blocks.Create(c.expectedSize);
        // Byte by byte at the ends of the blocks, then the rest: every byte lands where it belongs.
        ASSERT_TRUE(blocks.Store(0, body.data(), 1));
        ASSERT_TRUE(blocks.Store(1, body.data() + 1, c.expectedSize - 1));
        EXPECT_EQ(c.blockSizes, requested);
        Bytes read(c.expectedSize);
        blocks.Read(0, read.data(), c.expectedSize);
        EXPECT_EQ(body, read);
        // Nothing beyond the expected size fits, not even in the room the table has for it.
        EXPECT_FALSE(blocks.Store(c.expectedSize, body.data(), 1));
        EXPECT_FALSE(blocks.Store(c.expectedSize - 1, body.data(), 2));
        EXPECT_EQ(c.blockSizes, requested);
    }
    StreamBlockTable::SetBlockAllocatorForTests(nullptr);
}

TEST(WebStreamMemory, FilesAreListedOnceAllTheirBytesAreStored)
{
    // Files end at 40, 60 and 100 of a 100-byte body.
    const Bytes body = Directory({{"a", 30, 10}, {"b", 40, 20}, {"c", 60, 40}}, 100);
    const struct
    {
        uint32_t stored;
        size_t listed;
    } cases[] = {{20, 0}, {39, 0}, {40, 1}, {59, 1}, {60, 2}, {99, 2}, {100, 3}};
    for (const auto& c : cases)
    {
        UncompressedFileStream stream;
        stream.SetExpectedSize(100);
        stream.Write(body.data(), c.stored);
        EXPECT_EQ(c.stored >= 30, stream.RefreshDirectory(true)) << c.stored;
        EXPECT_EQ(c.listed, stream.GetFiles().size()) << c.stored;
        EXPECT_EQ("", stream.GetErrorText()) << "a transient read leaves no error";
    }
}

TEST(WebStreamMemory, ReadingTheDirectoryAgainOverTheSameBytes)
{
    // Files end at 40, 60 and 100 of a 100-byte body; the directory itself takes 31 bytes.
    const Bytes body = Directory({{"a", 30, 10}, {"b", 40, 20}, {"c", 60, 40}}, 100);
    const struct
    {
        uint32_t stored;
        bool read;
        size_t listed;
        bool finalError;
    } cases[] = {{20, false, 0, true}, {50, true, 1, false}, {100, true, 3, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        UncompressedFileStream stream;
        stream.SetExpectedSize(100);
        stream.Write(body.data(), c.stored);
        for (int pass = 0; pass < 2; ++pass)
        {
            EXPECT_EQ(c.read, stream.RefreshDirectory(true)) << pass;
            EXPECT_EQ(c.listed, stream.GetFiles().size()) << pass;
        }
        // The final read over the bytes a transient one read reports what that one found.
        EXPECT_EQ(c.read, stream.RefreshDirectory(false));
        EXPECT_EQ(c.listed, stream.GetFiles().size());
        EXPECT_EQ(c.finalError ? kDirectoryErrorText : "", stream.GetErrorText());
    }
    // Bytes arriving after a read are read again.
    UncompressedFileStream growing;
    growing.SetExpectedSize(100);
    uint32_t stored = 0;
    for (const auto& c : cases)
    {
        growing.Write(body.data() + stored, c.stored - stored);
        stored = c.stored;
        EXPECT_EQ(c.read, growing.RefreshDirectory(true)) << c.stored;
        EXPECT_EQ(c.listed, growing.GetFiles().size()) << c.stored;
    }
    growing.Finish();
    EXPECT_EQ("", growing.GetErrorText());
}

TEST(WebStreamMemory, DirectoryFailures)
{
    const size_t big = 102400 + 100;
    Bytes longName = Directory({{std::string(102400, 'n'), 0, 1}}, big);
    const struct
    {
        const char* what;
        Bytes body;
    } cases[] = {
        {"name without NUL in the bytes", Bytes{0, 0, 0, 1, 'a', 'b'}},
        {"count without its entries", Directory({}, 8)},
        {"count of four thousand million with one entry", Bytes{0xFF, 0xFF, 0xFF, 0xFF, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"entry past the body", Directory({{"a", 90, 11}}, 100)},
        {"entry wrapping around", Directory({{"a", 0xFFFFFFF0u, 0x20}}, 100)},
        {"name with a slash", Directory({{"../x", 20, 1}}, 100)},
        {"absolute name", Directory({{"/tmp/x", 20, 1}}, 100)},
        {"dot dot", Directory({{"..", 20, 1}}, 100)},
        {"empty name", Directory({{"", 20, 1}}, 100)},
        {"directory past the first block", longName},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes body = c.body;
        if (std::string(c.what) == "count without its entries")
            body[3] = 2; // two entries announced, the rest of the bytes are not entries
        auto stream = RawStream(body, static_cast<uint32_t>(body.size()));
        stream->Finish();
        EXPECT_EQ(kDirectoryErrorText, stream->GetErrorText());
    }
}

TEST(WebStreamMemory, EmptyDirectoryAndEntryEndingAtTheBodyEnd)
{
    auto empty = RawStream(Directory({}, 4), 4);
    empty->Finish();
    EXPECT_EQ("", empty->GetErrorText());
    EXPECT_TRUE(empty->GetFiles().empty());

    auto exact = RawStream(Directory({{"a", 90, 10}}, 100), 100);
    exact->Finish();
    EXPECT_EQ("", exact->GetErrorText());
    EXPECT_EQ(1u, exact->GetFiles().size());
}

TEST(WebStreamMemory, CrcCoversOnlyTheInnerFiles)
{
    const std::vector<InnerFile> files = MakeFiles({300, 200000});
    const Bytes body = streamwriter::BuildBody(files);
    const uint32_t crc = CrcOfFiles(files);
    const size_t fileByte = body.size() - 10, directoryByte = 4; // first letter of the first name
    const struct
    {
        const char* what;
        uint32_t expected;
        size_t changed; // SIZE_MAX: nothing
        bool mismatch;
    } cases[] = {
        {"no CRC", 0, fileByte, false},
        {"intact", crc, SIZE_MAX, false},
        {"inner file byte", crc, fileByte, true},
        {"directory byte", crc, directoryByte, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes changed = body;
        if (c.changed != SIZE_MAX)
            changed[c.changed] ^= 1;
        auto stream = RawStream(changed, static_cast<uint32_t>(changed.size()));
        stream->SetExpectedCRC(c.expected);
        stream->Finish();
        if (!c.mismatch)
            EXPECT_EQ("", stream->GetErrorText());
        else
        {
            uint32_t actual = CRC32InitialValue();
            for (const FileStreamEntry& entry : stream->GetFiles())
            {
                const Bytes bytes = ReadEntry(entry);
                actual = CRC32Update(actual, bytes.data(), bytes.size());
            }
            char expected[200];
            std::snprintf(
                expected, sizeof expected,
                "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                crc, CRC32Finalize(actual));
            EXPECT_EQ(expected, stream->GetErrorText());
        }
    }
}

TEST(WebStreamMemory, RawBodyLongerThanExpectedIsNotStored)
{
    const Bytes body = Directory({{"a", 20, 80}}, 101);
    UncompressedFileStream stream;
    stream.SetExpectedSize(100);
    stream.Write(body.data(), 100);
    ovrintest::LogCapture log;
    stream.Write(body.data() + 100, 1);
    ASSERT_EQ(1u, log.EntryCount());
    EXPECT_EQ("Processing more than expected, 100 < 101", log.Entries()[0].message);
    EXPECT_EQ(kLogModeError, log.Entries()[0].mode);
    EXPECT_TRUE(stream.HasExceededExpectedSize());
    EXPECT_EQ(100u, stream.GetProcessedSize());
    stream.Write(body.data(), 1); // nothing after the overflow is stored either
    EXPECT_EQ(100u, stream.GetProcessedSize());
}

TEST(WebStreamMemory, BlocksAreAllocatedAsBytesArriveAndAFailedAllocationFails)
{
    static int allocations = 0;
    static int allowed = 0;
    StreamBlockTable::SetBlockAllocatorForTests(
        [](size_t size) -> uint8_t*
        {
            if (allocations >= allowed)
                return nullptr;
            ++allocations;
            return static_cast<uint8_t*>(::operator new(size, std::align_val_t(16)));
        });

    // A raw stream that promises 4 GiB allocates only the blocks its bytes reach.
    allocations = 0;
    allowed = 100;
    const Bytes body = Directory({{"a", 20, 80}}, 150000);
    {
        UncompressedFileStream stream;
        stream.SetExpectedSize(0xFFFFFFF0u);
        stream.Write(body.data(), static_cast<uint32_t>(body.size()));
        EXPECT_EQ(2, allocations);
        EXPECT_EQ("", stream.GetErrorText());
    }

    // Running out of memory fails the stream cleanly, with the console message.
    allocations = 0;
    allowed = 1;
    ovrintest::LogCapture log;
    UncompressedFileStream raw;
    raw.SetExpectedSize(static_cast<uint32_t>(body.size()));
    raw.Write(body.data(), static_cast<uint32_t>(body.size()));
    EXPECT_EQ("Could not allocate small decompress buffer block (size 102400)\n", log.ConsoleText());
    EXPECT_EQ(kOutOfMemoryErrorText, raw.GetErrorText());
    EXPECT_EQ(0u, raw.GetProcessedSize());

    allocations = 0;
    const Bytes compressed = streamwriter::LzmaCompress(body, {});
    CompressedFileStreamMemory decoded;
    decoded.Write(compressed.data(), static_cast<uint32_t>(compressed.size()));
    EXPECT_EQ(kOutOfMemoryErrorText, decoded.GetErrorText());
    EXPECT_LT(decoded.GetProcessedSize(), body.size());

    StreamBlockTable::SetBlockAllocatorForTests(nullptr);
}
