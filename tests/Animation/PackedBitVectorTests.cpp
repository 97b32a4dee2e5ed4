/*
 * Checks the packed form of rotation curves, from single bit fields up to whole records. A curve
 * is compressed into separate vectors for times, values and slopes, some tests look at their exact
 * bits, and decompression must rebuild the keys or refuse the record. Times, rotations and slopes
 * lose precision in different ways, so the tolerances follow the step size of the vector under
 * test. The last tests cover the stored byte layout and the bit reader on its own.
 */
#include "Runtime/Animation/Clips/CompressedAnimationCurve.h"
#include "tests/Animation/AnimationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

using namespace animationtest;

namespace
{
QuaternionCurveRecord RotationRecord(std::initializer_list<float> times, const Quaternionf& value = Quaternionf(0, 0, 0, 1))
{
    QuaternionCurveRecord record;
    record.path = "Root/Arm";
    for (float t : times)
        record.curve.m_Curve.PushBack(QuaternionCurve::Keyframe(t, value));
    // The keys went straight into m_Curve, so anything the curve has cached must be dropped before
    // it is used.
    record.curve.InvalidateCache();
    return record;
}
} // namespace

// Times 0, 0.5 and 1 become hundredths 0, 50 and 100, stored as the differences 0, 50 and 50. The
// largest, 50, needs 6 bits, so three items fill 18 bits, or three bytes. Items are laid down from
// the lowest bit: 50 << 6 | 50 << 12 = 0x32C80, written low byte first.
TEST(PackedBitVector, TimesPackToHundredthsAsDifferences)
{
    CompressedAnimationCurve compressed;
    CompressQuaternionCurve(compressed, RotationRecord({0, 0.5f, 1}));
    uint32_t items[3];
    ASSERT_EQ(compressed.m_Times.Unpack(items, 3), 3u);
    EXPECT_EQ(items[0], 0u);
    EXPECT_EQ(items[1], 50u);
    EXPECT_EQ(items[2], 50u);
    EXPECT_EQ(compressed.m_Times.m_BitSize, 6);
    EXPECT_EQ(compressed.m_Times.m_Data, Bytes({0x80, 0x2C, 0x03}));
    QuaternionCurveRecord expanded;
    ASSERT_TRUE(DecompressQuaternionCurve(compressed, expanded));
    ASSERT_EQ(expanded.curve.GetKeyCount(), 3);
    EXPECT_EQ(expanded.curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(expanded.curve.GetKey(1).time, 0.5f);
    EXPECT_EQ(expanded.curve.GetKey(2).time, 1.0f);
    EXPECT_EQ(expanded.path, "Root/Arm");
}

// 0.016 is 1.6 hundredths and is cut to 1, so it returns as 0.01. A curve starting at −1 is moved
// to start at 0: its keys −1 and 0 return as 0 and 1, and the difference of 100 needs 7 bits.
TEST(PackedBitVector, TimesRoundDownAndShiftPastNegativeKeys)
{
    struct Case
    {
        std::initializer_list<float> times;
        std::vector<float> expanded;
        uint8_t bitSize;
    };
    const Case cases[] = {
        {{0.016f}, {0.01f}, 1},
        {{-1, 0}, {0, 1}, 7},
        {{0}, {0}, 0},
    };
    for (const Case& c : cases)
    {
        CompressedAnimationCurve compressed;
        CompressQuaternionCurve(compressed, RotationRecord(c.times));
        EXPECT_EQ(compressed.m_Times.m_BitSize, c.bitSize);
        QuaternionCurveRecord expanded;
        ASSERT_TRUE(DecompressQuaternionCurve(compressed, expanded));
        ASSERT_EQ(size_t(expanded.curve.GetKeyCount()), c.expanded.size());
        for (size_t i = 0; i < c.expanded.size(); ++i)
            EXPECT_FLOAT_EQ(expanded.curve.GetKey(int(i)).time, c.expanded[i]);
    }
    CompressedAnimationCurve single;
    CompressQuaternionCurve(single, RotationRecord({0}));
    EXPECT_TRUE(single.m_Times.m_Data.empty()) << "one item 0 takes no bits";
}

// The low two bits of a word name the omitted largest component and the third bit holds its sign,
// which is why w = 1 and w = −1 differ only there. The other three fill 9, 10 and 10 bits, mapped
// from −1..1 to 0..1 and cut down: 0.5 becomes 0.75, and 0.75 × 511 is stored as 383.
TEST(PackedBitVector, RotationsPackIntoThirtyTwoBitGroups)
{
    EXPECT_EQ(PackedQuatVector::PackQuaternion(Quaternionf(0, 0, 0, 1)), 0x7FDFF7FBu);
    EXPECT_EQ(PackedQuatVector::PackQuaternion(Quaternionf(0, 0, 0, -1)), 0x7FDFF7FFu);
    PackedQuatVector identity;
    const Quaternionf one(0, 0, 0, 1);
    identity.Pack(&one, 1);
    EXPECT_EQ(identity.m_Data, Bytes({0xFB, 0xF7, 0xDF, 0x7F}));
    // Zero has no exact code: 0.5 × 511 is cut to 255, which expands to 2 × 255 / 511 − 1 =
    // −0.00196. The 10-bit fields miss by half as much, and w is recovered from the unit length.
    const Quaternionf back = PackedQuatVector::UnpackQuaternion(0x7FDFF7FB);
    EXPECT_NEAR(back.x, -0.00196, 1e-5);
    EXPECT_NEAR(back.y, -0.00098, 1e-5);
    EXPECT_NEAR(back.z, -0.00098, 1e-5);
    EXPECT_NEAR(back.w, 0.999997, 1e-6);

    // Ties go to the earlier component: x is omitted, y takes 9 bits, z and w 10.
    const uint32_t half = PackedQuatVector::PackQuaternion(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(half & 7, 0u);
    EXPECT_EQ((half >> 3) & 0x1FF, uint32_t(0.75f * 511));
    EXPECT_EQ((half >> 12) & 0x3FF, uint32_t(0.75f * 1023));
    EXPECT_EQ(half >> 22, uint32_t(0.75f * 1023));
    const Quaternionf halfBack = PackedQuatVector::UnpackQuaternion(half);
    EXPECT_NEAR(halfBack.x, 0.5f, 0.003f);
    EXPECT_NEAR(halfBack.w, 0.5f, 0.003f);
}

// Three keys with four components give 12 items while out slopes equal in slopes. One differing
// key is enough to store both sides for the whole curve, which makes 24.
TEST(PackedBitVector, SlopesStoreInSlopesAloneWhenEveryKeyMatches)
{
    QuaternionCurveRecord record = RotationRecord({0, 1, 2});
    for (uint32_t i = 0; i < 3; ++i)
        record.curve.m_Curve[i].inSlope = record.curve.m_Curve[i].outSlope = Quaternionf(float(i), -1, 0.5f, 2);
    CompressedAnimationCurve compressed;
    CompressQuaternionCurve(compressed, record);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 12u);
    EXPECT_EQ(compressed.m_Slopes.m_BitSize, 6);
    QuaternionCurveRecord expanded;
    ASSERT_TRUE(DecompressQuaternionCurve(compressed, expanded));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(expanded.curve.GetKey(i).outSlope, expanded.curve.GetKey(i).inSlope);

    record.curve.m_Curve[1].outSlope = Quaternionf(3, 3, 3, 3);
    // Both objects are reused, so compressing has to replace the earlier contents rather than add
    // to them.
    CompressQuaternionCurve(compressed, record);
    EXPECT_EQ(compressed.m_Slopes.m_NumItems, 24u);
    ASSERT_TRUE(DecompressQuaternionCurve(compressed, expanded));
    // The slopes now span −1 to 3, and 6 bits split that into 63 steps of about 0.063; the
    // tolerance of 0.07 is just over one step.
    EXPECT_NEAR(expanded.curve.GetKey(1).outSlope.x, 3, 0.07f);
    EXPECT_NEAR(expanded.curve.GetKey(2).outSlope.x, 2, 0.07f);
    EXPECT_NEAR(expanded.curve.GetKey(0).outSlope.y, -1, 0.07f);
}

// Slopes keep 6 bits per item even without any spread: one key has 4 components, so 24 bits make
// the three zero bytes. The expanded slope must be exactly zero, hence no tolerance.
TEST(PackedBitVector, AllZeroSlopesStoreRangeZeroAndExpandToZero)
{
    CompressedAnimationCurve compressed;
    CompressQuaternionCurve(compressed, RotationRecord({0}));
    EXPECT_EQ(compressed.m_Slopes.m_Range, 0.0f);
    EXPECT_EQ(compressed.m_Slopes.m_Start, 0.0f);
    EXPECT_EQ(compressed.m_Slopes.m_Data, Bytes({0, 0, 0}));
    QuaternionCurveRecord expanded;
    ASSERT_TRUE(DecompressQuaternionCurve(compressed, expanded));
    EXPECT_EQ(expanded.curve.GetKey(0).inSlope, Quaternionf(0, 0, 0, 0));
}

// Packing never makes such records; expanded to the smallest count they used to play a curve
// other than the one stored.
TEST(PackedBitVector, RecordsWhoseItemCountsDisagreeOrOutrunTheirDataAreRefused)
{
    CompressedAnimationCurve compressed;
    CompressQuaternionCurve(compressed, RotationRecord({0, 0.5f, 1, 1.5f}));
    struct Case
    {
        const char* what;
        void (*damage)(CompressedAnimationCurve&);
    };
    const Case cases[] = {
        {"more values than times", [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = 2; }},
        {"fewer values than times", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 3; }},
        {"slopes for neither one nor two per key", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 12; }},
        {"counts past the data", [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = 1000000; c.m_Values.m_NumItems = 1000000; }},
        {"values data cut", [](CompressedAnimationCurve& c) { c.m_Values.m_Data.resize(9); }},
        {"slopes cut", [](CompressedAnimationCurve& c) { c.m_Slopes.m_Data.resize(3); }},
        {"no slopes", [](CompressedAnimationCurve& c) { c.m_Slopes = PackedFloatVector(); }},
        {"items of no bits claiming billions",
         [](CompressedAnimationCurve& c) {
             // Items of zero bits need no data, so the length of the data cannot limit how many
             // are claimed.
             c.m_Times = PackedIntVector();
             c.m_Times.m_NumItems = 0xFFFFFFFFu;
             c.m_Slopes.m_BitSize = 0;
             // This is 8 × 0xFFFFFFFF cut to 32 bits, so a check done in 32-bit arithmetic would
             // see two slopes per key.
             c.m_Slopes.m_NumItems = 0xFFFFFFF8u;
         }},
        {"a times bit size of 33", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 33; }},
        {"a times bit size of 255", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 255; }},
        {"a slopes bit size of 40", [](CompressedAnimationCurve& c) { c.m_Slopes.m_BitSize = 40; }},
    };
    // The undamaged record must expand first; otherwise the refusals below would prove nothing
    // about the damage.
    QuaternionCurveRecord sound;
    ASSERT_TRUE(DecompressQuaternionCurve(compressed, sound));
    EXPECT_EQ(sound.curve.GetKeyCount(), 4);
    for (const Case& c : cases)
    {
        CompressedAnimationCurve damaged = compressed;
        c.damage(damaged);
        // Starting with two keys shows that a refusal clears the output instead of leaving the old
        // curve in place.
        QuaternionCurveRecord expanded = RotationRecord({0, 1});
        EXPECT_FALSE(DecompressQuaternionCurve(damaged, expanded)) << c.what;
        EXPECT_EQ(expanded.curve.GetKeyCount(), 0) << c.what << ": refused as an empty curve";
    }
}

// The item count and the data length take four bytes each. A zero byte pads the three data bytes
// to a multiple of four, and the bit size is padded the same way.
TEST(PackedBitVector, StoredFormsFollowTheirFieldOrder)
{
    PackedIntVector ints;
    const uint32_t values[3] = {0, 50, 50};
    ints.Pack(values, 3);
    EXPECT_EQ(WriteField(ints), Bytes({3, 0, 0, 0, 3, 0, 0, 0, 0x80, 0x2C, 0x03, 0, 6, 0, 0, 0}));
    PackedIntVector back;
    std::vector<uint8_t> stored = WriteField(ints);
    // The returned count covers the whole buffer, so the reader also consumes the final padding.
    EXPECT_EQ(ReadField(stored, back), stored.size());
    EXPECT_EQ(back.m_Data, ints.m_Data);
    EXPECT_EQ(back.m_BitSize, 6);
}

TEST(PackedBitVector, ItemsOfEveryWidthReadBackAtEveryPlace)
{
    // Packed items are read a word at a time away from the stream's end and byte by byte near it:
    // both must give every item of every width, and neither reads past the data (ASan sees the
    // exact-size copy).
    for (uint32_t bits = 1; bits <= kMaxPackedBitSize; ++bits)
    {
        // With 37 items, odd widths start items at all eight bit offsets within a byte; at one bit
        // the whole stream is only five bytes.
        std::vector<uint32_t> values(37);
        uint32_t state = 0x9E3779B9u * bits;
        for (uint32_t& value : values)
        {
            state = state * 1664525u + 1013904223u;
            // Shifting a 32-bit value by 32 is undefined, so the full width skips the mask.
            value = bits == 32 ? state : state & ((1u << bits) - 1u);
        }
        PackedIntVector packed;
        packed.Pack(values.data(), uint32_t(values.size()));
        ASSERT_EQ(packed.m_BitSize, std::bit_width(*std::max_element(values.begin(), values.end()))) << bits;
        std::vector<uint32_t> read(values.size());
        ASSERT_EQ(packed.Unpack(read.data(), uint32_t(read.size())), values.size());
        EXPECT_EQ(read, values) << bits << " bits";
        const std::unique_ptr<uint8_t[]> exact(new uint8_t[packed.m_Data.size()]);
        std::copy(packed.m_Data.begin(), packed.m_Data.end(), exact.get());
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(ReadPackedBits(exact.get(), packed.m_Data.size(), uint64_t(i) * packed.m_BitSize, packed.m_BitSize),
                      values[i])
                << bits << " bits, item " << i;
    }
}
