// The blob writer: structure placement, offset pointers and their slots, byte order, de-duplication.

#include "Runtime/AssetFiles/BlobWrite/BlobWrite.h"

#include <gtest/gtest.h>

using Bytes = std::vector<uint8_t>;

namespace
{
Bytes Slice(const Bytes& blob, size_t at, size_t count)
{
    return Bytes(blob.begin() + at, blob.begin() + at + count);
}
}

TEST(BlobWrite, BeginStructAlignsAndZeroFills)
{
    Bytes blob(10, 0xEE);
    BlobWrite writer(blob, 0, -2);
    writer.BeginStruct(12, nullptr, 4);
    EXPECT_EQ(12u, writer.Top().offset);
    EXPECT_EQ(0u, writer.Top().cursor);
    ASSERT_EQ(24u, blob.size());
    EXPECT_EQ(Bytes(14, 0), Slice(blob, 10, 14));
    EXPECT_EQ(24u, blob.capacity()) << "structures grow the buffer exactly";
    EXPECT_FALSE(writer.HasPointee());
}

TEST(BlobWrite, NullPointer)
{
    Bytes blob;
    BlobWrite writer(blob, 0, 1);
    EXPECT_TRUE(writer.HasPointee()) << "set after construction";
    writer.BeginStruct(8, nullptr, 4);
    BlobWrite::PointerTarget record{1, 2, 3};
    blob[0] = 0x55;
    writer.WriteOffsetPtr(false, &record, 4);
    EXPECT_EQ(Bytes(4, 0), Slice(blob, 0, 4));
    EXPECT_EQ(0xFFFFFu, record.pointerPosition);
    EXPECT_EQ(0xFFFFFu, record.targetPosition);
    EXPECT_EQ(0xFFFFFu, record.sizeBeforeTarget);
    EXPECT_FALSE(writer.HasPointee());
    EXPECT_EQ(4u, writer.Top().cursor);
}

TEST(BlobWrite, PointerValueIsTheDistanceToTheAlignedTarget)
{
    // A pointer at blob position 8 in a 20-byte blob, target aligned to 16: target 32, value 24.
    Bytes blob;
    BlobWrite writer(blob, 0, 1);
    writer.BeginStruct(20, nullptr, 4);
    writer.Top().cursor = 8;
    BlobWrite::PointerTarget record{};
    writer.WriteOffsetPtr(true, &record, 16);
    EXPECT_TRUE(writer.HasPointee());
    EXPECT_EQ((Bytes{24, 0, 0, 0}), Slice(blob, 8, 4));
    EXPECT_EQ(8u, record.pointerPosition);
    EXPECT_EQ(32u, record.targetPosition);
    EXPECT_EQ(20u, record.sizeBeforeTarget);
    writer.BeginStruct(4, nullptr, 16);
    EXPECT_EQ(32u, writer.Top().offset);
    EXPECT_EQ(2u, writer.ContextDepth());
    writer.EndStruct();
    EXPECT_EQ(1u, writer.ContextDepth());
}

TEST(BlobWrite, PointerSlotsPerTarget)
{
    // Two consecutive pointers to targets at 24, written into a 24-byte structure.
    const struct
    {
        int target;
        uint32_t options;
        size_t slot;
        Bytes first; // the first slot's bytes
    } cases[] = {
        {1, 0, 4, {24, 0, 0, 0}},
        {1, BlobWrite::kSwapBytes, 4, {0, 0, 0, 24}},
        {-2, 0, 8, {24, 0, 0, 0, 0, 0, 0, 0}},
        {19, 0, 8, {24, 0, 0, 0, 0, 0, 0, 0}},
        {25, BlobWrite::kSwapBytes, 8, {0, 0, 0, 0, 0, 0, 0, 24}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "target " << c.target << " options " << c.options);
        Bytes blob;
        BlobWrite writer(blob, c.options, c.target);
        EXPECT_EQ(c.target == -2, writer.UsesWideLayout());
        writer.BeginStruct(24, nullptr, 8);
        writer.WriteOffsetPtr(true, nullptr, 4);
        EXPECT_EQ(c.slot, writer.Top().cursor);
        writer.WriteOffsetPtr(true, nullptr, 4);
        EXPECT_EQ(2 * c.slot, writer.Top().cursor);
        EXPECT_EQ(c.first, Slice(blob, 0, c.slot));
        // The second pointer lies one slot further on, so its target is one slot nearer.
        Bytes second = c.first;
        for (uint8_t& byte : second)
            if (byte == 24)
                byte = static_cast<uint8_t>(24 - c.slot);
        EXPECT_EQ(second, Slice(blob, c.slot, c.slot));
    }
}

TEST(BlobWrite, ReuseIdenticalDataOnlyWhenSwitchedOn)
{
    for (bool enabled : {false, true})
    {
        SCOPED_TRACE(enabled);
        Bytes blob;
        BlobWrite writer(blob, 0, 1);
        writer.SetReuseIdenticalData(enabled);
        writer.BeginStruct(8, nullptr, 4); // two pointers
        writer.WriteOffsetPtr(true, nullptr, 4);
        writer.BeginStruct(4, nullptr, 4); // first pointee at 8
        blob[8] = 7;
        writer.EndStruct();
        BlobWrite::PointerTarget record{};
        writer.WriteOffsetPtr(true, &record, 4);
        writer.BeginStruct(4, nullptr, 4); // an identical second pointee at 12
        blob[12] = 7;
        writer.EndStruct();
        writer.ReuseIdenticalData(record, 4);
        if (enabled)
        {
            EXPECT_EQ(12u, blob.size());
            EXPECT_EQ((Bytes{4, 0, 0, 0}), Slice(blob, 4, 4)); // now points at 8 from 4
        }
        else
        {
            EXPECT_EQ(16u, blob.size());
            EXPECT_EQ((Bytes{8, 0, 0, 0}), Slice(blob, 4, 4));
        }
    }
}
