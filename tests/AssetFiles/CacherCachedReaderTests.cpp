#include "Runtime/ObjectModel/Serialize/CachedReader.h"
#include "Runtime/ObjectModel/Serialize/CachedWriter.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/Support/LogCapture.h"
#include "tests/ObjectModel/SerializeTestSupport.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace serializetest;

namespace
{
const char* kCorrupted = "The file '%s' is corrupted! Remove it and launch ovrin again!\n[Position out of bounds! %zu %s %zu]";

std::string OutOfBounds(const std::string& path, size_t position, const char* relation, size_t bound)
{
    return FormatLogMessage(kCorrupted, path.c_str(), position, relation, bound);
}

uint32_t ReadUInt32(CachedReader& reader)
{
    uint32_t value = 0xFFFFFFFF;
    reader.ReadValue(value);
    return value;
}

uint32_t PatternWord(size_t position)
{
    const std::vector<uint8_t> bytes = PatternBytes(position + 4);
    uint32_t value;
    std::memcpy(&value, bytes.data() + position, 4);
    return value;
}
}

TEST(CacherCachedReader, ReadEndingAtTheBlockEndStaysInTheBlock)
{
    RecordingCacher cacher(PatternBytes(64), 16);
    CachedReader reader;
    reader.InitRead(cacher, 0, 64);
    reader.Skip(12);
    EXPECT_EQ(ReadUInt32(reader), PatternWord(12));
    EXPECT_EQ(cacher.acquired, std::vector<size_t>{0});
    EXPECT_EQ(reader.GetPosition(), 16u);

    // One byte more crosses into the next block.
    reader.SetPosition(13);
    EXPECT_EQ(ReadUInt32(reader), PatternWord(13));
    EXPECT_EQ(cacher.acquired, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(reader.End(), 17u);
    EXPECT_EQ(cacher.locks, 0);
}

TEST(CacherCachedReader, ValuesOfEveryWidthReadTheStreamAtEveryOffset)
{
    // A value before a block's last bytes passes the value limit, one in them is measured by its
    // length, one across blocks takes the checked path: all give the stream's bytes, in blocks of
    // 16 and up to a range end inside the last block.
    const std::vector<uint8_t> bytes = PatternBytes(45);
    for (size_t start = 0; start < 16; ++start)
    {
        RecordingCacher cacher(bytes, 16);
        CachedReader reader;
        reader.InitRead(cacher, start, bytes.size() - start);
        size_t position = start;
        auto expectNext = [&](auto value) {
            decltype(value) expected;
            reader.ReadValue(value);
            std::memcpy(&expected, bytes.data() + position, sizeof(expected));
            EXPECT_EQ(value, expected) << "start " << start << ", position " << position;
            position += sizeof(expected);
        };
        // Widths 1, 2, 4 and 8 in turn, as long as a whole turn fits.
        while (position + 15 <= bytes.size())
        {
            expectNext(uint8_t{});
            expectNext(uint16_t{});
            expectNext(uint32_t{});
            expectNext(uint64_t{});
        }
        EXPECT_FALSE(reader.IsCorrupt()) << "start " << start;
        EXPECT_EQ(reader.End(), position);
    }
}

TEST(CacherCachedReader, BulkReadsBypassTheCacheForWholeBlocks)
{
    const size_t blockSize = 16;
    const std::vector<uint8_t> bytes = PatternBytes(128);
    RecordingCacher cacher(bytes, blockSize);
    CachedReader reader;
    reader.InitRead(cacher, 0, bytes.size());
    reader.SetPosition(2 * blockSize - 6);
    std::vector<uint8_t> out(3 * blockSize + 10);
    reader.ReadBlock(out.data(), out.size());
    EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + 2 * blockSize - 6, out.size()));
    // 6 bytes through block 1, three whole blocks directly, 4 bytes through block 5.
    EXPECT_EQ(cacher.directReads, (std::vector<RecordingCacher::Range>{{2 * blockSize, 3 * blockSize}}));
    EXPECT_EQ(cacher.acquired.back(), 5u);
    EXPECT_EQ(reader.End(), 2 * blockSize - 6 + out.size());
}

TEST(CacherCachedReader, ReadPastARangeInsideTheFirstBlockIsCorrupt)
{
    ovrintest::LogCapture log;
    const std::vector<uint8_t> bytes = PatternBytes(256);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    CachedReader reader;
    reader.InitRead(cacher, 8, 16);
    reader.Skip(16);
    EXPECT_EQ(ReadUInt32(reader), 0u);
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, OutOfBounds("MemoryStream", 28, ">", 24));
    EXPECT_EQ(log.Entries()[0].mode, 0x11);
    EXPECT_EQ(reader.GetPosition(), 24u);

    // Once corrupt: zeros, no further message, no movement.
    EXPECT_EQ(ReadUInt32(reader), 0u);
    EXPECT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(reader.End(), 24u);
    EXPECT_TRUE(reader.IsCorrupt());
}

TEST(CacherCachedReader, EveryBlockIsClampedToTheRange)
{
    // The object's range ends inside its third block; its neighbour follows directly.
    ovrintest::LogCapture log;
    const std::vector<uint8_t> bytes = PatternBytes(1024);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    CachedReader reader;
    reader.InitRead(cacher, 100, 500);
    reader.SetPosition(600);
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_EQ(ReadUInt32(reader), 0u) << "the neighbour's bytes must not be served";
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, OutOfBounds("MemoryStream", 604, ">", 600));
    EXPECT_EQ(reader.End(), 600u);
}

TEST(CacherCachedReader, ExactReadOfTheRangeEndsCleanly)
{
    ovrintest::LogCapture log;
    const std::vector<uint8_t> bytes = PatternBytes(1024);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    CachedReader reader;
    reader.InitRead(cacher, 100, 500);
    std::vector<uint8_t> out(500);
    reader.ReadBlock(out.data(), out.size());
    EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + 100, 500));
    EXPECT_EQ(reader.End(), 600u);
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_EQ(cacher.GetLockCount(), 0);
}

TEST(CacherCachedReader, RunsAcrossTheMemoryBlocksAreCopiedWholeUpToTheRangeEnd)
{
    // The memory cacher's stream is one run: a read across its 256-byte blocks is one copy, after
    // which the reader holds the block of the run's end; a run past the range is refused as ever.
    ovrintest::LogCapture log;
    const std::vector<uint8_t> bytes = PatternBytes(1024);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    CachedReader reader;
    reader.InitRead(cacher, 100, 800);
    std::vector<uint8_t> out(450);
    reader.ReadBlock(out.data(), out.size());
    EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + 100, out.size()));
    EXPECT_EQ(reader.GetPosition(), 550u);
    EXPECT_EQ(cacher.GetLockCount(), 1);
    // A value across the boundary of the next two blocks.
    reader.SetPosition(766);
    EXPECT_EQ(ReadUInt32(reader), PatternWord(766));
    EXPECT_EQ(cacher.GetLockCount(), 1);
    std::vector<uint8_t> past(200, 0xEE);
    reader.ReadBlock(past.data(), past.size());
    EXPECT_EQ(past, std::vector<uint8_t>(200, 0)) << "the bytes past the range end are not served";
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, OutOfBounds("MemoryStream", 970, ">", 900));
    EXPECT_EQ(reader.End(), 770u);
    EXPECT_EQ(cacher.GetLockCount(), 0);
}

TEST(CacherCachedReader, OneBadReadLogsEveryViolatedBound)
{
    ovrintest::LogCapture log;
    const std::vector<uint8_t> bytes = PatternBytes(40);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    CachedReader reader;
    // A range that claims more than the stream holds.
    reader.InitRead(cacher, 0, 100);
    reader.SetPosition(38);
    std::vector<uint8_t> out(8, 0xAA);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(out, std::vector<uint8_t>(8, 0));
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, OutOfBounds("MemoryStream", 46, ">", 40));

    log.Clear();
    CachedReader second;
    second.InitRead(cacher, 20, 4);
    second.SetPosition(10);
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, OutOfBounds("MemoryStream", 10, "<", 20));
    EXPECT_EQ(second.End(), 20u);

    log.Clear();
    CachedReader third;
    third.InitRead(cacher, 30, 4);
    third.SetPosition(30);
    std::vector<uint8_t> wide(20);
    third.ReadBlock(wide.data(), wide.size());
    EXPECT_EQ(log.EntryCount(), 2u) << "past the stream and past the range";
}

TEST(CacherCachedReader, ReadersStartedInTheHeldBlockBorrowIt)
{
    RecordingCacher cacher(PatternBytes(64), 16);
    HeldCacheBlock held;
    CachedReader reader;
    reader.InitRead(cacher, 0, 8, &held);
    EXPECT_EQ(ReadUInt32(reader), PatternWord(0));
    EXPECT_EQ(reader.End(), 4u);
    // The next object starts in the same block and runs into the next, which it locks itself.
    reader.InitRead(cacher, 8, 12, &held);
    reader.Skip(8);
    EXPECT_EQ(ReadUInt32(reader), PatternWord(16));
    EXPECT_EQ(reader.End(), 20u);
    EXPECT_EQ(cacher.acquired, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(cacher.released, std::vector<size_t>{1});
    EXPECT_EQ(cacher.locks, 1) << "the held block";

    // One that starts in another block moves the hold there.
    reader.InitRead(cacher, 20, 8, &held);
    EXPECT_EQ(ReadUInt32(reader), PatternWord(20));
    reader.End();
    EXPECT_EQ(cacher.acquired, (std::vector<size_t>{0, 1, 1}));
    EXPECT_EQ(cacher.released, (std::vector<size_t>{1, 0}));
    held.Release();
    EXPECT_EQ(cacher.locks, 0);
}

// A reader started again without End gives its borrow back first: a hold left counting it could
// never move, and the next object outside its block would lock a block of its own.
TEST(CacherCachedReader, AReaderStartedAgainWithoutEndReturnsItsBorrow)
{
    RecordingCacher cacher(PatternBytes(64), 16);
    HeldCacheBlock held;
    CachedReader reader;
    reader.InitRead(cacher, 0, 4, &held);
    EXPECT_EQ(ReadUInt32(reader), PatternWord(0));
    reader.InitRead(cacher, 4, 4, &held);
    EXPECT_EQ(ReadUInt32(reader), PatternWord(4));
    EXPECT_EQ(reader.End(), 8u);
    reader.InitRead(cacher, 40, 4, &held);
    EXPECT_EQ(ReadUInt32(reader), PatternWord(40));
    reader.End();
    EXPECT_EQ(cacher.acquired, (std::vector<size_t>{0, 2})) << "the hold moved";
    EXPECT_EQ(cacher.released, std::vector<size_t>{0});
    held.Release();
    EXPECT_EQ(cacher.locks, 0);
}

TEST(CacherCachedReader, ABorrowedBlockStaysLockedWhileAnotherReaderStartsElsewhere)
{
    RecordingCacher cacher(PatternBytes(64), 16);
    HeldCacheBlock held;
    CachedReader outer;
    outer.InitRead(cacher, 0, 16, &held);
    EXPECT_EQ(ReadUInt32(outer), PatternWord(0));
    {
        // A read nested in the outer one, of an object in block 2: the hold cannot move.
        CachedReader inner;
        inner.InitRead(cacher, 40, 8, &held);
        EXPECT_EQ(ReadUInt32(inner), PatternWord(40));
        inner.End();
    }
    EXPECT_EQ(cacher.released, std::vector<size_t>{2});
    EXPECT_EQ(ReadUInt32(outer), PatternWord(4));
    outer.End();
    EXPECT_EQ(cacher.locks, 1);
    held.Release();
    EXPECT_EQ(cacher.locks, 0);
}

// A reader started outside the stream logs its start once, whether it locks the start's block
// itself, takes over the hold or borrows the block the previous object ended in; the end logs no more.
TEST(CacherCachedReader, AStartPastTheStreamLogsOnceHowEverTheBlockIsHad)
{
    struct Case
    {
        const char* name;
        bool held;
        size_t previousStart; // a reader before it on the hold; SIZE_MAX for none
    };
    const Case cases[] = {
        {"own lock", false, SIZE_MAX},
        {"hold moved", true, 0},
        {"hold borrowed", true, 32},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ovrintest::LogCapture log;
        RecordingCacher cacher(PatternBytes(40), 16);
        HeldCacheBlock held;
        HeldCacheBlock* hold = test.held ? &held : nullptr;
        CachedReader reader;
        if (test.previousStart != SIZE_MAX)
        {
            reader.InitRead(cacher, test.previousStart, 4, hold);
            EXPECT_EQ(ReadUInt32(reader), PatternWord(test.previousStart));
            EXPECT_EQ(reader.End(), test.previousStart + 4);
        }
        EXPECT_EQ(log.EntryCount(), 0u);
        // Block 2 holds bytes 32 to 40: the start lies in it, past the stream.
        reader.InitRead(cacher, 44, 4, hold);
        EXPECT_TRUE(reader.IsCorrupt());
        EXPECT_EQ(ReadUInt32(reader), 0u);
        reader.End();
        ASSERT_EQ(log.EntryCount(), 1u);
        EXPECT_EQ(log.Entries()[0].message, OutOfBounds("recording", 44, ">", 40));
        // The next object, in the stream, reads soundly from the same hold.
        reader.InitRead(cacher, 32, 8, hold);
        EXPECT_FALSE(reader.IsCorrupt());
        EXPECT_EQ(ReadUInt32(reader), PatternWord(32));
        EXPECT_EQ(reader.End(), 36u);
        EXPECT_EQ(log.EntryCount(), 1u);
        held.Release();
        EXPECT_EQ(cacher.locks, 0);
    }
}

// Once a move or a read leaves the range, the reads that the current block could serve in line
// yield zeros as well: the corrupt reader hands out none of the object's later bytes.
TEST(CacherCachedReader, AfterABadMoveOrReadEveryReadYieldsZeros)
{
    const std::vector<uint8_t> bytes = PatternBytes(64);
    for (const bool badMove : {true, false})
    {
        SCOPED_TRACE(badMove ? "bad move" : "bad read");
        ovrintest::LogCapture log;
        MemoryCacheReader cacher(bytes.data(), bytes.size());
        CachedReader reader;
        reader.InitRead(cacher, 8, 24);
        if (badMove)
            reader.SetPosition(40);
        else
        {
            std::vector<uint8_t> wide(30, 0xAA);
            reader.Read(wide.data(), wide.size());
            EXPECT_EQ(wide, std::vector<uint8_t>(30, 0));
        }
        EXPECT_TRUE(reader.IsCorrupt());
        EXPECT_EQ(ReadUInt32(reader), 0u);
        uint8_t byte = 0xAA;
        reader.ReadByte(&byte);
        EXPECT_EQ(byte, 0u);
        std::vector<uint8_t> run(8, 0xAA);
        reader.ReadBlock(run.data(), run.size());
        EXPECT_EQ(run, std::vector<uint8_t>(8, 0));
        EXPECT_EQ(log.EntryCount(), 1u);
        EXPECT_EQ(reader.End(), 8u) << "it did not move";
    }
}

TEST(CacherCachedReader, ABorrowedBlockIsClampedToEachReadersRange)
{
    ovrintest::LogCapture log;
    RecordingCacher cacher(PatternBytes(64), 16);
    HeldCacheBlock held;
    CachedReader reader;
    reader.InitRead(cacher, 0, 8, &held);
    reader.Skip(8);
    EXPECT_EQ(ReadUInt32(reader), 0u) << "the neighbour's bytes must not be served";
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, OutOfBounds("recording", 12, ">", 8));
    reader.End();
    // The neighbour itself reads them from the same hold.
    reader.InitRead(cacher, 8, 8, &held);
    EXPECT_EQ(ReadUInt32(reader), PatternWord(8));
    EXPECT_FALSE(reader.IsCorrupt());
    reader.End();
    EXPECT_EQ(cacher.acquired, std::vector<size_t>{0});
}

TEST(CacherCachedReader, AlignMovesToTheNextMultipleOfFour)
{
    const std::vector<uint8_t> bytes = PatternBytes(64);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    CachedReader reader;
    reader.InitRead(cacher, 0, 64);
    const size_t cases[][2] = {{0, 0}, {1, 4}, {3, 4}, {4, 4}, {13, 16}};
    for (const auto& c : cases)
    {
        reader.SetPosition(c[0]);
        reader.Align();
        EXPECT_EQ(reader.GetPosition(), c[1]) << c[0];
    }
    reader.End();
}

TEST(CacherCachedReader, ResourceImageDataNeedsAPendingImageThatHoldsTheBytes)
{
    ovrintest::LogCapture log;
    const std::vector<uint8_t> bytes = PatternBytes(16);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    CachedReader reader;
    reader.InitRead(cacher, 0, 16);
    EXPECT_EQ(reader.GetResourceImageData(0, 4), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("Resource image for 'MemoryStream' couldn't be loaded!"));

    ovrintest::TemporaryFolder folder;
    WriteFile(folder.File("image.resS"), PatternBytes(32));
    ResourceImage image(folder.File("image.resS"), false);
    ResourceImage* images[kResourceImageCount] = {nullptr, &image, nullptr};
    reader.SetResourceImageSource(images);
    reader.SetPendingResourceImage(kResourceImageDefault);
    ASSERT_NE(reader.GetResourceImageData(8, 24), nullptr);
    EXPECT_EQ(reader.GetResourceImageData(8, 24)[0], 8);

    // Offsets come from the data: a range the image does not hold is refused.
    log.Clear();
    EXPECT_EQ(reader.GetResourceImageData(8, 25), nullptr);
    EXPECT_EQ(log.EntryCount(), 1u);

    StreamedResourceLocation location;
    reader.AssignSourceFileName(4, 12, location);
    EXPECT_EQ(location.path, folder.File("image.resS"));
    EXPECT_EQ(location.offset, 4u);
    EXPECT_EQ(location.size, 12u);
    reader.End();

    uint8_t* block = const_cast<uint8_t*>(bytes.data());
    MemoryCacherReadBlocks blocks(&block, bytes.size(), 102400);
    CachedReader blockReader;
    blockReader.InitRead(blocks, 0, 16);
    log.Clear();
    blockReader.GetResourceImageData(0, 4);
    EXPECT_TRUE(log.HasMessageContaining("Resource image for 'none' couldn't be loaded!"));
    blockReader.End();
}

TEST(CacherCachedReader, PathOnlyResourceImageHoldsNoData)
{
    ovrintest::LogCapture log;
    ovrintest::TemporaryFolder folder;
    ResourceImage pathOnly(folder.File("x.resS"), true);
    EXPECT_EQ(pathOnly.GetData(), nullptr);
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_EQ(pathOnly.GetPath(), folder.File("x.resS"));
}

TEST(CacherCachedWriter, WritesAcrossBlocksAndAligns)
{
    std::vector<uint8_t> buffer;
    MemoryCacheWriter cacher(buffer);
    CachedWriter writer;
    writer.InitWrite(cacher);
    const std::vector<uint8_t> bytes = PatternBytes(13);
    writer.Write(bytes.data(), bytes.size());
    writer.Align();
    EXPECT_EQ(writer.GetPosition(), 16u) << "13 plus 3 zero bytes";
    writer.Align();
    EXPECT_EQ(writer.GetPosition(), 16u);

    const std::vector<uint8_t> large = PatternBytes(1000);
    writer.Write(large.data(), large.size());
    for (uint32_t i = 0; i < 100; ++i)
        writer.WriteValue(i);
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_EQ(cacher.GetLockCount(), 0);
    ASSERT_EQ(buffer.size(), 16u + 1000 + 400);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 13, buffer.begin() + 16), std::vector<uint8_t>(3, 0));
    EXPECT_EQ(0, std::memcmp(buffer.data() + 16, large.data(), large.size()));
    for (uint32_t i = 0; i < 100; ++i)
    {
        uint32_t value;
        std::memcpy(&value, buffer.data() + 1016 + 4 * i, 4);
        EXPECT_EQ(value, i);
    }
}

TEST(CacherCachedWriter, ValuesOfEveryWidthWriteAtEveryOffset)
{
    // Values in a block's last bytes go through Write, the others in line: the bytes come out alike.
    for (size_t start = 0; start < 16; ++start)
    {
        std::vector<uint8_t> buffer;
        MemoryCacheWriter cacher(buffer);
        CachedWriter writer;
        writer.InitWrite(cacher);
        std::vector<uint8_t> expected = PatternBytes(start);
        writer.Write(expected.data(), expected.size());
        auto writeNext = [&](auto value) {
            writer.WriteValue(value);
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
            expected.insert(expected.end(), bytes, bytes + sizeof(value));
        };
        for (uint8_t i = 1; expected.size() < 3 * MemoryCacheWriter::kBlockSize; ++i)
        {
            writeNext(uint8_t(i));
            writeNext(uint16_t(i * 0x0101));
            writeNext(uint32_t(i * 0x01010101u));
            writeNext(uint64_t(i * 0x0101010101010101ull));
        }
        EXPECT_TRUE(writer.CompleteWriting());
        EXPECT_EQ(buffer, expected) << "start " << start;
    }
}

TEST(CacherCachedWriter, SetPositionRewritesEarlierBytes)
{
    std::vector<uint8_t> buffer;
    MemoryCacheWriter cacher(buffer);
    CachedWriter writer;
    writer.InitWrite(cacher);
    const std::vector<uint8_t> bytes = PatternBytes(600);
    writer.Write(bytes.data(), bytes.size());
    writer.SetPosition(4);
    writer.WriteValue(uint32_t(0xDEADBEEF));
    writer.SetPosition(600);
    EXPECT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(buffer.size(), 600u);
    uint32_t value;
    std::memcpy(&value, buffer.data() + 4, 4);
    EXPECT_EQ(value, 0xDEADBEEFu);
}
