// Memory file streams: storing compressed and raw bodies, listing inner files as they complete,
// the directory and CRC checks, and the limits on sizes and allocation.

#include "Platform/System/SanitizerBuild.h"
#include "Runtime/AssetFiles/WebStream/Checksums.h"
#include "Runtime/AssetFiles/WebStream/MemoryFileStreams.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "WebStreamTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <tuple>
#include <vector>

using namespace webstreamtest;
using streamwriter::InnerFile;

namespace
{
// The first write holds at least the LZMA header, as the download's first block always does.
void WriteInPieces(FileStream& stream, const Bytes& bytes, size_t piece)
{
    // A piece of 0 means the whole body in one write.
    const size_t step = piece == 0 ? bytes.size() : piece;
    // With a piece of 1 the first write is still kLzmaHeaderSize bytes and the single bytes start
    // after it. This write is not clamped to the body, so bytes must be at least as long as both
    // the header and the piece.
    const size_t first = std::max(step, size_t(kLzmaHeaderSize));
    stream.Write(bytes.data(), static_cast<uint32_t>(first));
    for (size_t at = first; at < bytes.size(); at += step)
        stream.Write(bytes.data() + at, static_cast<uint32_t>(std::min(step, bytes.size() - at)));
}

// Writes the whole body at once but does not finish the stream, so each test can still set a CRC
// or inspect the stream before it calls Finish.
std::unique_ptr<UncompressedFileStream> RawStream(const Bytes& body, uint32_t expectedSize)
{
    auto stream = std::make_unique<UncompressedFileStream>();
    stream->SetExpectedSize(expectedSize);
    stream->Write(body.data(), static_cast<uint32_t>(body.size()));
    return stream;
}

// A directory entry written by hand: name, offset, size.
using DirectoryEntry = std::tuple<std::string, uint32_t, uint32_t>;
// The layout is a big-endian entry count, then for each entry a NUL-terminated name, an offset and
// a size. Offsets count from the start of the body, directory included, and are written unchecked,
// so tests can describe files that overlap or lie outside the body.
Bytes Directory(const std::vector<DirectoryEntry>& entries, size_t bodySize)
{
    Bytes body;
    streamwriter::AppendBigEndianU32(body, static_cast<uint32_t>(entries.size()));
    for (const auto& [name, offset, size] : entries)
    {
        streamwriter::AppendCString(body, name);
        streamwriter::AppendBigEndianU32(body, offset);
        streamwriter::AppendBigEndianU32(body, size);
    }
    // Pads with 0xAB up to the body size, or cuts the directory short when bodySize is smaller
    // than what was written.
    body.resize(bodySize, 0xAB);
    return body;
}

std::string CrcMismatchText(uint32_t provided, uint32_t calculated)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                  provided, calculated);
    return text;
}
}

TEST(WebStreamMemory, CompressedBodyInPiecesGivesTheInnerFiles)
{
    // Includes an empty file and one of 250000 bytes, which cannot fit in two blocks of 102400.
    const std::vector<InnerFile> files = MakeFiles({5000, 0, 250000, 17});
    const Bytes body = streamwriter::BuildBody(files);
    const Bytes compressed = streamwriter::LzmaCompress(body, {});
    for (size_t piece : {size_t(1), size_t(1000), size_t(0)})
    {
        SCOPED_TRACE(piece);
        CompressedFileStreamMemory stream;
        // Set before Finish, which compares it with the CRC of the inner files.
        stream.SetExpectedCRC(CrcOfFiles(files));
        WriteInPieces(stream, compressed, piece);
        ASSERT_EQ("", stream.GetErrorText());
        // The test never sets a size, so the stream must have taken it from the LZMA header. All
        // bytes are decoded by the writes themselves, before Finish.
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
                // A failed ASSERT leaves only this lambda, not the test. It guards the indexing
                // below, and the count after the loop catches a visit that was too short.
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
    // The failure comes from the write itself, without waiting for Finish.
    withoutLevels.Write(compressed.data(), static_cast<uint32_t>(compressed.size()));
    EXPECT_EQ("Invalid Ovrin Web File (LZMA body of unknown size).", withoutLevels.GetErrorText());

    CompressedFileStreamMemory stream;
    // Must come before the first write, because the LZMA header is read there and gives no size.
    stream.SetLevelBodySize(static_cast<uint32_t>(body.size()));
    WriteInPieces(stream, compressed, 1000);
    EXPECT_EQ(body.size(), stream.GetProcessedSize());
    stream.Finish();
    EXPECT_EQ("", stream.GetErrorText());
    EXPECT_EQ(2u, stream.GetFiles().size());
}

TEST(WebStreamMemory, BlockTableSizes)
{
    // The count is size / 102400 + 1, so an exact multiple has one block more than its bytes need:
    // 102400 gives 2 and 204800 gives 3.
    const struct
    {
        uint32_t size;
        size_t blocks;
    } cases[] = {{1, 1}, {102399, 1}, {102400, 2}, {204800, 3}, {204801, 3}};
    for (const auto& c : cases)
    {
        // The single file runs from 13 to the end of the body. The directory itself takes 4 + 5 +
        // 8 = 17 bytes, so the two overlap, which is allowed.
        Bytes body = Directory({{"only", 13, c.size - 13}}, c.size);
        // For size 1 the subtraction above wraps around, so the body becomes the first byte of an
        // empty directory's count instead.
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
    // Static, because a lambda that captures nothing can still reach it and so can be passed as a
    // plain function.
    static std::vector<size_t> requested;
    StreamBlockTable::SetBlockAllocatorForTests(
        [](size_t size) -> uint8_t*
        {
            requested.push_back(size);
            return static_cast<uint8_t*>(::operator new(size, std::align_val_t(16)));
        });
    // The last block is cut to the remainder: 250000 - 2 * 102400 = 45200. For exactly 102400 only
    // one block is requested, although the table has two places.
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
        // For an expected size of 1 this stores zero bytes at the very end, which must succeed.
        ASSERT_TRUE(blocks.Store(1, body.data() + 1, c.expectedSize - 1));
        EXPECT_EQ(c.blockSizes, requested);
        Bytes read(c.expectedSize);
        blocks.Read(0, read.data(), c.expectedSize);
        EXPECT_EQ(body, read);
        // Nothing beyond the expected size fits, not even in the room the table has for it.
        EXPECT_FALSE(blocks.Store(c.expectedSize, body.data(), 1));
        // Starts on the last valid byte but reaches one past it, so the whole store is refused.
        EXPECT_FALSE(blocks.Store(c.expectedSize - 1, body.data(), 2));
        // The refused stores must not have requested a block.
        EXPECT_EQ(c.blockSizes, requested);
    }
    // The allocator is shared by all tables, so it is put back before other tests run.
    StreamBlockTable::SetBlockAllocatorForTests(nullptr);
}

TEST(WebStreamMemory, AFullBlockIsKeptForTheNextTableAndUnaddressableMeanwhile)
{
    // One full block and a last block of 10 bytes, so both kinds are present in each table.
    const Bytes body(kFileStreamBlockSize + 10, 0x3C);
    const auto size = static_cast<uint32_t>(body.size());
    const uint8_t* kept = nullptr;
    {
        StreamBlockTable first;
        first.Create(size);
        ASSERT_TRUE(first.Store(0, body.data(), size));
        // Only the address is used once the table is gone. Nothing is read through it.
        kept = first.Blocks()[0];
    }
#if defined(OVRIN_ADDRESS_SANITIZER)
    // The sanitizer returns the address of the first poisoned byte, or null if there is none, so
    // equality means the block is poisoned from its first byte.
    EXPECT_EQ(kept, __asan_region_is_poisoned(const_cast<uint8_t*>(kept), kFileStreamBlockSize));
#endif
    // One block is kept: a table alive beside the one that took it, and every last block shorter
    // than a full one, get blocks of their own.
    StreamBlockTable second, third;
    second.Create(size);
    third.Create(size);
    // The order matters: the second table stores first and therefore takes the kept block, and the
    // third finds none left.
    ASSERT_TRUE(second.Store(0, body.data(), size));
    ASSERT_TRUE(third.Store(0, body.data(), size));
    EXPECT_EQ(kept, second.Blocks()[0]);
    EXPECT_NE(kept, third.Blocks()[0]);
    for (const StreamBlockTable* table : {&second, &third})
    {
        // Reading everything back shows that the reused block is addressable again and holds the
        // new bytes.
        Bytes read(size);
        table->Read(0, read.data(), size);
        EXPECT_EQ(body, read);
    }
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
        // A new stream for each case, so every read is the first one over its bytes.
        UncompressedFileStream stream;
        stream.SetExpectedSize(100);
        stream.Write(body.data(), c.stored);
        // The directory takes 4 + 3 * 10 = 34 bytes, so it is incomplete with 20 bytes stored and
        // complete from 39 on.
        EXPECT_EQ(c.stored >= 30, stream.RefreshDirectory(true)) << c.stored;
        // A file counts from the moment the stored bytes reach its end: with 59 stored only "a" is
        // listed, with 60 also "b".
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
        // The second pass must neither list files twice nor turn the earlier answer around.
        for (int pass = 0; pass < 2; ++pass)
        {
            EXPECT_EQ(c.read, stream.RefreshDirectory(true)) << pass;
            EXPECT_EQ(c.listed, stream.GetFiles().size()) << pass;
        }
        // The final read over the bytes a transient one read reports what that one found.
        EXPECT_EQ(c.read, stream.RefreshDirectory(false));
        EXPECT_EQ(c.listed, stream.GetFiles().size());
        // Only a directory that cannot be read is an error. With 50 bytes stored the directory is
        // complete, so "b" and "c" are just not listed and no error is set.
        EXPECT_EQ(c.finalError ? kDirectoryErrorText : "", stream.GetErrorText());
    }
    // Bytes arriving after a read are read again.
    UncompressedFileStream growing;
    growing.SetExpectedSize(100);
    uint32_t stored = 0;
    for (const auto& c : cases)
    {
        // Writes only what is new since the last case: 20, then 30, then 50 bytes. The failed read
        // at 20 must not stop the later ones.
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
    // The count and the name take 4 + 102400 bytes, so the NUL falls in the second block. The body
    // is long enough to hold the whole entry, which leaves the block boundary as the reason for
    // the failure.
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
        // Index 3 is the low byte of the big-endian count. The four bytes after it are 0xAB filler
        // without a NUL, so the first name never ends.
        if (std::string(c.what) == "count without its entries")
            body[3] = 2; // two entries announced, the rest of the bytes are not entries
        auto stream = RawStream(body, static_cast<uint32_t>(body.size()));
        stream->Finish();
        EXPECT_EQ(kDirectoryErrorText, stream->GetErrorText());
    }
}

TEST(WebStreamMemory, AnEntryThatReachesPastTheBodyIsLeftOutAndTheOthersListed)
{
    const struct
    {
        const char* what;
        // The sum 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits and would look like an end inside the body.
        // The last entry is empty, yet it is left out because of where it starts.
        DirectoryEntry entry;
    } cases[] = {
        {"a byte past the body", {"past", 90, 11}},
        {"wrapping around", {"past", 0xFFFFFFF0u, 0x20}},
        {"starting past the body", {"past", 200, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The bad entry stands between two good ones, so the reader has to step over it and go on.
        auto stream = RawStream(Directory({{"first", 50, 10}, c.entry, {"last", 90, 10}}, 100), 100);
        stream->Finish();
        EXPECT_EQ("", stream->GetErrorText());
        const std::vector<FileStreamEntry> files = stream->GetFiles();
        ASSERT_EQ(2u, files.size());
        EXPECT_EQ("first", files[0].name);
        EXPECT_EQ("last", files[1].name);
        EXPECT_EQ(100u, files[1].end);
    }
}

TEST(WebStreamMemory, EmptyDirectoryAndEntryEndingAtTheBodyEnd)
{
    // Four bytes hold just a count of zero, the shortest complete directory.
    auto empty = RawStream(Directory({}, 4), 4);
    empty->Finish();
    EXPECT_EQ("", empty->GetErrorText());
    EXPECT_TRUE(empty->GetFiles().empty());

    // 90 + 10 equals the body size, the largest end that is accepted.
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
    // The tenth byte from the end lies in the contents of the last file, while byte 4 is the first
    // one after the entry count.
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
        // An expected CRC of 0 turns the check off, which is why the first case accepts a changed
        // file byte.
        stream->SetExpectedCRC(c.expected);
        stream->Finish();
        if (!c.mismatch)
            EXPECT_EQ("", stream->GetErrorText());
        else
        {
            // Recomputed from the entries the stream lists, in their order, with one running value
            // that is finalized once at the end.
            uint32_t actual = CRC32InitialValue();
            for (const FileStreamEntry& entry : stream->GetFiles())
            {
                const Bytes bytes = ReadEntry(entry);
                actual = CRC32Update(actual, bytes.data(), bytes.size());
            }
            EXPECT_EQ(CrcMismatchText(crc, CRC32Finalize(actual)), stream->GetErrorText());
        }
    }
}

namespace
{
// The CRC of the listed ranges one after another, read straight from the body.
uint32_t CrcOfRanges(const Bytes& body, const std::vector<DirectoryEntry>& entries)
{
    // Bytes that lie in several ranges are counted once for each range, since the CRC runs over
    // the ranges as if they were joined together.
    uint32_t crc = CRC32InitialValue();
    for (const auto& [name, offset, size] : entries)
        crc = CRC32Update(crc, body.data() + offset, size);
    return CRC32Finalize(crc);
}

// A raw stream over a directory of entries and varied bytes after it, finished against the
// expected CRC.
std::string FinishAgainstCrc(const std::vector<DirectoryEntry>& entries, const Bytes& body, uint32_t expected)
{
    auto stream = RawStream(body, static_cast<uint32_t>(body.size()));
    stream->SetExpectedCRC(expected);
    stream->Finish();
    // Checks that no entry was left out, because a dropped one would change the CRC for another
    // reason.
    EXPECT_EQ(entries.size(), stream->GetFiles().size());
    return stream->GetErrorText();
}

size_t DirectorySize(const std::vector<DirectoryEntry>& entries)
{
    // Must match what Directory writes: 4 bytes for the count, then name, NUL, offset and size for
    // each entry. The varied bytes are copied from this position on.
    size_t size = 4;
    for (const auto& entry : entries)
        size += std::get<0>(entry).size() + 1 + 4 + 4;
    return size;
}

// The directory, then bytes that differ from place to place, so that a range read from the wrong
// place gives another CRC.
Bytes DirectoryOverVariedBytes(const std::vector<DirectoryEntry>& entries, size_t bodySize)
{
    Bytes body = Directory(entries, bodySize);
    const Bytes varied = MakeBytes(bodySize, 11);
    const size_t directorySize = DirectorySize(entries);
    // Leaves the directory as it is and replaces only the filler. The body must be at least as
    // long as the directory.
    std::copy(varied.begin() + directorySize, varied.end(), body.begin() + directorySize);
    return body;
}
}

TEST(WebStreamMemory, CrcOfTheListedRangesInDirectoryOrderWhateverTheirLayout)
{
    constexpr uint32_t B = kFileStreamBlockSize;
    // Makes 312200 bytes: three full blocks and a short fourth, so a range can start, end or pass
    // over a boundary.
    constexpr uint32_t kBodySize = 3 * B + 5000;
    const struct
    {
        const char* what;
        // As an example of the boundary cases, a range at B - 1 of size 2 takes the last byte of
        // one block and the first of the next.
        std::vector<DirectoryEntry> entries;
    } cases[] = {
        {"no files", {}},
        {"in order", {{"a", 1000, 500}, {"b", 1500, 200000}, {"c", 201500, 100}}},
        {"in order with gaps", {{"a", 1000, 10}, {"b", 5000, B}, {"c", 250000, 1}}},
        {"out of order", {{"a", 250000, 3000}, {"b", 1000, 500}, {"c", 100000, 5000}}},
        {"overlapping", {{"a", 1000, 2 * B}, {"b", 50000, B}, {"c", 2 * B, B}}},
        {"nested", {{"a", 1000, 300000}, {"b", B - 10, 20}, {"c", 2 * B, B}, {"d", 2 * B, 1}}},
        {"repeated", {{"a", 1000, 300000}, {"b", 1000, 300000}, {"c", 1000, 300000}, {"d", 1000, 300000}}},
        {"empty ranges", {{"a", 1000, 0}, {"b", 1000, 10}, {"c", 500, 0}, {"d", kBodySize, 0}, {"e", 600, 400}}},
        {"only empty ranges", {{"a", 7000, 0}, {"b", 3000, 0}}},
        {"across block boundaries", {{"a", B - 1, 2}, {"b", 2 * B - 1, B + 2}, {"c", B, B}, {"d", 3 * B, 1}}},
        {"over the directory and to the body end", {{"a", 0, kBodySize}, {"b", 0, 4}, {"c", kBodySize - 1, 1}}},
        {"one byte each, backwards", {{"a", 3 * B, 1}, {"b", 2 * B, 1}, {"c", B, 1}, {"d", 100, 1}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Bytes body = DirectoryOverVariedBytes(c.entries, kBodySize);
        const uint32_t reference = CrcOfRanges(body, c.entries);
        // A reference of 0 would switch the check off and prove nothing, so the matching run is
        // skipped then.
        if (reference != 0)
        {
            EXPECT_EQ("", FinishAgainstCrc(c.entries, body, reference));
        }
        // Flipping two bits makes a value that always differs from the reference. If the reference
        // is 0, the result is not 0 and the check still runs.
        const uint32_t wrong = reference ^ 0x80000001u;
        EXPECT_EQ(CrcMismatchText(wrong, reference), FinishAgainstCrc(c.entries, body, wrong));
        // A changed last byte of any range after the directory is caught.
        const size_t directorySize = DirectorySize(c.entries);
        for (const auto& [name, offset, size] : c.entries)
        {
            // Skips ranges without a last byte and those ending inside the directory, where a
            // changed byte would alter the entries themselves.
            if (reference == 0 || size == 0 || offset + size <= directorySize)
                continue;
            Bytes changed = body;
            changed[offset + size - 1] ^= 0x40;
            // The changed byte may belong to several ranges, so the expected value is computed
            // again over all of them.
            EXPECT_EQ(CrcMismatchText(reference, CrcOfRanges(changed, c.entries)),
                      FinishAgainstCrc(c.entries, changed, reference))
                << name;
        }
    }
}

TEST(WebStreamMemory, CrcOfAHostileDirectoryListingTheWholeBodyThousandsOfTimes)
{
    // Ten thousand entries fill the first block; each covers the whole 6 MB body. Reading every
    // entry in turn would read 60 GB.
    constexpr uint32_t kBodySize = 6 * 1024 * 1024;
    // Each entry takes 10 bytes, so the directory is 100004 bytes long and still fits in the first
    // block of 102400.
    constexpr size_t kEntries = 10000;
    const std::vector<DirectoryEntry> entries(kEntries, DirectoryEntry{"a", 0, kBodySize});
    const Bytes body = DirectoryOverVariedBytes(entries, kBodySize);
    // Every entry is the same range: its CRC once, chained as often as it is listed.
    const uint32_t bodyCrc = static_cast<uint32_t>(crc32(0, body.data(), kBodySize));
    // crc32_combine gives the CRC of two joined pieces from their CRCs and the length of the
    // second, without reading any bytes. The reference therefore costs one pass over the body and
    // ten thousand cheap steps.
    uLong reference = crc32(0, nullptr, 0);
    for (size_t i = 0; i < kEntries; ++i)
        reference = crc32_combine(reference, bodyCrc, kBodySize);
    EXPECT_EQ("", FinishAgainstCrc(entries, body, static_cast<uint32_t>(reference)));
    const uint32_t wrong = static_cast<uint32_t>(reference) ^ 1u;
    EXPECT_EQ(CrcMismatchText(wrong, static_cast<uint32_t>(reference)), FinishAgainstCrc(entries, body, wrong));
}

namespace
{
// Files listed from two block tables, and files that keep no blocks (table 2).
class TwoTableStream : public FileStream
{
public:
    TwoTableStream(const Bytes& first, const Bytes& second)
    {
        Fill(m_Tables[0], first);
        Fill(m_Tables[1], second);
    }
    void List(size_t table, uint32_t offset, uint32_t size)
    {
        // ListFile takes an end position, not a size. Any table number from 2 on lists the file
        // without blocks.
        ListFile("f", offset, offset + size, table < 2 ? &m_Tables[table] : nullptr);
    }
    // The overrides do nothing because the test fills the list itself and calls CheckCRC directly.
    void AddFile(std::string, uint32_t, uint32_t) override {}
    void Finish() override {}
    void Abort() override {}
    void Write(const uint8_t*, uint32_t) override {}
    FileStreamKind GetKind() const override { return kUncompressedMemory; }
    uint32_t GetExpectedSize() const override { return 0; }
    uint32_t GetProcessedSize() const override { return 0; }

private:
    // A separate void function, since ASSERT macros return from the function they stand in and
    // cannot be used in a constructor.
    static void Fill(StreamBlockTable& table, const Bytes& bytes)
    {
        table.Create(static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(table.Store(0, bytes.data(), static_cast<uint32_t>(bytes.size())));
    }
    // The listed files point into these tables, so they live as long as the stream.
    StreamBlockTable m_Tables[2];
};
}

TEST(WebStreamMemory, CrcOfFilesListedFromSeveralBlockTables)
{
    constexpr uint32_t B = kFileStreamBlockSize;
    // The furthest ranges below end at 205800 in the first table and 107400 in the second, both
    // inside their bytes.
    const Bytes tables[2] = {MakeBytes(250000, 21), MakeBytes(120000, 22)};
    const struct
    {
        const char* what;
        std::vector<std::tuple<size_t, uint32_t, uint32_t>> files; // table, offset, size
    } cases[] = {
        {"each table in order", {{0, 0, 1000}, {0, 1000, 2 * B}, {1, 0, 1000}, {1, 5000, B}}},
        {"the same positions in both", {{0, 300, 700}, {1, 300, 700}, {0, 300, 700}}},
        {"interleaved and overlapping",
         {{1, 5000, B}, {0, 100, 2 * B}, {2, 0, 10}, {1, 0, 6000}, {0, 100, 2 * B}, {0, B, 0}}},
        {"only files without blocks", {{2, 0, 5}, {2, 0, 5}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One running CRC across both tables in listing order. Files without blocks add nothing to
        // it.
        uint32_t reference = CRC32InitialValue();
        for (const auto& [table, offset, size] : c.files)
            if (table < 2)
                reference = CRC32Update(reference, tables[table].data() + offset, size);
        reference = CRC32Finalize(reference);
        for (const uint32_t expected : {reference, reference ^ 0x10000u})
        {
            // A new stream for each expected value, so an error from one run cannot show up in the
            // next.
            TwoTableStream stream(tables[0], tables[1]);
            for (const auto& [table, offset, size] : c.files)
                stream.List(table, offset, size);
            stream.SetExpectedCRC(expected);
            stream.CheckCRC();
            // An expected value of 0 reports nothing, whatever was calculated.
            EXPECT_EQ(expected == reference || expected == 0 ? "" : CrcMismatchText(expected, reference),
                      stream.GetErrorText());
        }
    }
}

TEST(WebStreamMemory, RawBodyLongerThanExpectedIsNotStored)
{
    // The file ends at 100, so the extra byte belongs to no file and only exceeds the expected
    // size.
    const Bytes body = Directory({{"a", 20, 80}}, 101);
    UncompressedFileStream stream;
    stream.SetExpectedSize(100);
    stream.Write(body.data(), 100);
    // Starts after the accepted write, so that the one entry counted below comes from the extra
    // byte.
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
            // Only successful requests are counted, so exactly the allowed number of blocks is
            // handed out before null is returned.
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
        // 150000 bytes reach into the second block and no further, whatever size was promised.
        EXPECT_EQ(2, allocations);
        EXPECT_EQ("", stream.GetErrorText());
    }

    // Running out of memory fails the stream cleanly, with the console message.
    allocations = 0;
    // The first block can be had, the second cannot.
    allowed = 1;
    ovrintest::LogCapture log;
    UncompressedFileStream raw;
    raw.SetExpectedSize(static_cast<uint32_t>(body.size()));
    raw.Write(body.data(), static_cast<uint32_t>(body.size()));
    // The message names the full block size, although only 150000 - 102400 = 47600 bytes remain
    // for the second block.
    EXPECT_EQ("Could not allocate small decompress buffer block (size 102400)\n", log.ConsoleText());
    EXPECT_EQ(kOutOfMemoryErrorText, raw.GetErrorText());
    // A write that fails part way counts none of its bytes, not even those that fit in the first
    // block.
    EXPECT_EQ(0u, raw.GetProcessedSize());

    // Gives the decoder the same budget of one block, since the allowed count is still 1.
    allocations = 0;
    const Bytes compressed = streamwriter::LzmaCompress(body, {});
    CompressedFileStreamMemory decoded;
    decoded.Write(compressed.data(), static_cast<uint32_t>(compressed.size()));
    EXPECT_EQ(kOutOfMemoryErrorText, decoded.GetErrorText());
    // Only an upper bound, because the decoder may have stored some of the output before it needed
    // the second block.
    EXPECT_LT(decoded.GetProcessedSize(), body.size());

    StreamBlockTable::SetBlockAllocatorForTests(nullptr);
}
