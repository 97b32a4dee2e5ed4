/*
 * Checks how keyword names get their indices and how sets of those indices behave as 64-bit masks.
 * The map is shared by the whole process and hands out indices in order of first request after its
 * built-in names, so the map tests destroy it before and after each run. Once 64 names are in,
 * further ones get the index 64, which a keyword set ignores; the two halves fit together at that
 * value.
 */
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using ovrintest::LogCapture;

class ShaderKeywordMapTest : public ::testing::Test
{
protected:
    void SetUp() override { ShaderKeywordMap::Destroy(); }
    void TearDown() override { ShaderKeywordMap::Destroy(); }
};

TEST_F(ShaderKeywordMapTest, BuiltinsComeFirstInTheirOrder)
{
    const struct
    {
        const char* name;
        int index;
    } cases[] = {
        {"SPOT", 0},          {"DIRECTIONAL", 1},     {"POINT_COOKIE", 4},     {"SHADOWS_OFF", 5},
        {"SHADOWS_NATIVE", 11}, {"LIGHTMAP_ON", 13}, {"SOFTPARTICLES_ON", 17}, {"HDR_LIGHT_PREPASS_ON", 18},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShaderKeywordMap::GetOrCreate(c.name), c.index) << c.name;
    // Indices 0 to 18 are built in, so the first name of one's own gets 19.
    EXPECT_EQ(ShaderKeywordMap::Count(), 19);
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("LOD_FADE_CROSSFADE"), 19);
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("LOD_FADE_CROSSFADE"), 19);
    EXPECT_EQ(ShaderKeywordMap::Count(), 20);
    // Case-sensitive: another keyword.
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("spot"), 20);
    // An empty name is a keyword like any other and uses up an index.
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate(""), 21);
}

TEST_F(ShaderKeywordMapTest, TheSixtyFifthKeywordGetsSixtyFourAndOneErrorNamingIt)
{
    // Indices 19 to 63 are 45 names, which fill the map exactly.
    for (int i = 19; i < kMaxShaderKeywords; ++i)
        ASSERT_EQ(ShaderKeywordMap::GetOrCreate("KEYWORD_" + std::to_string(i)), i);
    LogCapture capture;
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("ONE_TOO_MANY"), 64);
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("ONE_TOO_MANY"), 64);
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("TWO_TOO_MANY"), 64);
    EXPECT_EQ(ShaderKeywordMap::Count(), 64);
    // Known names keep their indices.
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("KEYWORD_63"), 63);
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("SPOT"), 0);
    EXPECT_EQ(capture.CountMessagesContaining("keyword 'ONE_TOO_MANY' will be ignored"), 1u);
    EXPECT_EQ(capture.CountMessagesContaining("keyword 'TWO_TOO_MANY' will be ignored"), 1u);
    // Three refused requests but two messages: a refused name is reported once, however often it
    // is asked for.
    EXPECT_EQ(capture.EntryCount(), 2u);
    EXPECT_TRUE(capture.HasMessageContaining("Maximum number (64) of shader keywords exceeded"));
}

TEST_F(ShaderKeywordMapTest, DestroyStartsAgainWithTheBuiltins)
{
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("FIRST_OWN"), 19);
    ShaderKeywordMap::Destroy();
    // The built-ins are gone as well, and return with the next GetOrCreate.
    EXPECT_EQ(ShaderKeywordMap::Count(), 0);
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("SECOND_OWN"), 19);
    // The same name had 19 before, so an index or mask kept across Destroy no longer fits.
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("FIRST_OWN"), 20);
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("HDR_LIGHT_PREPASS_ON"), 18);
}

TEST(ShaderKeywordSetTest, BitsOfBothWordsAndNoneBeyond)
{
    ShaderKeywordSet set;
    for (int index : {0, 31, 32, 63})
        set.Enable(index);
    EXPECT_EQ(set.GetMask(), 0x8000000180000001ull);
    // Wrapped to 64 bits, 65 would turn up as bit 1, so the unchanged mask shows that nothing
    // wraps.
    for (int index : {64, 65, -1, 1000})
    {
        set.Enable(index);
        EXPECT_FALSE(set.IsEnabled(index)) << index;
    }
    EXPECT_EQ(set.GetMask(), 0x8000000180000001ull);
    set.Disable(31);
    set.Disable(64);
    EXPECT_FALSE(set.IsEnabled(31));
    EXPECT_TRUE(set.IsEnabled(32));
    EXPECT_EQ(set.GetMask(), 0x8000000100000001ull);

    ShaderKeywordSet material;
    // Bits 2 and 33, one in each half; merged with bits 0, 32 and 63 they give the mask below.
    material.SetMask(0x0000000200000004ull);
    ShaderKeywordSet merged = set;
    merged |= material;
    EXPECT_EQ(merged.GetMask(), 0x8000000300000005ull);
    EXPECT_FALSE(merged == set);
    merged.Reset();
    EXPECT_EQ(merged.GetMask(), 0u);
}
}
