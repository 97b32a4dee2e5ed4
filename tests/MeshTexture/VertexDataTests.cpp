// Vertex data: layouts, resizing that keeps channels, widening, and the serialized form with its
// read checks.

#include "Runtime/MeshTexture/Mesh/VertexData.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Image/BitmapBlitter.h"
#include "tests/ObjectModel/SerializeTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cpuid.h>
#include <immintrin.h>
#include <cstring>
#include <vector>

namespace
{
// One bit per channel, bit number equal to channel number; in full precision the six take 12 + 12
// + 4 + 8 + 8 + 16 = 60 bytes a vertex.
constexpr uint32_t kSixChannels = 0x3f;

struct LayoutCase
{
    const char* name;
    VertexStreamMasks streams;
    uint32_t vertexCount;
    uint32_t stride0, stride1, offset1, dataSize;
};

TEST(VertexDataLayout, StreamsLieOnSixteenByteBoundariesAfterOneAnother)
{
    // Stream 0 of the skinned layout holds position, normal and tangent (40 bytes), stream 1
    // colour and both uvs (20 bytes). With 3 vertices stream 0 ends at 120, so stream 1 starts at
    // 128 and the data ends at 188: only a stream's start is rounded up, not the total size.
    const LayoutCase cases[] = {
        {"one stream, 10 vertices", SingleStreamLayout, 10, 60, 0, 0, 600},
        {"skinned, 10 vertices", SkinnedStreamLayout, 10, 40, 20, 400, 600},
        {"skinned, 3 vertices", SkinnedStreamLayout, 3, 40, 20, 128, 188},
        {"skinned, 11 vertices", SkinnedStreamLayout, 11, 40, 20, 448, 668},
    };
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData data;
        ASSERT_TRUE(data.Resize(c.vertexCount, kSixChannels, c.streams, FullPrecisionChannelFormats));
        EXPECT_EQ(data.GetStream(0).stride, c.stride0);
        EXPECT_EQ(data.GetStream(0).offset, 0u);
        EXPECT_EQ(data.GetStream(1).stride, c.stride1);
        EXPECT_EQ(data.GetStream(1).offset, c.offset1);
        EXPECT_EQ(data.GetDataSize(), c.dataSize);
        EXPECT_EQ(data.GetVertexSize(), 60u);
        EXPECT_EQ(data.GetChannelMask(), kSixChannels);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data.GetDataPointer()) % 32, 0u);
    }
}

TEST(VertexDataLayout, ChannelsWithinAStreamFollowInChannelOrder)
{
    VertexData data;
    ASSERT_TRUE(data.Resize(4, kSixChannels, SkinnedStreamLayout, FullPrecisionChannelFormats));
    const struct
    {
        // Offsets count only the channels of the same stream. The tangent has the highest channel
        // number yet lies at 24, straight after the normal, because colour and the uvs are in
        // stream 1.
        int channel;
        uint8_t stream, offset;
    } expected[] = {{kVertexChannelPosition, 0, 0}, {kVertexChannelNormal, 0, 12}, {kVertexChannelTangent, 0, 24},
                    {kVertexChannelColor, 1, 0},    {kVertexChannelUV, 1, 4},      {kVertexChannelUV2, 1, 12}};
    for (const auto& e : expected)
    {
        EXPECT_EQ(data.GetChannel(e.channel).stream, e.stream) << e.channel;
        EXPECT_EQ(data.GetChannel(e.channel).offset, e.offset) << e.channel;
    }
}

TEST(VertexDataLayout, AChannelNoStreamCoversIsDropped)
{
    VertexData data;
    const VertexStreamMasks positionsOnly = {{0x01, 0, 0, 0}};
    // The request is for position and uv, but no stream mask has the uv bit. Resize still succeeds
    // and takes the bit out of the channel mask, so callers have to check HasChannel or a null
    // iterator, not the return value.
    ASSERT_TRUE(data.Resize(5, 0x09, positionsOnly, FullPrecisionChannelFormats));
    EXPECT_EQ(data.GetChannelMask(), 0x01u);
    EXPECT_FALSE(data.HasChannel(kVertexChannelUV));
    EXPECT_EQ(data.MakeStrideIterator<float>(kVertexChannelUV).GetPointer(), nullptr);
    EXPECT_EQ(data.GetChannelEnd<float>(kVertexChannelUV).GetPointer(), nullptr);
    const ChannelInfo zero = {};
    EXPECT_EQ(std::memcmp(&data.GetChannel(kVertexChannelUV), &zero, sizeof zero), 0);
}

TEST(VertexDataLayout, ZeroVerticesHaveNoDataAndEmptyChannels)
{
    VertexData data;
    ASSERT_TRUE(data.Resize(0, kSixChannels, SingleStreamLayout, FullPrecisionChannelFormats));
    EXPECT_EQ(data.GetDataSize(), 0u);
    // An empty layout still has a non-null data pointer, unlike the state after a refused read,
    // where the pointer is null. Start and end iterators are equal, so a loop over the channel
    // stops at once.
    EXPECT_NE(data.GetDataPointer(), nullptr);
    EXPECT_TRUE(data.MakeStrideIterator<float>(kVertexChannelPosition) ==
                data.GetChannelEnd<float>(kVertexChannelPosition));
}

TEST(VertexDataLayout, ALayoutBeyondThirtyTwoBitSizesIsRefused)
{
    ovrintest::LogCapture log;
    VertexData data;
    ASSERT_TRUE(data.Resize(3, 0x01, SingleStreamLayout, FullPrecisionChannelFormats));
    // 0x40000000 vertices of 60 bytes are exactly 15 times 2^32 bytes, so a size computed in 32
    // bits would wrap to 0 and look valid. The refusal must also leave the earlier 3 vertices of
    // 12 bytes in place.
    EXPECT_FALSE(data.Resize(0x40000000u, kSixChannels, SingleStreamLayout, FullPrecisionChannelFormats));
    EXPECT_EQ(data.GetVertexCount(), 3u);
    EXPECT_EQ(data.GetDataSize(), 36u);
    EXPECT_TRUE(log.HasMessageContaining("does not fit in a buffer"));
}

TEST(VertexDataLayout, ConformanceComparesPresentChannelsOnly)
{
    VertexData data;
    // Mask 0x09 holds position and uv alone. Formats of absent channels do not count, so one
    // vertex set can conform to two format tables at once. Against the skinned layout it fails
    // because the uv would have to be in stream 1.
    ASSERT_TRUE(data.Resize(2, 0x09, SingleStreamLayout, HalfChannelFormats));
    EXPECT_TRUE(data.ConformsToChannelFormats(HalfChannelFormats));
    EXPECT_TRUE(data.ConformsToChannelFormats(ByteChannelFormats)); // position and uv agree
    EXPECT_FALSE(data.ConformsToChannelFormats(FullPrecisionChannelFormats));
    EXPECT_TRUE(data.ConformsToStreamLayout(SingleStreamLayout));
    EXPECT_FALSE(data.ConformsToStreamLayout(SkinnedStreamLayout));
}

// Gives each component its own value, so a copy from the wrong vertex or component is noticed:
// base 7, vertex 2, component 1 gives 28. The channel must be present and stored as 32-bit floats,
// because the values are written through a float iterator with no conversion.
void FillChannel(const VertexData& data, int channel, int dimension, float base)
{
    StrideIterator<float> it = data.MakeStrideIterator<float>(channel);
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v, ++it)
        for (int i = 0; i < dimension; ++i)
            (&*it)[i] = base + float(v * 10 + i);
}

TEST(VertexDataResize, ChannelsPresentBeforeAndAfterKeepTheirValues)
{
    const struct
    {
        const char* name;
        VertexStreamMasks before, after;
        uint32_t countBefore, countAfter;
    } cases[] = {
        {"vertex count grows in place", SingleStreamLayout, SingleStreamLayout, 10, 11},
        {"skinned stream 1 moves", SkinnedStreamLayout, SkinnedStreamLayout, 10, 11},
        {"one stream to two", SingleStreamLayout, SkinnedStreamLayout, 6, 6},
        {"vertex count shrinks", SkinnedStreamLayout, SingleStreamLayout, 9, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData data;
        // Mask 0x0b is position, normal and uv. The second Resize adds the other three channels,
        // so even the case with an unchanged layout gets a wider stride, and every kept value has
        // to move to a new place.
        ASSERT_TRUE(data.Resize(c.countBefore, 0x0b, c.before, FullPrecisionChannelFormats));
        FillChannel(data, kVertexChannelPosition, 3, 1000);
        FillChannel(data, kVertexChannelUV, 2, 5000);
        ASSERT_TRUE(data.Resize(c.countAfter, kSixChannels, c.after, FullPrecisionChannelFormats));
        // Only vertices that exist both before and after have defined values here; those added by
        // growing, and the channels that were absent before, are not checked.
        const uint32_t kept = std::min(c.countBefore, c.countAfter);
        StrideIterator<float> position = data.MakeStrideIterator<float>(kVertexChannelPosition);
        StrideIterator<float> uv = data.MakeStrideIterator<float>(kVertexChannelUV);
        for (uint32_t v = 0; v < kept; ++v, ++position, ++uv)
        {
            // The last component of each channel is the one compared, which also catches a copy
            // that stops short.
            EXPECT_EQ((&*position)[2], 1000 + float(v * 10 + 2));
            EXPECT_EQ((&*uv)[1], 5000 + float(v * 10 + 1));
        }
    }
}

TEST(VertexDataResize, HalfAndByteComponentsWidenToFloats)
{
    // Half normals x4 into float x3; half uvs x2 into a float x4 tangent-shaped channel is not a
    // set, so the uv case uses its own formats.
    VertexChannelFormats wideUV = FullPrecisionChannelFormats;
    // Asks for four uv components where the stored data has two, so one Resize has to both widen
    // the halves and fill in the missing components.
    wideUV.channels[kVertexChannelUV] = {uint8_t(ChannelFormat::Float32), 4};
    VertexData data;
    ASSERT_TRUE(data.Resize(2, 0x0b | 0x20, SingleStreamLayout, ByteChannelFormats));
    const uint16_t halves[2][2] = {{0x3c00, 0xc000}, {0x0001, 0x7c00}}; // 1, -2, smallest subnormal, infinity
    StrideIterator<uint16_t> uv = data.MakeStrideIterator<uint16_t>(kVertexChannelUV);
    for (int v = 0; v < 2; ++v, ++uv)
        std::memcpy(&*uv, halves[v], sizeof halves[v]);
    const int8_t bytes[4] = {-128, -127, 0, 127};
    StrideIterator<int8_t> normal = data.MakeStrideIterator<int8_t>(kVertexChannelNormal);
    std::memcpy(&*normal, bytes, 4);
    std::memcpy(&normal[1], bytes, 4);

    ASSERT_TRUE(data.Resize(2, 0x0b, SingleStreamLayout, wideUV));
    const float* wide = &*data.MakeStrideIterator<float>(kVertexChannelUV);
    EXPECT_EQ(wide[0], 1.0f);
    EXPECT_EQ(wide[1], -2.0f);
    // Components that the source does not have are filled with 0.
    EXPECT_EQ(wide[2], 0.0f);
    EXPECT_EQ(wide[3], 0.0f);
    const float* second = &data.MakeStrideIterator<float>(kVertexChannelUV)[1];
    // The smallest half subnormal, 2^-24, is an ordinary normal number as a float, so it must come
    // through exactly and not be flushed to zero.
    EXPECT_EQ(second[0], std::ldexp(1.0f, -24));
    EXPECT_TRUE(std::isinf(second[1]));
    // Signed, normalized: -128 and -127 both give -1, 0 gives 0 and 127 gives 1.
    const float* normals = &*data.MakeStrideIterator<float>(kVertexChannelNormal);
    EXPECT_EQ(normals[0], -1.0f);
    EXPECT_EQ(normals[1], -1.0f);
    EXPECT_EQ(normals[2], 0.0f);
    // Four stored bytes become three floats; the fourth, 127, has no place in the new format and
    // is dropped.
    EXPECT_EQ(data.GetChannel(kVertexChannelNormal).dimension, 3);
}

TEST(VertexDataResize, Int8ComponentsMapAsTheDeviceBindsThem)
{
    const struct
    {
        int8_t component;
        // The rule is division by 127 with a floor of -1: -128 / 127 would be about -1.008 and is
        // clamped, so -128 and -127 share a value while 0 stays exactly 0.
        float value;
    } cases[] = {{-128, -1.0f}, {-127, -1.0f}, {0, 0.0f}, {127, 1.0f}, {64, 64.0f / 127.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(Int8ComponentToFloat(c.component), c.value) << int(c.component);
}

TEST(VertexDataResize, NarrowingIsRefusedAndLeavesTheChannelUnwritten)
{
    ovrintest::LogCapture log;
    VertexData data;
    ASSERT_TRUE(data.Resize(3, 0x09, SingleStreamLayout, FullPrecisionChannelFormats));
    FillChannel(data, kVertexChannelPosition, 3, 7);
    // Resize returns true although the float uvs cannot become halves, so the log is the only sign
    // of the refused channel. The message comes once for the channel, not once for each of the 3
    // vertices, and the position, whose format is unchanged, is still copied.
    ASSERT_TRUE(data.Resize(3, 0x09, SingleStreamLayout, HalfChannelFormats));
    EXPECT_EQ(log.CountMessagesContaining("Unsupported conversion of vertex formats"), 1u);
    EXPECT_EQ((&data.MakeStrideIterator<float>(kVertexChannelPosition)[2])[1], 7 + 21.0f);
}

// The peer: the compiler's own half type where it has one (GCC), else the processor's conversion.
#ifdef __FLT16_MAX__
float ReferenceHalfToFloat(uint16_t half)
{
    _Float16 value;
    std::memcpy(&value, &half, sizeof half);
    return float(value);
}
bool HasReferenceHalf() { return true; }
#else
// The target attribute allows the F16C instruction in this one function without building the whole
// test for it. On a processor without F16C the call would be an illegal instruction, so
// HasReferenceHalf has to be asked first.
__attribute__((target("f16c"))) float ReferenceHalfToFloat(uint16_t half) { return _cvtsh_ss(half); }
bool HasReferenceHalf()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid returns 0 when the processor does not offer leaf 1, and the feature bit is then
    // not looked at.
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_F16C) != 0;
}
#endif

TEST(VertexDataHalf, WideningEqualsTheCompilersHalfForEveryValue)
{
    if (!HasReferenceHalf())
        GTEST_SKIP() << "no half conversion to compare with";
    // The counter is wider than a half on purpose: a 16-bit one would wrap from 0xffff to 0 and
    // the loop would never end.
    for (uint32_t bits = 0; bits <= 0xffff; ++bits)
    {
        const uint16_t half = uint16_t(bits);
        const float expected = ReferenceHalfToFloat(half);
        const float got = BlitterHalfToFloat(half);
        // NaN never equals itself and its payload may differ between conversions, so only being
        // NaN and the sign are compared.
        if (std::isnan(expected))
        {
            ASSERT_TRUE(std::isnan(got)) << std::hex << bits;
            ASSERT_EQ(std::signbit(got), std::signbit(expected)) << std::hex << bits;
            continue;
        }
        // Comparing bits instead of floats tells -0 from +0, which are equal as floats: halves
        // 0x8000 and 0x0000 must give different results.
        uint32_t gotBits, expectedBits;
        std::memcpy(&gotBits, &got, 4);
        std::memcpy(&expectedBits, &expected, 4);
        ASSERT_EQ(gotBits, expectedBits) << std::hex << bits;
    }
}

std::vector<uint8_t> WriteVertexData(VertexData& data)
{
    return serializetest::WriteField(data);
}

void PutU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    // Copies the value in the processor's own byte order, lowest byte first on x86: 5 becomes 05
    // 00 00 00.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + 4);
}

// The stored form by hand: channels (stream, offset, format, dimension), streams (mask, offset,
// stride), then dataSize bytes of data.
std::vector<uint8_t> StoredVertexData(uint32_t channelMask, uint32_t vertexCount,
                                      const std::vector<ChannelInfo>& channels, const std::vector<uint32_t>& streamMasks,
                                      uint32_t dataSize)
{
    std::vector<uint8_t> bytes;
    PutU32(bytes, channelMask);
    PutU32(bytes, vertexCount);
    PutU32(bytes, uint32_t(channels.size()));
    for (const ChannelInfo& c : channels)
        bytes.insert(bytes.end(), {c.stream, c.offset, c.format, c.dimension});
    PutU32(bytes, uint32_t(streamMasks.size()));
    for (uint32_t mask : streamMasks)
    {
        PutU32(bytes, mask);
        PutU32(bytes, 0xdeadbeef); // an offset that is recomputed
        // The stride, 0x77, is as wrong as the offset, so a reader that trusted the stored layout
        // would give 119 where the tests expect 16 or 20. The three zeros fill the stream record
        // up to 12 bytes.
        bytes.insert(bytes.end(), {0x77, 0, 0, 0});
    }
    PutU32(bytes, dataSize);
    for (uint32_t i = 0; i < dataSize; ++i)
        bytes.push_back(uint8_t(i));
    // Data whose size is not a multiple of 4 is followed by zero padding: 63 bytes get one more.
    // The padding is not part of the stored dataSize.
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    return bytes;
}

// Position is three floats at offset 0 and colour 4 bytes at offset 12, so a vertex takes 16
// bytes. The empty entries have dimension 0, which marks an absent channel.
const std::vector<ChannelInfo> kPositionAndColor = {{0, 0, 0, 3}, {}, {0, 12, 2, 1}, {}, {}, {}};

TEST(VertexDataSerialize, WritesTheFieldsInTheirStoredOrder)
{
    VertexData data;
    ASSERT_TRUE(data.Resize(2, 0x05, SingleStreamLayout, FullPrecisionChannelFormats));
    for (uint32_t i = 0; i < data.GetDataSize(); ++i)
        data.GetDataPointer()[i] = uint8_t(i);
    std::vector<uint8_t> expected = StoredVertexData(0x05, 2, kPositionAndColor, {0x05, 0, 0, 0}, 32);
    // The written streams carry their real offsets and strides.
    const size_t streams = 4 + 4 + 4 + 24 + 4;
    // The stream records start at byte 40, after the mask, vertex count, channel count, 24 bytes
    // of channels and stream count. All four, 12 bytes each, are cleared of the made-up offsets
    // and strides; then stream 0 gets its mask and, 8 bytes in, its stride of 16.
    std::memset(&expected[streams], 0, 48);
    expected[streams] = 0x05;
    expected[streams + 8] = 16;
    EXPECT_EQ(WriteVertexData(data), expected);
}

TEST(VertexDataSerialize, RoundTripKeepsLayoutAndBytes)
{
    for (const VertexStreamMasks* streams : {&SingleStreamLayout, &SkinnedStreamLayout})
    {
        VertexData data;
        ASSERT_TRUE(data.Resize(7, kSixChannels, *streams, HalfChannelFormats));
        for (uint32_t i = 0; i < data.GetDataSize(); ++i)
            data.GetDataPointer()[i] = uint8_t(i * 7);
        const std::vector<uint8_t> bytes = WriteVertexData(data);
        VertexData back;
        // ReadField gives the number of bytes consumed, so equality shows that reading stops
        // exactly where writing did.
        EXPECT_EQ(serializetest::ReadField(bytes, back), bytes.size());
        EXPECT_EQ(std::memcmp(back.GetChannels(), data.GetChannels(), sizeof(ChannelInfo) * 6), 0);
        EXPECT_EQ(std::memcmp(back.GetStreams(), data.GetStreams(), sizeof(StreamInfo) * 4), 0);
        ASSERT_EQ(back.GetDataSize(), data.GetDataSize());
        EXPECT_EQ(std::memcmp(back.GetDataPointer(), data.GetDataPointer(), data.GetDataSize()), 0);
    }
}

TEST(VertexDataSerialize, StoredLayoutsAreRecomputedAndALargerStoredSizeWins)
{
    VertexData data;
    // Two vertices of 16 bytes need 32 bytes, but 40 are stored. The larger size is kept along
    // with its bytes, so the last one, number 39, is still readable.
    serializetest::ReadField(StoredVertexData(0x05, 2, kPositionAndColor, {0x05, 0, 0, 0}, 40), data);
    EXPECT_EQ(data.GetStream(0).offset, 0u);
    EXPECT_EQ(data.GetStream(0).stride, 16);
    EXPECT_EQ(data.GetDataSize(), 40u);
    EXPECT_EQ(data.GetDataPointer()[39], 39);

    // Without four streams: one stream in full precision from the present channels.
    VertexData fallback;
    // With two stream records instead of four, the stored channel table is not used either: it
    // lists no uv, yet mask 0x09 yields one. Position and uv take 12 + 8 = 20 bytes, and two such
    // vertices fit the 40 stored bytes exactly.
    serializetest::ReadField(StoredVertexData(0x09, 2, kPositionAndColor, {0x05, 0}, 40), fallback);
    EXPECT_EQ(fallback.GetChannelMask(), 0x09u);
    EXPECT_EQ(fallback.GetStream(0).stride, 20);
    EXPECT_EQ(fallback.GetChannel(kVertexChannelUV).offset, 12);
}

TEST(VertexDataSerialize, DataThatDoesNotHoldItsLayoutIsRefused)
{
    // Each case breaks one rule and, where it can, satisfies the others. Dimension 200 needs a
    // little over 800 bytes a vertex, so 2000 bytes cover two vertices and only the dimension
    // limit can refuse it. Four vertices of 16 bytes need 64 bytes, so 63 is one too few.
    const struct
    {
        const char* name;
        std::vector<ChannelInfo> channels;
        uint32_t vertexCount, dataSize;
        const char* message;
    } cases[] = {
        {"format code 4", {{0, 0, 4, 3}, {}, {0, 12, 2, 1}, {}, {}, {}}, 2, 64, "format outside the table"},
        {"format code 255", {{0, 0, 255, 3}, {}, {0, 12, 2, 1}, {}, {}, {}}, 2, 64, "format outside the table"},
        {"dimension 5", {{0, 0, 0, 5}, {}, {0, 12, 2, 1}, {}, {}, {}}, 2, 64, "dimension outside"},
        {"dimension 200 overflows the stride", {{0, 0, 0, 200}, {}, {0, 12, 2, 1}, {}, {}, {}}, 2, 2000,
         "dimension outside"},
        {"a present channel of dimension 0", {{0, 0, 0, 0}, {}, {0, 12, 2, 1}, {}, {}, {}}, 2, 64, "dimension outside"},
        {"bytes short of the layout", kPositionAndColor, 4, 63, "fewer bytes"},
        {"a vertex count beyond any buffer", kPositionAndColor, 0x7fffffff, 8, "larger than a buffer"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ovrintest::LogCapture log;
        VertexData data;
        // Filled beforehand so that the checks below prove a refused read clears the old contents,
        // rather than leaving 3 vertices or a half-read layout behind.
        ASSERT_TRUE(data.Resize(3, 0x01, SingleStreamLayout, FullPrecisionChannelFormats));
        const std::vector<uint8_t> bytes = StoredVertexData(0x05, c.vertexCount, c.channels, {0x05, 0, 0, 0}, c.dataSize);
        // The whole field is consumed, so the fields after it read right.
        EXPECT_EQ(serializetest::ReadField(bytes, data), bytes.size());
        EXPECT_TRUE(log.HasMessageContaining("The vertex data is corrupt"));
        EXPECT_TRUE(log.HasMessageContaining(c.message));
        EXPECT_EQ(data.GetDataPointer(), nullptr);
        EXPECT_EQ(data.GetVertexCount(), 0u);
        EXPECT_EQ(data.GetChannelMask(), 0u);
        EXPECT_EQ(data.GetDataSize(), 0u);
    }
}
}

namespace
{
// Positions, normals, colours, uvs, uv2s and tangents of five vertices in one full-precision stream.
struct BatchSource
{
    VertexData data;
    BatchSource()
    {
        EXPECT_TRUE(data.Resize(5, kSixChannels, SingleStreamLayout, FullPrecisionChannelFormats));
        for (uint32_t i = 0; i < data.GetDataSize() / 4; ++i)
        {
            // A vertex has 15 floats and the pattern repeats after 7, so neighbouring vertices
            // differ. Colours receive float bits as well, which is why they are later compared as
            // bytes.
            const float value = float(i % 7) - 2.5f;
            std::memcpy(data.GetDataPointer() + 4 * i, &value, 4);
        }
    }
    template <class T>
    StrideIterator<T> Channel(int channel, uint32_t mask) const
    {
        // A channel outside the mask is passed as an empty iterator; that is how
        // TransformVerticesForBatch learns to leave it out of the packed vertex.
        return (mask & (1u << channel)) != 0 ? data.MakeStrideIterator<T>(channel) : StrideIterator<T>();
    }
};

TEST(VertexDataBatch, BothPathsWritePackedChannelsInOrder)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(1, 2, 3));
    matrix.Get(0, 0) = 0.0f; // a quarter turn about z, no scale: both paths turn normals alike
    matrix.Get(1, 1) = 0.0f;
    matrix.Get(0, 1) = -1.0f;
    matrix.Get(1, 0) = 1.0f;
    BatchSource source;
    const struct
    {
        // All masks include position, which the checks below rely on. Mask 0x3f runs with the flag
        // both ways over the same source, so both paths have to produce the same packing.
        uint32_t mask;
        bool severalStreams;
    } cases[] = {{0x01, false}, {0x03, false}, {0x0f, false}, {0x3f, false}, {0x3f, true}, {0x15, false}, {0x23, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mask);
        // Five vertices with all channels take 300 bytes. The buffer has one more, and for every
        // mask the first byte after the packed vertices must still be 0xcd, which catches a write
        // past the end.
        std::vector<uint8_t> out(5 * 60 + 1, 0xcd);
        const size_t bytes = TransformVerticesForBatch(
            source.Channel<Vector3f>(kVertexChannelPosition, c.mask), source.Channel<Vector3f>(kVertexChannelNormal, c.mask),
            source.Channel<uint32_t>(kVertexChannelColor, c.mask), source.Channel<Vector2f>(kVertexChannelUV, c.mask),
            source.Channel<Vector2f>(kVertexChannelUV2, c.mask), source.Channel<Vector4f>(kVertexChannelTangent, c.mask),
            out.data(), matrix, 5, c.severalStreams);
        uint32_t stride = 0;
        for (int channel = 0; channel < 6; ++channel)
            if ((c.mask & (1u << channel)) != 0)
                stride += kDefaultVertexChannelSize[channel];
        // Absent channels leave no gap: mask 0x15 is position, colour and uv2, 12 + 4 + 8 = 24
        // bytes a vertex and 120 in all.
        ASSERT_EQ(bytes, size_t(5) * stride);
        EXPECT_EQ(out[bytes], 0xcd);
        for (uint32_t v = 0; v < 5; ++v)
        {
            const uint8_t* vertex = out.data() + v * stride;
            Vector3f p;
            std::memcpy(&p, vertex, 12);
            const Vector3f expected = matrix.MultiplyPoint3(source.data.MakeStrideIterator<Vector3f>(kVertexChannelPosition)[v]);
            EXPECT_NEAR(Magnitude(p - expected), 0.0f, 1e-5f) << v;
            size_t offset = 12;
            if (c.mask & 0x02)
            {
                Vector3f n;
                std::memcpy(&n, vertex + offset, 12);
                // Normals are directions, so they go through MultiplyVector3, without the
                // translation that MultiplyPoint3 adds to positions.
                const Vector3f expectedNormal = matrix.MultiplyVector3(source.data.MakeStrideIterator<Vector3f>(kVertexChannelNormal)[v]);
                EXPECT_NEAR(Magnitude(n - expectedNormal), 0.0f, 1e-5f) << v;
                offset += 12;
            }
            if (c.mask & 0x04)
            {
                EXPECT_EQ(std::memcmp(vertex + offset, &source.data.MakeStrideIterator<uint32_t>(kVertexChannelColor)[v], 4), 0);
                offset += 4;
            }
            if (c.mask & 0x08)
            {
                EXPECT_EQ(std::memcmp(vertex + offset, &source.data.MakeStrideIterator<Vector2f>(kVertexChannelUV)[v], 8), 0);
                offset += 8;
            }
            // The offset need not move on after uv2, since nothing behind it is read here; tangent
            // values are checked in the device batch test below.
            if (c.mask & 0x10)
                EXPECT_EQ(std::memcmp(vertex + offset, &source.data.MakeStrideIterator<Vector2f>(kVertexChannelUV2)[v], 8), 0);
        }
    }
}

// A mesh with tangents batched by the device: the bytes the vertex transformer writes, its tangents
// turned as each vertex alone is turned (w kept), on the vector path (one stream) and the general
// path (the skinned layout's two streams), rotated and rotated with scale.
TEST(VertexDataBatch, TheDeviceBatchWritesWhatTheTransformerWrites)
{
    constexpr uint32_t kCount = 7;
    Matrix4x4f rotated, scaled;
    // The four quaternion components of magnitude 0.5 have length 1, so this is a pure rotation
    // and the two matrices differ in scale alone.
    rotated.SetTRS(Vector3f(1.0f, -2.0f, 3.0f), Quaternionf(0.5f, -0.5f, 0.5f, 0.5f), Vector3f(1.0f, 1.0f, 1.0f));
    scaled.SetTRS(Vector3f(1.0f, -2.0f, 3.0f), Quaternionf(0.5f, -0.5f, 0.5f, 0.5f), Vector3f(2.0f, 2.0f, 2.0f));
    const struct
    {
        const char* name;
        const VertexStreamMasks& layout;
        bool severalStreams;
        const Matrix4x4f& matrix;
        // With the matrix scaled by 2, the one-stream path leaves tangents twice as long, while
        // the two-stream path divides the scale out again. Both paths agree when there is no
        // scale.
        float tangentScale; // of the matrix's scale, what the path leaves in the tangents
    } cases[] = {{"one stream, rotated", SingleStreamLayout, false, rotated, 1.0f},
                 {"two streams, rotated", SkinnedStreamLayout, true, rotated, 1.0f},
                 {"one stream, scaled", SingleStreamLayout, false, scaled, 2.0f},
                 {"two streams, scaled", SkinnedStreamLayout, true, scaled, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData mesh;
        ASSERT_TRUE(mesh.Resize(kCount, kSixChannels, c.layout, FullPrecisionChannelFormats));
        for (uint32_t i = 0; i < mesh.GetDataSize() / 4; ++i)
        {
            const float value = float(i % 11) * 0.37f - 1.5f;
            std::memcpy(mesh.GetDataPointer() + 4 * i, &value, 4);
        }
        const uint32_t stride = DefaultVertexStride(kSixChannels);
        // The second buffer is copied while both still hold only 0xcd, so comparing the whole
        // vectors later also covers the extra byte past the last vertex.
        std::vector<uint8_t> transformer(size_t(stride) * kCount + 1, 0xcd), batch(transformer);
        ASSERT_EQ(TransformVerticesForBatch(mesh.MakeStrideIterator<Vector3f>(kVertexChannelPosition),
                                            mesh.MakeStrideIterator<Vector3f>(kVertexChannelNormal),
                                            mesh.MakeStrideIterator<uint32_t>(kVertexChannelColor),
                                            mesh.MakeStrideIterator<Vector2f>(kVertexChannelUV),
                                            mesh.MakeStrideIterator<Vector2f>(kVertexChannelUV2),
                                            mesh.MakeStrideIterator<Vector4f>(kVertexChannelTangent),
                                            transformer.data(), c.matrix, kCount, c.severalStreams),
                  size_t(stride) * kCount);
        VertexBufferData data = {};
        std::memcpy(data.channels, mesh.GetChannels(), sizeof data.channels);
        std::memcpy(data.streams, mesh.GetStreams(), sizeof data.streams);
        // The descriptor copies the channel and stream tables but only points at the vertex bytes,
        // so the mesh has to outlive its use.
        data.buffer = mesh.GetDataPointer();
        data.dataSize = int(mesh.GetDataSize());
        data.vertexCount = int(kCount);
        // No path flag is passed here; the batcher has to tell one stream from two by the
        // descriptor itself. It returns a vertex count, whereas TransformVerticesForBatch returns
        // bytes.
        ASSERT_EQ(DynamicBatcher::TransformVertices(batch.data(), c.matrix, data, 0, kCount, kSixChannels), kCount);
        EXPECT_EQ(batch, transformer);

        const StrideIterator<Vector4f> tangents = mesh.MakeStrideIterator<Vector4f>(kVertexChannelTangent);
        for (uint32_t v = 0; v < kCount; ++v)
        {
            const Vector4f t = tangents[v];
            // The expected tangent uses the matrix without scale and then applies the factor the
            // path is known to leave, so one formula serves all four cases.
            const Vector3f alone = rotated.MultiplyVector3(Vector3f(t.x, t.y, t.z)) * c.tangentScale;
            Vector4f written;
            // The tangent is last in the packed vertex, so it fills the final 16 bytes: offsets 44
            // to 59 of a 60-byte stride.
            std::memcpy(&written, batch.data() + v * stride + stride - 16, 16);
            EXPECT_NEAR(Magnitude(Vector3f(written.x, written.y, written.z) - alone), 0.0f, 1e-5f) << v;
            EXPECT_EQ(std::memcmp(&written.w, &t.w, 4), 0) << v;
        }
    }
}

TEST(VertexDataBatch, TheGeneralPathDividesNormalsByTheScale)
{
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(2, 2, 2));
    BatchSource source;
    std::vector<uint8_t> out(5 * 60);
    // Colour and uv2 without uv take the general path.
    TransformVerticesForBatch(source.Channel<Vector3f>(kVertexChannelPosition, 0x17),
                              source.Channel<Vector3f>(kVertexChannelNormal, 0x17),
                              source.Channel<uint32_t>(kVertexChannelColor, 0x17), StrideIterator<Vector2f>(),
                              source.Channel<Vector2f>(kVertexChannelUV2, 0x17), StrideIterator<Vector4f>(), out.data(),
                              matrix, 5, false);
    Vector3f n;
    std::memcpy(&n, out.data() + 12, 12);
    const Vector3f original = source.data.MakeStrideIterator<Vector3f>(kVertexChannelNormal)[0];
    // The first normal is 0.5, 1.5, 2.5. The matrix alone would make it 1, 3, 5, and dividing by
    // the scale of 2 brings it back. Its length is not 1, so a path that normalized the result
    // would fail here as well.
    EXPECT_NEAR(Magnitude(n - original), 0.0f, 1e-6f);
}
}
