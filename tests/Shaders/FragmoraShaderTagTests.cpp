// Shader tags, render queue names and light modes.

#include "Runtime/Shaders/Fragmora/ParseContext.h"
#include "Runtime/Shaders/Fragmora/ShaderTags.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/ShaderNames/FastPropertyName.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
using namespace Fragmora;

TEST(FragmoraShaderTags, TextsInternOnceWhateverTheirCase)
{
    // The tag table is shared by the whole process, and the numbers below hold only when it starts
    // empty: a new text gets the next number from 0.
    ClearShaderTags();
    EXPECT_EQ(GetShaderTagID("QUEUE"), 0);
    EXPECT_EQ(GetShaderTagID("LightMode"), 1);
    EXPECT_EQ(GetShaderTagID("Queue"), 0);
    EXPECT_EQ(GetShaderTagID("lightmode"), 1);
    EXPECT_EQ(GetShaderTagString(0), "QUEUE");
    // Only 0 and 1 are in use here, so 7 and -1 test both sides of the range.
    EXPECT_EQ(GetShaderTagString(7), "<unknown tag>");
    EXPECT_EQ(GetShaderTagString(-1), "<unknown tag>");
    // Only ASCII letters fold.
    EXPECT_NE(GetShaderTagID("\xC3\xA9"), GetShaderTagID("\xC3\x89"));
    // Numbering starts again: "lightmode" had 1 and now gets 0.
    ClearShaderTags();
    EXPECT_EQ(GetShaderTagID("lightmode"), 0);
}

TEST(FragmoraShaderTags, CleaningUpTheParserTablesFreesNamesTagsAndKeywords)
{
    CleanupParserTables();
    // Remembers the number given to the first keyword added after a cleanup, to compare with the
    // one given after the next cleanup.
    const int firstUserKeyword = ShaderKeywordMap::GetOrCreate("CLEANUP_TEST_A");
    EXPECT_EQ(GetShaderTagID("CleanupTestTag"), 0);
    FastPropertyName name;
    name.AssignFromString("_CleanupTestProperty");
    const uint32_t hash = ComputePropertyNameHash("_CleanupTestProperty");
    // Proves that the name can be found first, so the -1 below is the work of the cleanup.
    ASSERT_EQ(FastPropertyName::FindByHash(hash), name.index);

    CleanupParserTables();

    EXPECT_EQ(FastPropertyName::FindByHash(hash), -1);
    EXPECT_EQ(GetShaderTagID("AnotherTag"), 0);
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("CLEANUP_TEST_B"), firstUserKeyword);
    // The built-in keyword keeps its number across the cleanup.
    EXPECT_EQ(ShaderKeywordMap::GetOrCreate("SPOT"), 0);
    CleanupParserTables();
}

TEST(FragmoraShaderTags, RenderQueueTexts)
{
    const struct
    {
        const char* text;
        bool parsed;
        // The value is the queue's base plus a signed offset: Geometry is 2000, so "Geometry+1"
        // gives 2001. The last two rows land exactly on the 32-bit limits, 4000 + 2147479647 and
        // 1000 - 2147484648. The latter offset alone does not fit 32 bits, so the range applies to
        // the sum.
        int32_t value;
    } kQueues[] = {
        {"Geometry+1", true, 2001},     {"transparent", true, 3000},  {"Transparent+1", true, 3001},
        {"Overlay-5", true, 3995},      {"AlphaTest 50", true, 2500}, {"OVERLAY", true, 4000},
        {"Background", true, 1000},     {"Geometryx", false, 0},      {"Overlay+", false, 0},
        {"Geo", false, 0},              {"", false, 0},               {"Geometry+99999999999", false, 0},
        {"Overlay+2147479647", true, 2147483647}, {"Background-2147484648", true, INT32_MIN},
    };
    for (const auto& queue : kQueues)
    {
        SCOPED_TRACE(queue.text);
        // A marker no row expects: a failed parse must leave the caller's value untouched.
        int32_t value = -7;
        EXPECT_EQ(ParseRenderQueue(queue.text, value), queue.parsed);
        EXPECT_EQ(value, queue.parsed ? queue.value : -7);
    }
}

TEST(FragmoraShaderTags, LightModeNames)
{
    EXPECT_EQ(FindLightMode("forwardbase"), kLightModeForwardBase);
    EXPECT_EQ(FindLightMode("ShadowCollector"), kLightModeShadowCollector);
    EXPECT_EQ(FindLightMode("Always"), kLightModeAlways);
    EXPECT_EQ(FindLightMode("VertexLMRGBM"), kLightModeVertexLMRGBM);
    // The whole name has to match; a known name with something after it is not found.
    EXPECT_EQ(FindLightMode("ForwardBase2"), -1);
    EXPECT_STREQ(LightModeName(kLightModePrepassFinal), "PREPASSFINAL");
    // The count is one past the last mode and has no name.
    EXPECT_EQ(LightModeName(kLightModeCount), nullptr);
}
}
