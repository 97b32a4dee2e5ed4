/*
 * Checks how Metal index data is split into draws and how its buffers are allocated and reused, by
 * reading the fake's call log, buffer bytes and reference counts. The fixture opens a frame before
 * each test and closes it afterwards, because the draws need a live render encoder. The ring is
 * reached through static calls, so its state is shared with the device that the fixture drives.
 */
#include "tests/Support/MetalTestPlatform.h"

#include "Runtime/GfxDevice/Metal/MetalIndexRing.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ovrintest
{
namespace
{
class MetalIndexRingTest : public MetalDeviceFixture
{
protected:
    void SetUp() override
    {
        platform->PrepareFrame();
        Device().BeginFrame();
        Device().BeforeDrawCall();
    }
    void TearDown() override
    {
        Device().PresentFrame(nullptr);
        platform->CommitFrame();
        MetalDeviceFixture::TearDown();
    }
};

// 20,000 quads are 120,000 triangle indices: two draws within the 64,000-index bound.
TEST_F(MetalIndexRingTest, LongQuadListsAreSplitWithinTheIndexBound)
{
    std::vector<uint16_t> quads(20000 * 4);
    // 80,000 values wrap past 65,535, but the quad compared below starts at 42,664, before the
    // wrap.
    for (size_t i = 0; i < quads.size(); ++i)
        quads[i] = static_cast<uint16_t>(i);
    fake.TakeLog();
    EXPECT_EQ(MetalDrawQuadIndices(GetMetalContext().renderEncoder, quads.data(), int(quads.size())), 40000);
    std::vector<std::string> draws;
    for (const std::string& line : fake.TakeLog())
        if (line.find("drawIndexedPrimitives:") != std::string::npos)
            draws.push_back(line);
    // Only whole quads go into a draw: 64,000 / 6 gives 10,666 quads or 63,996 indices, and the
    // other 9,334 quads make 56,004.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_NE(draws[0].find("3 63996 0"), std::string::npos);
    EXPECT_NE(draws[1].find("3 56004 0"), std::string::npos);
    // The second draw did not fit behind the first: a buffer of its own, from offset 0, whose
    // first triangle is the 10,666th quad's (a, b, c).
    metal::Id buffer = MetalDynamicIndexRing::CurrentBuffer();
    EXPECT_NE(draws[1].find(fake.Name(buffer) + " 0"), std::string::npos);
    const std::vector<uint8_t>& bytes = fake.Bytes(buffer);
    uint16_t first[6];
    std::memcpy(first, bytes.data(), sizeof(first));
    const uint16_t v = 10666 * 4;
    EXPECT_EQ(std::vector<uint16_t>(first, first + 6), (std::vector<uint16_t>{v, uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3)}));
}

TEST_F(MetalIndexRingTest, AllocationsBeyondTheBoundAreRefused)
{
    EXPECT_EQ(MetalDynamicIndexRing::Allocate(64001), nullptr);
    EXPECT_EQ(MetalDynamicIndexRing::Allocate(0), nullptr);
    EXPECT_NE(MetalDynamicIndexRing::Allocate(64000), nullptr);
}

TEST_F(MetalIndexRingTest, SlotsInFlightGetAFreshBuffer)
{
    MetalDynamicIndexRing::Allocate(6);
    metal::Id frameOne = MetalDynamicIndexRing::CurrentBuffer();
    // Held by the test so that the count can still be read once the ring has let go of the buffer.
    metal::Retain(frameOne);
    Device().SetCompletedFrame(0);
    MetalDynamicIndexRing::BeginFrame(4); // frame 1's slot, frame 1 not complete
    MetalDynamicIndexRing::Allocate(6);
    EXPECT_NE(MetalDynamicIndexRing::CurrentBuffer(), frameOne);
    EXPECT_EQ(fake.References(frameOne), 1); // only the test's reference is left
    metal::Release(frameOne);
    Device().SetCompletedFrame(4);
    metal::Id reused = MetalDynamicIndexRing::CurrentBuffer();
    // Frame 7 takes the same slot as frame 4, which is now complete, so its buffer is used again.
    MetalDynamicIndexRing::BeginFrame(7);
    MetalDynamicIndexRing::Allocate(6);
    EXPECT_EQ(MetalDynamicIndexRing::CurrentBuffer(), reused);
}
}
}
