// The CPU copy of a buffered vertex buffer, the base's stream queries and quad index expansion.

#include "Runtime/GfxDevice/BufferedVBO.h"
#include "tests/GfxDevice/VertexDataChecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Drawing and device-loss overrides do nothing, so whatever a test observes comes from the base's
// own copying, mapping and stream queries.
class TestBufferedVBO : public BufferedVBO
{
public:
    void UpdateVertexData(const VertexBufferData& data) override { BufferAllStreams(data); }
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const VertexChannelAssigns&, uint32_t, uint32_t, int, uint32_t, uint32_t) override {}
    bool IsVertexBufferLost() const override { return false; }
    void MarkBuffersLost() override {}
    void Recreate() override {}
    bool MapVertexStream(VertexStreamData& out, int stream) override { return MapStream(out, stream); }
    void UnmapVertexStream(int stream) override { UnmapStream(stream); }
    void DrawCustomIndexed(const VertexChannelAssigns&, const uint16_t*, uint32_t, int, uint32_t, uint32_t,
                           uint32_t) override
    {
    }
    // Writes the mask straight into the base's stream table, which gives a stream channels without
    // buffering any vertices.
    void SetStreamChannels(int stream, uint32_t mask) { m_Streams[stream].channelMask = mask; }
};

// Stream 0: positions (stride 12); stream 1: colour and first texture coordinate (stride 12).
struct TwoStreams
{
    // data.buffer points into this vector, so the object must outlive each use of data, and a copy
    // of the struct would still point at the original's bytes.
    std::vector<uint8_t> bytes;
    VertexBufferData data = {};

    explicit TwoStreams(int vertexCount)
    {
        // 24 bytes a vertex: 12 for each of the two streams.
        bytes.resize(static_cast<size_t>(vertexCount) * 24);
        // Since 7 is odd, the pattern repeats only after 256 bytes. The 120 bytes of a five-vertex
        // block are all different, so a copy taken from a wrong offset fails the memcmp.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        // Each entry starts with the stream and the byte offset within its vertex: channel 3 lies
        // 4 bytes into stream 1, behind the colour.
        data.channels[0] = {0, 0, 0, 3};
        data.channels[2] = {1, 0, 2, 1};
        data.channels[3] = {1, 4, 0, 2};
        data.streams[0] = {1u, 0, 0, 12, 0};
        // Mask bits are channel numbers, here 2 and 3. The stream starts right after stream 0 with
        // no padding, at byte 60 for five vertices, whereas the copy rounds each stream up to 16.
        data.streams[1] = {(1u << 2) | (1u << 3), static_cast<uint32_t>(vertexCount) * 12, 0, 12, 0};
        data.buffer = bytes.data();
        data.dataSize = static_cast<int>(bytes.size());
        data.vertexCount = vertexCount;
    }
};
} // namespace

TEST(BufferedVBOTest, NonStaticStreamsCopyOnlyTheDynamicStreamAtTheStartOfTheCopy)
{
    TestBufferedVBO vbo;
    // Only stream 1 gets a mode; stream 0 keeps its default and is therefore left out below.
    vbo.SetVertexStreamMode(1, 2);
    TwoStreams streams(5);
    vbo.BufferNonStaticStreams(streams.data);

    EXPECT_EQ(vbo.GetStreamCopy(0).channelMask, 0u);
    EXPECT_EQ(vbo.GetStreamCopy(0).stride, 0);
    EXPECT_EQ(vbo.GetStreamCopy(1).offset, 0u);
    EXPECT_EQ(vbo.GetStreamCopy(1).channelMask, streams.data.streams[1].channelMask);
    EXPECT_EQ(vbo.GetUsedSize(), 64u); // 60 bytes rounded up to 16
    // The allocation is 16 bytes larger than the used size: 64 + 16.
    EXPECT_EQ(vbo.GetAllocatedSize(), 80u);
    EXPECT_EQ(vbo.GetRuntimeMemorySize(), 80);
    EXPECT_EQ(vbo.GetVertexCount(), 5);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(vbo.GetStreamData(1)) % 32, 0u);
    // The source still has stream 1 behind the 60 bytes of stream 0, though the copy has it at
    // offset 0.
    EXPECT_EQ(std::memcmp(vbo.GetStreamData(1), streams.bytes.data() + 60, 60), 0);
}

TEST(BufferedVBOTest, AllStreamsAreCopiedSixteenByteAlignedWithTheirChannels)
{
    TestBufferedVBO vbo;
    TwoStreams streams(3);
    vbo.BufferAllStreams(streams.data);
    EXPECT_EQ(vbo.GetStreamCopy(0).offset, 0u);
    EXPECT_EQ(vbo.GetStreamCopy(1).offset, 48u); // 36 rounded up
    // Both 36-byte streams take 48, and the extra 16 bytes are added once for the whole copy, not
    // per stream.
    EXPECT_EQ(vbo.GetAllocatedSize(), 48u + 48u + 16u);

    uint8_t* data[kVertexChannelCount];
    uint32_t strides[kVertexChannelCount];
    vbo.GetAllChannelData(data, strides);
    EXPECT_EQ(data[0], vbo.GetStreamData(0));
    EXPECT_EQ(data[3], vbo.GetStreamData(1) + 4);
    EXPECT_EQ(strides[3], 12u);
    // In this query an absent channel is recognisable by its null pointer and zero stride.
    EXPECT_EQ(data[1], nullptr);
    EXPECT_EQ(strides[1], 0u);
    // 36 bytes skip stream 0 and 4 skip the colour; the 8 compared are the first vertex's texture
    // coordinate.
    EXPECT_EQ(std::memcmp(data[3], streams.bytes.data() + 36 + 4, 8), 0);

    uint32_t offsets[kVertexChannelCount];
    vbo.GetAllChannelOffsets(offsets, strides);
    EXPECT_EQ(offsets[2], 48u);
    // Offsets count from the start of the copy: 48 for the stream plus 4 within the vertex.
    EXPECT_EQ(offsets[3], 52u);
    // Unlike the pointer query, this one gives an absent channel the same offset and stride as
    // channel 0, so a caller can't detect absence from these values.
    EXPECT_EQ(offsets[1], 0u); // absent: stream 0's fields
    EXPECT_EQ(strides[1], 12u);
}

TEST(BufferedVBOTest, TheCopyIsReallocatedOnlyWhenItsSizeChanges)
{
    TestBufferedVBO vbo;
    TwoStreams five(5);
    vbo.BufferAllStreams(five.data);
    const uint8_t* first = vbo.GetStreamData(0);
    vbo.BufferAllStreams(five.data);
    // An equal address shows that the second call wrote into the existing allocation.
    EXPECT_EQ(vbo.GetStreamData(0), first);

    TwoStreams two(2);
    vbo.BufferAllStreams(two.data);
    // 24 bytes a stream round up to 32. The size is compared rather than the address, because an
    // allocator may return the same address again.
    EXPECT_EQ(vbo.GetAllocatedSize(), 32u + 32u + 16u);
    EXPECT_EQ(std::memcmp(vbo.GetStreamData(1), two.bytes.data() + 24, 24), 0);
}

TEST(BufferedVBOTest, NullDataSetsUpTheLayoutWithoutCopying)
{
    TestBufferedVBO vbo;
    TwoStreams streams(4);
    streams.data.buffer = nullptr;
    vbo.BufferAllStreams(streams.data);
    EXPECT_TRUE(vbo.HasVertexCopy());
    // The offset comes from count and stride alone: 4 * 12 = 48, already a multiple of 16.
    EXPECT_EQ(vbo.GetStreamCopy(1).offset, 48u);
}

TEST(BufferedVBOTest, MappingNeedsANonStaticStreamAndACopy)
{
    TestBufferedVBO vbo;
    vbo.SetVertexStreamMode(1, 2);
    TwoStreams streams(4);
    vbo.BufferAllStreams(streams.data);

    VertexStreamData out = {};
    // Stream 0 is in the copy but has no non-static mode, so having data isn't enough, and the
    // refusal must not mark it as mapped.
    EXPECT_FALSE(vbo.MapVertexStream(out, 0));
    EXPECT_FALSE(vbo.IsVertexStreamMapped(0));

    ASSERT_TRUE(vbo.MapVertexStream(out, 1));
    EXPECT_EQ(out.buffer, vbo.GetStreamData(1));
    EXPECT_EQ(out.channelMask, streams.data.streams[1].channelMask);
    EXPECT_EQ(out.stride, 12u);
    EXPECT_EQ(out.vertexCount, 4u);
    EXPECT_TRUE(vbo.IsVertexStreamMapped(1));
    vbo.UnmapVertexStream(1);
    EXPECT_FALSE(vbo.IsVertexStreamMapped(1));

    // Dropping the copy frees its memory but keeps the vertex count. Stream 1 still has its mode,
    // so the failed mapping below is due to the missing copy alone.
    vbo.UnloadSourceVertices();
    EXPECT_FALSE(vbo.HasVertexCopy());
    EXPECT_EQ(vbo.GetRuntimeMemorySize(), 0);
    EXPECT_EQ(vbo.GetVertexCount(), 4);
    EXPECT_FALSE(vbo.MapVertexStream(out, 1));
    EXPECT_FALSE(vbo.IsVertexStreamMapped(1));
}

TEST(BufferedVBOTest, AStreamModeOutsideTheTableIsNotCopied)
{
    TestBufferedVBO vbo;
    vbo.SetVertexStreamMode(0, 200);
    TwoStreams streams(2);
    vbo.BufferAllStreams(streams.data);
    EXPECT_EQ(vbo.GetStreamCopy(0).channelMask, 0u);
    // With stream 0 skipped, stream 1 moves to the front; had it been copied, its 24 bytes would
    // have pushed stream 1 to 32.
    EXPECT_EQ(vbo.GetStreamCopy(1).offset, 0u);
}

TEST(VBOTest, AStreamWithAModeCountsOnlyWithChannels)
{
    TestBufferedVBO vbo;
    vbo.SetVertexStreamMode(2, 2);
    // The mode is set, but the channel mask is still zero, so the stream doesn't count.
    EXPECT_FALSE(vbo.HasStreamWithMode(2));
    vbo.SetStreamChannels(2, 1u);
    EXPECT_TRUE(vbo.HasStreamWithMode(2));
    EXPECT_FALSE(vbo.HasStreamWithMode(1));
}

TEST(VBOTest, QuadIndicesBecomeTwoTrianglesAsFarAsTheyFit)
{
    const uint16_t quads[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    struct Case
    {
        // A quad needs six 16-bit indices, 12 bytes. So 20 bytes hold one quad, 24 exactly two and
        // 11 none, while at 200 bytes the quad count is the limit.
        int destinationBytes, quadCount, written;
    } cases[] = {{20, 5, 1}, {24, 5, 2}, {200, 3, 3}, {200, 0, 0}, {11, 5, 0}};
    for (const Case& c : cases)
    {
        // 0xffff occurs nowhere in the source indices, so it marks elements that were not written.
        std::vector<uint16_t> out(32, 0xffff);
        EXPECT_EQ(DynamicVBO::CopyQuadIndices(out.data(), c.destinationBytes, quads, c.quadCount), c.written);
        for (int q = 0; q < c.written; ++q)
        {
            // Source indices run in sequence, so quad q starts at q * 4. Its triangles share the
            // diagonal from the first to the third corner: quad 1 gives 4, 5, 6 and 4, 6, 7.
            const uint16_t b = static_cast<uint16_t>(q * 4);
            const std::vector<uint16_t> expected = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2),
                                                    uint16_t(b + 3)};
            EXPECT_EQ(std::vector<uint16_t>(out.begin() + q * 6, out.begin() + q * 6 + 6), expected);
        }
        // The element just after the last whole quad must be untouched, which rules out a partly
        // written quad.
        EXPECT_EQ(out[static_cast<size_t>(c.written) * 6], 0xffff);
    }
}

TEST(BufferedVBOTest, DataThatDoesNotHoldItsLayoutLeavesTheCopyAsItWas)
{
    TestBufferedVBO vbo;
    TwoStreams streams(5);
    // A valid copy has to exist first, or a refused case would have nothing to preserve.
    ASSERT_TRUE(vbo.BufferAllStreams(streams.data));
    for (const ovrintest::VertexDataCase& c : ovrintest::kVertexDataCases)
    {
        SCOPED_TRACE(c.name);
        // Read again for each case, since an accepted one replaces the copy and so changes what
        // the next refusal must keep.
        const uint32_t allocated = vbo.GetAllocatedSize();
        const int vertexCount = vbo.GetVertexCount();
        const ovrintest::VertexDataForCase made = ovrintest::MakeVertexData(c);
        ovrintest::LogCapture log;
        EXPECT_EQ(vbo.BufferAllStreams(made.data), c.accepted);
        if (!c.accepted)
        {
            EXPECT_EQ(vbo.GetAllocatedSize(), allocated);
            EXPECT_EQ(vbo.GetVertexCount(), vertexCount);
        }
    }
}
