/*
 * Exercises gradients from key setup through the merged lookup table to their stored form. Most
 * tests fill a gradient through its setters, build the optimized table from it and compare times,
 * packed colours or evaluated colours with values worked out by hand. The transfer tests write a
 * gradient to bytes, sometimes alter or cut those bytes, and read them back to see which key
 * counts and keys result. Colour keys and alpha keys are separate tracks with their own times, and
 * they meet only in the built table.
 */
#include "tests/ObjectModel/MathTransferDoubles.h"

#include "Runtime/ObjectModel/Math/Gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

using namespace mathtest;

namespace
{
const ColorRGBA32 kWhite(255, 255, 255, 255);
const ColorRGBA32 kBlack(0, 0, 0, 255);

// Puts the first colour at time 0 and the second at 65535, the two ends of the time range. The
// alpha keys come from the same colours and sit at the same times, so the built table has two
// entries unless a test replaces one track.
Gradient TwoColors(ColorRGBA32 from, ColorRGBA32 to)
{
    Gradient gradient;
    ColorRGBA32 colors[2] = {from, to};
    uint16_t times[2] = {0, 65535};
    uint8_t alphas[2] = {from.a, to.a};
    gradient.SetColorKeys(colors, times, 2);
    gradient.SetAlphaKeys(alphas, times, 2);
    return gradient;
}

std::vector<uint8_t> Serialize(Gradient& gradient)
{
    ByteWriter writer;
    writer.Transfer(gradient, "gradient");
    return writer.Bytes();
}

Gradient Deserialize(const std::vector<uint8_t>& bytes)
{
    Gradient gradient;
    ByteReader reader(bytes);
    reader.Transfer(gradient, "gradient");
    // This is an EXPECT because the ASSERT macros return without a value and cannot be used in a
    // function that returns a gradient.
    EXPECT_EQ(reader.Position(), 68u);
    return gradient;
}

// Eight colours of 4 bytes take 32 bytes, and eight colour times plus eight alpha times of 2 bytes
// take another 32, so the two count bytes follow at 64 and 65.
constexpr size_t kColorCountOffset = 64, kAlphaCountOffset = 65;
}

TEST(GradientBuild, RecordLayout)
{
    // The layout is checked while compiling, so a moved or resized field stops the build; at run
    // time there is nothing left to test.
    static_assert(offsetof(Gradient, m_ColorTimes) == Gradient::kMaxKeys * sizeof(ColorRGBA32));
    static_assert(offsetof(Gradient, m_AlphaTimes) == offsetof(Gradient, m_ColorTimes) + Gradient::kMaxKeys * 2);
    static_assert(offsetof(Gradient, m_NumAlphaKeys) == offsetof(Gradient, m_NumColorKeys) + 1);
    static_assert(offsetof(OptimizedGradient, keyCount) == 3 * OptimizedGradient::kMaxKeys * sizeof(uint32_t));
    SUCCEED();
}

TEST(GradientBuild, DefaultGradient)
{
    Gradient gradient;
    EXPECT_EQ(gradient.GetNumColorKeys(), 2);
    EXPECT_EQ(gradient.GetNumAlphaKeys(), 2);
    EXPECT_EQ(gradient.m_Keys[2], ColorRGBA32(0, 0, 0, 0));

    OptimizedGradient optimized;
    OptimizedGradient::Build(gradient, optimized);
    ASSERT_EQ(optimized.keyCount, 2u);
    EXPECT_EQ(optimized.times[0], 0u);
    EXPECT_EQ(optimized.times[1], 65535u);
    EXPECT_EQ(optimized.colors[0], 0xFFFFFFFFu);
    EXPECT_EQ(optimized.colors[1], 0xFFFFFFFFu);
    EXPECT_EQ(optimized.reciprocals[1], 257u);
}

TEST(GradientBuild, KeyTimesMergeOnce)
{
    // The second case shares the times 1000 and 65535 between the tracks, so five keys merge into
    // three. The third gives its colour keys in descending order and still expects ascending
    // times. The last has no time in common and reaches 16 entries, the most that two tracks of
    // eight keys can give.
    struct Case
    {
        std::vector<uint16_t> colorTimes, alphaTimes, merged;
    } cases[] = {
        {{0, 65535}, {0, 32768}, {0, 32768, 65535}},
        {{0, 1000, 65535}, {1000, 65535}, {0, 1000, 65535}},
        {{65535, 0}, {0, 65535}, {0, 65535}},
        {{0, 10, 20, 30, 40, 50, 60, 70}, {5, 15, 25, 35, 45, 55, 65, 75},
         {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75}},
    };
    for (const Case& c : cases)
    {
        Gradient gradient;
        std::vector<ColorRGBA32> colors(c.colorTimes.size(), kWhite);
        std::vector<uint8_t> alphas(c.alphaTimes.size(), 255);
        gradient.SetColorKeys(colors.data(), c.colorTimes.data(), int(colors.size()));
        gradient.SetAlphaKeys(alphas.data(), c.alphaTimes.data(), int(alphas.size()));
        OptimizedGradient optimized;
        OptimizedGradient::Build(gradient, optimized);
        // Only the first keyCount entries belong to the result, so the comparison stops there.
        std::vector<uint16_t> merged(optimized.times, optimized.times + optimized.keyCount);
        EXPECT_EQ(merged, c.merged);
    }
}

TEST(GradientBuild, ColoursAreBlendedWithFloorRounding)
{
    Gradient gradient = TwoColors(kBlack, kWhite);
    uint8_t alphas[2] = {255, 0};
    uint16_t alphaTimes[2] = {0, 32768};
    // The alpha key at 32768 matches no colour key, which forces a third table entry whose colour
    // has to be blended between black and white.
    gradient.SetAlphaKeys(alphas, alphaTimes, 2);
    OptimizedGradient optimized;
    OptimizedGradient::Build(gradient, optimized);
    ASSERT_EQ(optimized.keyCount, 3u);
    ColorRGBA32 middle = ColorRGBA32::FromPacked(optimized.colors[1]);
    EXPECT_EQ(middle, ColorRGBA32(127, 127, 127, 0)); // f = 128; 255 * 128 / 256 = 127.5 rounds down
    EXPECT_EQ(ColorRGBA32::FromPacked(optimized.colors[0]), kBlack);
    EXPECT_EQ(ColorRGBA32::FromPacked(optimized.colors[2]), ColorRGBA32(255, 255, 255, 0)); // alpha held at 0

    // Falling channels round down too: 255 - 127.5 gives 127.
    OptimizedGradient falling;
    OptimizedGradient::Build(TwoColors(kWhite, kBlack), falling);
    // Both tracks use the times 0 and 65535 here, so there is no middle entry to look at until the
    // alpha key at 32768 is set below.
    EXPECT_EQ(falling.keyCount, 2u);
    Gradient withMiddle = TwoColors(kWhite, kBlack);
    uint16_t middleTimes[2] = {0, 32768};
    uint8_t opaque[2] = {255, 255};
    withMiddle.SetAlphaKeys(opaque, middleTimes, 2);
    OptimizedGradient::Build(withMiddle, falling);
    EXPECT_EQ(ColorRGBA32::FromPacked(falling.colors[1]).r, 127);
}

TEST(GradientBuild, EvaluateInterpolatesTheTable)
{
    Gradient gradient = TwoColors(ColorRGBA32(0, 100, 200, 255), ColorRGBA32(200, 100, 0, 255));
    OptimizedGradient optimized;
    OptimizedGradient::Build(gradient, optimized);
    EXPECT_EQ(optimized.Evaluate(0), ColorRGBA32(0, 100, 200, 255));
    EXPECT_EQ(optimized.Evaluate(1), ColorRGBA32(200, 100, 0, 255));
    EXPECT_EQ(optimized.Evaluate(-3), optimized.Evaluate(0));
    EXPECT_EQ(optimized.Evaluate(7), optimized.Evaluate(1));
    // Green is 100 at both ends and must come out exact, while red and blue run between 0 and 200
    // and may land one off through rounding.
    ColorRGBA32 half = optimized.Evaluate(0.5f);
    EXPECT_NEAR(half.r, 100, 1);
    EXPECT_EQ(half.g, 100);
    EXPECT_NEAR(half.b, 100, 1);
    // Ordered comparisons with NaN are false, so it can slip past a range check that catches -3
    // and 7; it has to give the start colour.
    EXPECT_EQ(optimized.Evaluate(NAN), optimized.Evaluate(0));
}

TEST(GradientTransfer, FieldsInOrderWithTheirFlags)
{
    Gradient gradient;
    FieldRecorder recorder;
    gradient.Transfer(recorder);
    const auto& fields = recorder.Fields();
    // Each of the eight keys records three entries: its header, its version and its rgba value.
    // That puts the colour times at index 24, the alpha times at 32, the counts at 40 and the
    // alignment at 42, 43 entries in all.
    ASSERT_EQ(fields.size(), 8 * 3 + 8 + 8 + 2 + 1u);
    EXPECT_EQ(fields[0], "key0 [1] : ColorRGBA");
    EXPECT_EQ(fields[1], "key0/version 2");
    EXPECT_EQ(fields[2], "key0/rgba [1]");
    EXPECT_EQ(fields[23], "key7/rgba [1]");
    EXPECT_EQ(fields[24], "ctime0 [1]");
    EXPECT_EQ(fields[32], "atime0 [1]");
    EXPECT_EQ(fields[40], "m_NumColorKeys [1]");
    EXPECT_EQ(fields[41], "m_NumAlphaKeys [1]");
    EXPECT_EQ(fields[42], "align");
}

TEST(GradientTransfer, BinaryFormRoundTrips)
{
    Gradient gradient = TwoColors(ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8));
    std::vector<uint8_t> bytes = Serialize(gradient);
    ASSERT_EQ(bytes.size(), 68u); // 66 bytes and 2 of padding
    EXPECT_EQ(bytes[0], 1);       // colours as their raw bytes r, g, b, a
    EXPECT_EQ(bytes[3], 4);
    EXPECT_EQ(bytes[4], 5);
    EXPECT_EQ(bytes[32 + 2], 0xFF); // ctime1 = 65535, little-endian
    EXPECT_EQ(bytes[kColorCountOffset], 2);
    EXPECT_EQ(bytes[66], 0);

    Gradient back = Deserialize(bytes);
    // The comparison ends with the last count byte, because padding after it in the struct would
    // have no defined content.
    EXPECT_EQ(std::memcmp(&back, &gradient, offsetof(Gradient, m_NumAlphaKeys) + 1), 0);
}

TEST(GradientTransfer, KeyCountsFromDataAreRepairedAndBounded)
{
    // Stored counts below 2 become 2, counts above 8 become 8 and those between are kept, each
    // track on its own: {2, 1} changes only the alpha count and {5, 3} stays as it is.
    struct Case
    {
        uint8_t storedColorCount, storedAlphaCount;
        int colorCount, alphaCount;
    } cases[] = {
        {1, 2, 2, 2}, {0, 0, 2, 2}, {2, 1, 2, 2}, {9, 8, 8, 8}, {255, 200, 8, 8}, {5, 3, 5, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.storedColorCount) << " " << int(c.storedAlphaCount));
        Gradient source = TwoColors(ColorRGBA32(10, 20, 30, 40), ColorRGBA32(50, 60, 70, 80));
        std::vector<uint8_t> bytes = Serialize(source);
        bytes[kColorCountOffset] = c.storedColorCount;
        bytes[kAlphaCountOffset] = c.storedAlphaCount;
        Gradient read = Deserialize(bytes);
        EXPECT_EQ(read.GetNumColorKeys(), c.colorCount);
        EXPECT_EQ(read.GetNumAlphaKeys(), c.alphaCount);
        OptimizedGradient optimized;
        OptimizedGradient::Build(read, optimized); // must stay within the eight keys
        EXPECT_LE(optimized.keyCount, 16u);
        if (c.storedColorCount < 2)
        {
            EXPECT_EQ(read.m_ColorTimes[0], 0);
            EXPECT_EQ(read.m_ColorTimes[1], 65535);
            EXPECT_EQ(read.m_Keys[1].r, 10); // the first key's colour spans the gradient
            EXPECT_EQ(read.m_Keys[1].b, 30);
            // With stored counts {1, 2} the alpha track is intact and key 1 keeps 80; with {0, 0}
            // it takes the first key's 40.
            EXPECT_EQ(read.m_Keys[1].a, c.storedAlphaCount < 2 ? 40 : 80); // alpha repaired on its own
        }
    }
}

TEST(GradientTransfer, TruncatedDataReadsAsZerosAndIsRepaired)
{
    Gradient source;
    std::vector<uint8_t> bytes = Serialize(source);
    // Twenty bytes hold just the first five colours. The counts at 64 and 65 lie past the end,
    // read as zero and are then raised to 2.
    bytes.resize(20);
    Gradient read;
    ByteReader reader(bytes);
    reader.Transfer(read, "gradient");
    EXPECT_TRUE(reader.IsShort());
    EXPECT_EQ(read.GetNumColorKeys(), 2);
    EXPECT_EQ(read.GetNumAlphaKeys(), 2);
}

TEST(GradientKeys, SettersLimitCounts)
{
    Gradient gradient;
    ColorRGBA32 colors[10];
    uint16_t times[10];
    for (int i = 0; i < 10; ++i)
    {
        colors[i] = ColorRGBA32(uint8_t(i), 0, 0, 0);
        times[i] = uint16_t(i * 1000);
    }
    gradient.SetColorKeys(colors, times, 10);
    EXPECT_EQ(gradient.GetNumColorKeys(), 8);
    EXPECT_EQ(gradient.m_Keys[7].r, 7);
    // A single key is doubled to reach two keys, and the copy keeps its time of 3000. Repair on
    // reading differs: there the two keys are spread to 0 and 65535.
    gradient.SetColorKeys(colors + 3, times + 3, 1);
    EXPECT_EQ(gradient.GetNumColorKeys(), 2);
    EXPECT_EQ(gradient.m_Keys[1].r, 3);
    EXPECT_EQ(gradient.m_ColorTimes[1], 3000);
}
