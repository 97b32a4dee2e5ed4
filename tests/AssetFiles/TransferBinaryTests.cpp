/*
 * Checks the binary transfer code against hand-written byte layouts, in both directions. Most
 * tests call WriteField and ReadField from the support header. Those that need a chosen range,
 * several reads from one reader or a resource image build a cacher and a transfer themselves, call
 * InitRead, transfer in stream order and finish with End, whose result is the position reached.
 * Tests with damaged data look at the container left behind and, in most cases, at the captured
 * log.
 */
#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/ObjectModel/Serialize/PackedStrings.h"
#include "tests/Support/LogCapture.h"
#include "tests/ObjectModel/SerializeTestSupport.h"
#include "tools/ContentWriter/SampleTypes.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

using namespace serializetest;
using namespace samplecontent;
using Bytes = std::vector<uint8_t>;

namespace
{
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Shifting picks the bytes by value, so the expected data is the same on a host of either byte
// order: 0x12345678 gives 78 56 34 12.
Bytes LE32(uint32_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Turns references into (file ID, path ID) = (instance ID / 100, instance ID % 100) and back.
struct TestTranslation : ScopedReferenceTranslation
{
    // The tests translate 305 to (3, 5) and back to 305. A non-zero multiple of 100 would not
    // survive: 300 becomes (3, 0), and path ID 0 reads back as null.
    TestTranslation()
        : ScopedReferenceTranslation(
              [](int32_t instanceID, int32_t& fileID, int32_t& pathID) {
                  fileID = instanceID / 100;
                  pathID = instanceID % 100;
              },
              [](int32_t fileID, int32_t pathID) { return fileID * 100 + pathID; })
    {
    }
};

// Compares bytes, not values, on the way back, so this helper asks no operator== of T. The
// expected bytes must include the trailing padding, since the read has to end exactly at their
// size.
template <class T>
void ExpectGolden(T value, const Bytes& expected, const char* what)
{
    EXPECT_EQ(WriteField(value), expected) << what;
    T read{};
    EXPECT_EQ(ReadField(expected, read), expected.size()) << what;
    EXPECT_EQ(WriteField(read), expected) << what << " read back";
}
}

TEST(TransferBinary, ScalarsAreLittleEndianAtTheirWidth)
{
    // Each field is followed by Align, so narrow values show their padding.
    ExpectGolden(true, {1, 0, 0, 0}, "bool");
    ExpectGolden(int8_t(-2), {0xFE, 0, 0, 0}, "SInt8");
    ExpectGolden(uint8_t(200), {200, 0, 0, 0}, "UInt8");
    ExpectGolden(char('A'), {'A', 0, 0, 0}, "char");
    ExpectGolden(int16_t(-3), {0xFD, 0xFF, 0, 0}, "SInt16");
    ExpectGolden(uint16_t(0x1234), {0x34, 0x12, 0, 0}, "UInt16");
    ExpectGolden(int32_t(-70000), {0x90, 0xEE, 0xFE, 0xFF}, "int");
    ExpectGolden(uint32_t(0xFEDCBA98), {0x98, 0xBA, 0xDC, 0xFE}, "unsigned int");
    ExpectGolden(int64_t(-2), {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "SInt64");
    ExpectGolden(uint64_t(0x0102030405060708), {8, 7, 6, 5, 4, 3, 2, 1}, "UInt64");
    // 1.5f has the bit pattern 0x3FC00000 and -0.25 as a double 0xBFD0000000000000; both are
    // stored as those bits, low byte first.
    ExpectGolden(1.5f, {0, 0, 0xC0, 0x3F}, "float");
    ExpectGolden(-0.25, {0, 0, 0, 0, 0, 0, 0xD0, 0xBF}, "double");
    ExpectGolden(TestMode::kOn, {7, 0, 0, 0}, "enum");
}

TEST(TransferBinary, StringsAndArraysAreCountThenElements)
{
    ExpectGolden(std::string(), LE32(0), "empty string");
    ExpectGolden(std::string("hello"), Concat({LE32(5), Text("hello"), {0, 0, 0}}), "5-byte string and padding");
    ExpectGolden(std::string("abcd"), Concat({LE32(4), Text("abcd")}), "4-byte string needs no padding");
    ExpectGolden(std::vector<int32_t>{1, -1}, Concat({LE32(2), LE32(1), LE32(0xFFFFFFFF)}), "vector of int");
    ExpectGolden(std::vector<uint8_t>{1, 2, 3}, {3, 0, 0, 0, 1, 2, 3, 0}, "byte vector");
    ExpectGolden(std::vector<std::string>{"a", "bcd", ""},
                 Concat({LE32(3), LE32(1), Text("a"), {0, 0, 0}, LE32(3), Text("bcd"), {0}, LE32(0)}),
                 "string vector aligns every string");
    ExpectGolden(std::vector<Vector3>{{1, 2, 3}},
                 Concat({LE32(1), LE32(0x3F800000), LE32(0x40000000), LE32(0x40400000)}), "vector of structs");
    // std::map sorts its keys, so key 1 comes first although it is listed second. Nothing is
    // aligned inside an entry: the byte 8 sits at offset 8 and key 2 starts at offset 9.
    ExpectGolden(std::map<int32_t, uint8_t>{{2, 9}, {1, 8}}, Concat({LE32(2), LE32(1), {8}, LE32(2), {9, 0, 0}}),
                 "map in key order");
    // The int follows the byte at offset 1, without the gap usual between such members in memory;
    // the zeros belong to the Align after the whole pair.
    ExpectGolden(std::pair<uint8_t, int32_t>{1, 2}, Concat({{1}, LE32(2), {0, 0, 0}}), "pair");
    // Strings inside maps and pairs are aligned on their own, as in string vectors.
    ExpectGolden(std::map<std::string, int32_t>{{"abc", 7}, {"hello", 8}},
                 Concat({LE32(2), LE32(3), Text("abc"), {0}, LE32(7), LE32(5), Text("hello"), {0, 0, 0}, LE32(8)}),
                 "map with string keys");
    ExpectGolden(std::pair<int32_t, std::string>{1, "x"}, Concat({LE32(1), LE32(1), Text("x"), {0, 0, 0}}),
                 "pair with a string second");
}

TEST(TransferBinary, StringViewsAreWrittenAsTheStringsTheyView)
{
    // A name held elsewhere is written from a view of it, alone or in a list, byte for byte as
    // the string itself: lengths either side of the in-place limit and of a four-byte multiple.
    std::vector<std::string> strings{"", "a", "abcd", "hello", std::string(40, 'x'), std::string(301, 'y')};
    std::vector<std::string_view> views(strings.begin(), strings.end());
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(WriteField(views[i]), WriteField(strings[i])) << strings[i].size();
    EXPECT_EQ(WriteField(views), WriteField(strings));
}

TEST(TransferBinary, ReferencesWithoutFileOptionCarryTheInstanceID)
{
    ExpectGolden(TransformReference{-12}, Concat({LE32(uint32_t(-12)), LE32(0)}), "instance ID then 0");
    ExpectGolden(TransformReference{0}, Concat({LE32(0), LE32(0)}), "null");
}

TEST(TransferBinary, ReferencesWithFileOptionGoThroughTheTranslation)
{
    TestTranslation translation;
    TransformReference reference{305};
    const Bytes bytes = WriteField(reference, kTransferFileReferences);
    EXPECT_EQ(bytes, Concat({LE32(3), LE32(5)}));
    TransformReference read;
    ReadField(bytes, read, kTransferFileReferences);
    EXPECT_EQ(read.instanceID, 305);

    // Null is (0, 0) and path ID 0 reads back as null whatever the file ID.
    TransformReference null;
    EXPECT_EQ(WriteField(null, kTransferFileReferences), Concat({LE32(0), LE32(0)}));
    read.instanceID = 77;
    ReadField(Concat({LE32(3), LE32(0)}), read, kTransferFileReferences);
    EXPECT_EQ(read.instanceID, 0);
}

TEST(TransferBinary, TypelessDataPadsItself)
{
    // encodedSize is the 4-byte count plus the data rounded up to a multiple of four: 6 bytes give
    // 4 + 8 = 12, none give 4, and 4 give 8.
    struct Case
    {
        Bytes data;
        size_t encodedSize;
    };
    const Case cases[] = {{{1, 2, 3, 4, 5, 6}, 12}, {{}, 4}, {{1, 2, 3, 4}, 8}};
    for (const Case& c : cases)
    {
        Bytes buffer;
        MemoryCacheWriter cacher(buffer);
        BinaryWriteTransfer write(0);
        write.GetCachedWriter().InitWrite(cacher);
        Bytes data = c.data;
        write.TransferTypelessData(data, "blob");
        write.GetCachedWriter().CompleteWriting();
        ASSERT_EQ(buffer.size(), c.encodedSize) << c.data.size();
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), LE32(uint32_t(c.data.size())));

        MemoryCacheReader reader(buffer.data(), buffer.size());
        BinaryReadTransfer read(0);
        read.GetCachedReader().InitRead(reader, 0, buffer.size());
        // One stray byte to begin with: the empty case passes only if the read also shrinks its
        // destination.
        Bytes back{0xEE};
        read.TransferTypelessData(back, "blob");
        EXPECT_EQ(back, c.data);
        EXPECT_EQ(read.GetCachedReader().End(), c.encodedSize);

        // Without a destination the bytes are skipped.
        BinaryReadTransfer skip(0);
        skip.GetCachedReader().InitRead(reader, 0, buffer.size());
        // The count lies in front of the data and the argument is evaluated before the call, so
        // this one line first reads the size and then steps over that many bytes and their
        // padding.
        skip.ReadTypelessDataBytes(nullptr, skip.ReadTypelessDataSize());
        EXPECT_EQ(skip.GetCachedReader().End(), c.encodedSize);
    }
}

TEST(TransferBinary, EveryKindRoundTripsAcrossBlockBoundaries)
{
    // Enough elements that values straddle the 256-byte blocks of the memory cachers.
    EveryKind original;
    // A point takes 12 bytes and 256 is not a multiple of 12, so the 1200 bytes of points cannot
    // line up with the blocks. Tag lengths run from 0 to 6, which covers the empty string and each
    // amount of padding from 0 to 3.
    for (int i = 0; i < 100; ++i)
    {
        original.m_Points.push_back({float(i), float(-i), 0.5f});
        original.m_Tags.push_back(std::string(size_t(i % 7), char('a' + i % 26)));
    }
    original.m_Name = std::string(300, 'n');
    const Bytes bytes = WriteField(original);
    EveryKind read;
    // original keeps the m_Table and m_Flag it was constructed with, and read is constructed
    // alike. Resetting the fields here makes the final comparison depend on what was read rather
    // than on shared defaults.
    read.m_Points.clear();
    read.m_Tags.clear();
    read.m_Name.clear();
    read.m_Table.clear();
    read.m_Flag = false;
    EXPECT_EQ(ReadField(bytes, read), bytes.size());
    EXPECT_EQ(read, original);
}

TEST(TransferBinary, EveryKindRoundTripsThroughFileBlocks)
{
    ovrintest::TemporaryFolder folder;
    EveryKind original;
    original.m_Name = std::string(20000, 'q');
    const Bytes bytes = WriteField(original);
    WriteFile(folder.File("object"), bytes);
    FileCacherRead cacher(folder.File("object"), 7168, 2);
    BinaryReadTransfer read(0);
    read.GetCachedReader().InitRead(cacher, 0, bytes.size());
    EveryKind back;
    read.Transfer(back, "Base");
    // WriteField ends with an Align, so the same step is needed here before End can equal the size
    // written.
    read.Align();
    EXPECT_EQ(read.GetCachedReader().End(), bytes.size());
    EXPECT_EQ(back, original);
}

TEST(TransferBinary, AnyNonZeroByteReadsAsTrue)
{
    bool value = false;
    // 2 has its lowest bit clear and is not 1, so neither a test of that bit nor a comparison with
    // 1 would give true; a comparison with zero does.
    ReadField(Bytes{2, 0, 0, 0}, value);
    EXPECT_TRUE(value);
}

TEST(TransferBinary, CountsThatCannotFitAreRejectedBeforeAllocating)
{
    // Each case's count claims more than the bytes left in the object's range.
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"string longer than the data", Concat({LE32(0x7FFFFFFF), Text("abc")})},
        {"negative string length", Concat({LE32(0xFFFFFFFF), Text("abcd")})},
        {"string one byte too long", Concat({LE32(5), Text("abcd")})},
    };
    for (const Case& c : cases)
    {
        ovrintest::LogCapture log;
        std::string value = "kept?";
        ReadField(c.bytes, value);
        EXPECT_EQ(value, "") << c.what;
        EXPECT_TRUE(log.HasMessageContaining("[Position out of bounds!")) << c.what;
    }

    struct ArrayCase
    {
        const char* what;
        Bytes bytes;
        // Struct elements are only known to take at least one byte each.
        bool rejectsStructs;
    };
    // Four times 0x40000000 or 0x80000000 is 0 in 32 bits, so a size check that multiplied at that
    // width would let both through. In the last case three ints need 12 bytes and 8 are left;
    // three structs at one byte each need only 3, so their count passes.
    const ArrayCase arrayCases[] = {
        {"huge count", Concat({LE32(0x40000000), LE32(1)}), true},
        {"negative count", Concat({LE32(0x80000000), LE32(1)}), true},
        {"three ints where two fit", Concat({LE32(3), LE32(1), LE32(2)}), false},
    };
    for (const ArrayCase& c : arrayCases)
    {
        ovrintest::LogCapture log;
        std::vector<int32_t> ints{5};
        ReadField(c.bytes, ints);
        EXPECT_TRUE(ints.empty()) << c.what;
        EXPECT_TRUE(log.HasMessageContaining("[Position out of bounds!")) << c.what;

        std::vector<std::string> strings{"x"};
        ReadField(c.bytes, strings);
        EXPECT_TRUE(strings.empty()) << c.what;

        std::map<int32_t, std::string> map{{1, "x"}};
        ReadField(c.bytes, map);
        EXPECT_TRUE(map.empty()) << c.what;

        std::vector<Vector3> points;
        ReadField(c.bytes, points);
        EXPECT_EQ(points.empty(), c.rejectsStructs) << c.what;
    }

    ovrintest::LogCapture log;
    Bytes blob;
    const Bytes typeless = Concat({LE32(0x7FFFFFF0), LE32(0)});
    MemoryCacheReader typelessReader(typeless.data(), typeless.size());
    BinaryReadTransfer read(0);
    read.GetCachedReader().InitRead(typelessReader, 0, typeless.size());
    read.TransferTypelessData(blob, "blob");
    EXPECT_TRUE(blob.empty());
    EXPECT_TRUE(log.HasMessageContaining("[Position out of bounds!"));
    read.GetCachedReader().End();
}

TEST(TransferBinary, CountsAfterTheReaderWentCorruptReadAsEmpty)
{
    // The later counts would fit in the bytes of the block: a corrupt reader still refuses them.
    ovrintest::LogCapture log;
    // After the refused count come a valid one-int array (1, 7) and a valid string (2, "ab"). A
    // fresh reader would read them normally, which is why one transfer has to make all three
    // reads.
    const Bytes bytes = Concat({LE32(0x7FFFFFFF), LE32(1), LE32(7), LE32(2), Text("ab")});
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    BinaryReadTransfer read(0);
    read.GetCachedReader().InitRead(cacher, 0, bytes.size());
    std::string refused = "kept?";
    std::vector<int32_t> ints{5};
    std::string text = "kept?";
    read.Transfer(refused, "refused");
    read.Transfer(ints, "ints");
    read.Transfer(text, "text");
    read.GetCachedReader().End();
    EXPECT_EQ(refused, "");
    EXPECT_TRUE(ints.empty());
    EXPECT_EQ(text, "");
    EXPECT_TRUE(read.GetCachedReader().IsCorrupt());
}

TEST(TransferBinary, ElementsEndWithTheOneInWhichTheReaderWentCorrupt)
{
    // Struct and map counts are only checked at their fewest bytes per element: each count here
    // passes, then the elements run out. The ones after that would only have held zeros.
    ovrintest::LogCapture log;
    // Twelve structs at one byte each fit in the 18 bytes after the count. The first point takes
    // 12; of the second, x is whole (0x40800000 is 4.0f) and y has 2 of its 4 bytes left, so it
    // reads as 0. Reading stops there with 2 points instead of 12.
    const Bytes pointBytes = Concat({LE32(12), LE32(0x3F800000), LE32(0x40000000), LE32(0x40400000), LE32(0x40800000),
                                     Bytes{0, 0}});
    std::vector<Vector3> points;
    ReadField(pointBytes, points);
    ASSERT_EQ(points.size(), 2u) << "the whole point and the one cut short";
    EXPECT_EQ(points[0].x, 1.0f);
    EXPECT_EQ(points[0].z, 3.0f);
    EXPECT_EQ(points[1].x, 4.0f);
    EXPECT_EQ(points[1].y, 0.0f);

    // Three entries need at least 8 bytes each, a key and a string count, and exactly 24 follow.
    // The first takes 16; the second has its key 2 and a string of 100 characters with none left,
    // so it stays with an empty string and no third entry is added.
    const Bytes mapBytes = Concat({LE32(3), LE32(1), LE32(8), Text("abcdefgh"), LE32(2), LE32(100)});
    std::map<int32_t, std::string> map;
    ReadField(mapBytes, map);
    const std::map<int32_t, std::string> expected{{1, "abcdefgh"}, {2, ""}};
    EXPECT_EQ(map, expected) << "no entry of zeros after the cut one";
    EXPECT_TRUE(log.HasMessageContaining("[Position out of bounds!"));
}

TEST(TransferBinary, PackedStringsReadAsAVectorOfStrings)
{
    // Whatever a string list's bytes hold, packed strings read the strings a vector reads and end
    // at the same place; strings longer than a block cross the memory cachers' 256-byte blocks.
    std::vector<std::string> many;
    // Lengths climb in steps of 23 and wrap at 300: i = 12 gives 276, longer than a whole 256-byte
    // block, and i = 14 gives 22.
    for (int i = 0; i < 40; ++i)
        many.push_back(std::string(size_t(i * 23 % 300), char('a' + i % 26)));
    const Bytes listed = WriteField(many);
    // The cut at 3000 falls in string 21: its count is at 2848 and its 183 characters start at
    // 2852, so 148 of them are left and the string is refused.
    const struct
    {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"strings in and across blocks", listed},
        {"empty list", LE32(0)},
        {"count beyond the bytes", Concat({LE32(1000), LE32(1), Text("a"), {0, 0, 0}})},
        {"negative count", Concat({LE32(0xFFFFFFFF), LE32(1), Text("a")})},
        {"cut in the second string", Concat({LE32(3), LE32(2), Text("ab"), {0, 0}, LE32(9), Text("abc")})},
        {"cut in a long string", Bytes(listed.begin(), listed.begin() + 3000)},
    };
    for (const auto& c : cases)
    {
        ovrintest::LogCapture log;
        // The vector's result is the expected value for the packed strings. Both start with an old
        // entry, which has to be gone after the read.
        std::vector<std::string> vector{"stale"};
        PackedStrings packed;
        packed.Append("stale");
        const size_t vectorEnd = ReadField(c.bytes, vector);
        const size_t packedEnd = ReadField(c.bytes, packed);
        EXPECT_EQ(packedEnd, vectorEnd) << c.what;
        ASSERT_EQ(packed.size(), vector.size()) << c.what;
        for (size_t i = 0; i < vector.size(); ++i)
            EXPECT_EQ(packed[i], vector[i]) << c.what << " " << i;
    }
}

TEST(TransferBinary, AnObjectCannotReadItsNeighboursBytes)
{
    // Two objects back to back; the first claims a longer string than its range holds.
    ovrintest::LogCapture log;
    const Bytes stream = Concat({LE32(8), Text("abcd"), LE32(0x11111111), LE32(0x22222222)});
    MemoryCacheReader cacher(stream.data(), stream.size());
    BinaryReadTransfer read(0);
    // Limits the object to bytes 0 to 7 of the 16. The string's 8 characters do exist in the
    // cacher, so it takes the range check to stop them: 4 + 8 = 12 is past 8.
    read.GetCachedReader().InitRead(cacher, 0, 8);
    std::string value;
    read.Transfer(value, "m_Name");
    EXPECT_EQ(value, "");
    // The count was consumed and the refused characters were not, so the position stays at 4.
    EXPECT_EQ(read.GetCachedReader().End(), 4u);
    EXPECT_TRUE(log.HasMessageContaining("[Position out of bounds! 12 > 8]"));
}

namespace
{
// A container that can point at storage it does not own, as the engine's dynamic array can.
struct ExternalFloats
{
    using value_type = float;
    void resize(size_t count)
    {
        owned.resize(count);
        pointer = owned.data();
        count_ = count;
    }
    size_t size() const { return count_; }
    float* data() { return pointer; }
    float* begin() { return pointer; }
    float* end() { return pointer + count_; }
    // The memory stays the caller's and must outlive its use here; owned is emptied and no longer
    // backs the elements.
    void AssignExternal(float* external, size_t count)
    {
        owned.clear();
        pointer = external;
        count_ = count;
    }
    std::vector<float> owned;
    float* pointer = nullptr;
    size_t count_ = 0;
};
}

TEST(TransferBinary, PendingResourceImageMakesTheNextArrayPointIntoIt)
{
    ovrintest::TemporaryFolder folder;
    const float values[] = {1, 2, 3, 4};
    WriteFile(folder.File("image.res"), Bytes(reinterpret_cast<const uint8_t*>(values),
                                              reinterpret_cast<const uint8_t*>(values) + sizeof values));
    ResourceImage image(folder.File("image.res"), false);
    ResourceImage* images[kResourceImageCount] = {nullptr, &image, nullptr};

    // count 2 at byte offset 4, then a plain int that must still read normally.
    const Bytes stream = Concat({LE32(2), LE32(4), LE32(99)});
    MemoryCacheReader cacher(stream.data(), stream.size());
    BinaryReadTransfer read(0);
    CachedReader& reader = read.GetCachedReader();
    reader.InitRead(cacher, 0, stream.size());
    reader.SetResourceImageSource(images);
    reader.SetPendingResourceImage(kResourceImageDefault);
    ExternalFloats floats;
    read.Transfer(floats, "m_Data");
    EXPECT_FALSE(reader.HasPendingResourceImage());
    ASSERT_EQ(floats.size(), 2u);
    // Offset 4 counts bytes, so it is one float into the image: the two elements are 2 and 3, seen
    // in place without a copy.
    EXPECT_EQ(floats.data(), reinterpret_cast<const float*>(image.GetData()) + 1);
    EXPECT_EQ(floats.data()[1], 3.0f);
    int32_t after = 0;
    read.Transfer(after, "after");
    EXPECT_EQ(after, 99);
    EXPECT_EQ(reader.End(), stream.size());

    // A standard vector cannot point into the image: it is left unchanged. A range the image does
    // not hold is refused with the message.
    ovrintest::LogCapture log;
    // Four floats from offset 4 end at 4 + 16 = 20, past the image's 16 bytes.
    const Bytes outside = Concat({LE32(4), LE32(4)});
    MemoryCacheReader outsideCacher(outside.data(), outside.size());
    BinaryReadTransfer second(0);
    second.GetCachedReader().InitRead(outsideCacher, 0, outside.size());
    second.GetCachedReader().SetResourceImageSource(images);
    second.GetCachedReader().SetPendingResourceImage(kResourceImageDefault);
    std::vector<float> vector{7};
    second.Transfer(vector, "m_Data");
    EXPECT_EQ(vector, std::vector<float>{7});
    EXPECT_TRUE(log.HasMessageContaining("Resource image for 'MemoryStream' couldn't be loaded!"));
    // The count and the offset are both consumed even though the array was refused, so whatever
    // follows in a stream stays in step.
    EXPECT_EQ(second.GetCachedReader().End(), outside.size());
}
