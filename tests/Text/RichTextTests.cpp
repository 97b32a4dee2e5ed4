// Rich-text markup: the tags a text's changes come from, colours, sizes, quads, nesting, and the
// format stack that walks them.

#include "Runtime/Text/RichText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
std::vector<uint16_t> Units(const std::u16string& text)
{
    return std::vector<uint16_t>(text.begin(), text.end());
}

std::vector<FormatChange> Parse(const std::u16string& text, float scale = 1.0f)
{
    const std::vector<uint16_t> units = Units(text);
    std::vector<FormatChange> changes;
    RichText::ParseTags(units, changes, scale);
    return changes;
}

std::string Rgba(ColorRGBA32 c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

TEST(RichText, AColorTagOpensAndClosesAroundItsText)
{
    const std::vector<FormatChange> changes = Parse(u"<color=red>a</color>");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].start, 0);
    EXPECT_EQ(changes[0].length, 11);
    EXPECT_EQ(changes[0].flags, 4);
    EXPECT_EQ(Rgba(changes[0].format.color), "255,0,0,255");
    EXPECT_EQ(changes[1].start, 12);
    EXPECT_EQ(changes[1].length, 8);
    EXPECT_EQ(changes[1].flags, 0x8004);
}

TEST(RichText, MarkupThatDoesNotNestIsDroppedWhole)
{
    const std::u16string invalid[] = {
        u"<b>x</i>",       // closes another tag
        u"<b>x",           // never closed
        u"x</b>",          // closes nothing
        u"</quad>",        // two closing records
        u"<x=1>",          // an attribute name as a tag of its own
        u"<b><i>x</b></i>", // crossed
        u"<color=red>a</color><b>",
    };
    for (const std::u16string& text : invalid)
        EXPECT_TRUE(Parse(text).empty()) << std::string(text.begin(), text.end());
    EXPECT_EQ(Parse(u"<b><i>x</i></b>").size(), 4u);
}

TEST(RichText, TagNamesMatchWholeAndWithoutCase)
{
    struct Case
    {
        std::u16string text;
        size_t changes;
        int32_t firstFlags;
    };
    const Case cases[] = {
        {u"<bold>x</bold>", 0, 0},            // after "b" comes "o": plain text
        {u"<B>x</b>", 2, 1},
        {u"<I>x</I>", 2, 2},
        {u"<COLOR=blue>x</Color>", 2, 4},
        {u"</color=red>", 0, 0},              // a closing tag cannot carry a value
        {u"<size>x</size>", 2, 8},            // no value: size 0
        {u"<\u0162>x</b>", 2, 1},             // U+0162's low byte is "b"
        {u"<b=1>x</b>", 2, 1},                // the value of b belongs to the tag and means nothing
        {u"a < b > c", 0, 0},
        {u"<", 0, 0},
        {u"<>", 0, 0},
    };
    for (const Case& c : cases)
    {
        const std::vector<FormatChange> changes = Parse(c.text);
        ASSERT_EQ(changes.size(), c.changes) << std::string(c.text.begin(), c.text.end());
        if (!changes.empty())
            EXPECT_EQ(changes[0].flags, c.firstFlags);
    }
    const std::vector<FormatChange> withValue = Parse(u"<b=1>x</b>");
    ASSERT_EQ(withValue.size(), 2u);
    EXPECT_EQ(withValue[0].length, 5);
}

TEST(RichText, ColorValues)
{
    struct Case
    {
        const char* value;
        const char* rgba;
    };
    const Case cases[] = {
        {"#f00", "255,0,0,255"},
        {"#F008", "255,0,0,136"},
        {"#ff000080", "255,0,0,128"},
        {"#12345", "255,255,255,255"},     // six characters: neither form
        {"#00ff00", "0,255,0,255"},
        {"#gg0000", "255,255,255,255"},    // not hex: white, as any unknown value
        {"#0z0", "255,255,255,255"},
        {"#12 456", "255,255,255,255"},
        {"BLUE", "0,0,255,255"},
        {"'blue'", "0,0,255,255"},
        {"\"Teal\"", "0,128,128,255"},
        {"'blue\"", "255,255,255,255"},    // quotes that do not match stay
        {"aqua", "0,255,255,255"},
        {"magenta", "255,0,255,255"},
        {"lightblue", "173,216,230,255"},
        {"bluish", "255,255,255,255"},
        {"", "255,255,255,255"},
    };
    for (const Case& c : cases)
    {
        std::string value = c.value;
        if (value.size() >= 3 && value.front() == value.back() && (value[0] == '\'' || value[0] == '"'))
            value = value.substr(1, value.size() - 2);
        EXPECT_EQ(Rgba(RichText::ParseColor(value)), c.rgba) << c.value;

        // The same through a tag, where the quotes come off.
        const std::string tag = std::string("<color=") + c.value + ">x</color>";
        const std::vector<FormatChange> changes = Parse(std::u16string(tag.begin(), tag.end()));
        ASSERT_EQ(changes.size(), 2u) << tag;
        EXPECT_EQ(Rgba(changes[0].format.color), c.rgba) << tag;
    }
}

TEST(RichText, SizesAreScaledRoundedAndClampedToTheLargestTexture)
{
    struct Case
    {
        std::u16string text;
        float scale;
        int32_t size;
    };
    const Case cases[] = {
        {u"<size=20>x</size>", 0.5f, 10},
        {u"<size=15>x</size>", 0.5f, 8},             // 7.5 rounds up
        {u"<size=+12px>x</size>", 1.0f, 12},         // atol: sign and leading digits
        {u"<size=abc>x</size>", 1.0f, 0},
        {u"<size=-30>x</size>", 1.0f, 0},            // negative as 0
        {u"<size=99999999999999999999>x</size>", 2.0f, kLargestTextPixelSize},
        {u"<size=2147483647>x</size>", 3.0f, kLargestTextPixelSize},
        {u"<size=5000>x</size>", 1.0f, kLargestTextPixelSize},
        {u"<size=40>x</size>", std::nanf(""), 0},
    };
    for (const Case& c : cases)
    {
        const std::vector<FormatChange> changes = Parse(c.text, c.scale);
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(changes[0].format.size, c.size) << std::string(c.text.begin(), c.text.end());
    }
    EXPECT_EQ(ClampTextPixelSize(1e300), kLargestTextPixelSize);
    EXPECT_EQ(ClampTextPixelSize(-1e300), 0);
    EXPECT_EQ(ClampTextPixelSize(4095.4), 4095);
}

TEST(RichText, AQuadReadsItsAttributesAndClosesItself)
{
    const std::vector<FormatChange> changes =
        Parse(u"a<quad material=1 size=20 x=0.5 y=0 width=0.5 height=0.5>b", 0.5f);
    ASSERT_EQ(changes.size(), 2u);
    const FormatChange& quad = changes[0];
    EXPECT_EQ(quad.start, 1);
    EXPECT_EQ(quad.length, 56);
    EXPECT_EQ(quad.flags, 0x38);
    EXPECT_EQ(quad.format.size, 20); // not scaled
    EXPECT_EQ(quad.format.material, 1);
    EXPECT_FLOAT_EQ(quad.format.x, 0.5f);
    EXPECT_FLOAT_EQ(quad.format.y, 0.0f);
    EXPECT_FLOAT_EQ(quad.format.width, 0.5f);
    EXPECT_FLOAT_EQ(quad.format.height, 0.5f);
    EXPECT_EQ(changes[1].flags, 0x8038);
    EXPECT_EQ(changes[1].length, 0);
    EXPECT_EQ(changes[1].start, 1);

    // A colour in a quad, a value that is no number, a huge size, and b= passed over.
    const std::vector<FormatChange> other = Parse(u"<quad color=#00f x=wide b=1 size=999999>");
    ASSERT_EQ(other.size(), 2u);
    EXPECT_EQ(other[0].flags, 0x2C);
    EXPECT_EQ(Rgba(other[0].format.color), "0,0,255,255");
    EXPECT_FLOAT_EQ(other[0].format.x, 0.0f);
    EXPECT_EQ(other[0].format.size, kLargestTextPixelSize);
}

TEST(RichText, AnUnclosedTagReachesTheEndOfTheText)
{
    // Nested inside a valid pair, so the list survives validation.
    const std::vector<FormatChange> changes = Parse(u"<b>x</b><quad x=1");
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[2].start, 8);
    EXPECT_EQ(changes[2].length, 10); // to one past the last character
}

TEST(RichText, TheFormatStackPushesCopiesAndPops)
{
    const std::vector<FormatChange> changes = Parse(u"<b><color=red><size=30>x</size></color><i>y</i></b>");
    ASSERT_EQ(changes.size(), 8u);
    FormatStack stack(ColorRGBA32(1, 2, 3, 4), 16, 0);
    EXPECT_EQ(stack.Top().size, 16);
    stack.Apply(changes[0]);
    stack.Apply(changes[1]);
    stack.Apply(changes[2]);
    EXPECT_EQ(stack.Top().style, 1);
    EXPECT_EQ(Rgba(stack.Top().color), "255,0,0,255");
    EXPECT_EQ(stack.Top().size, 30);
    stack.Apply(changes[3]);
    stack.Apply(changes[4]);
    EXPECT_EQ(Rgba(stack.Top().color), "1,2,3,4");
    EXPECT_EQ(stack.Top().size, 16);
    stack.Apply(changes[5]);
    EXPECT_EQ(stack.Top().style, 3);
    for (size_t i = 6; i < changes.size(); ++i)
        stack.Apply(changes[i]);
    EXPECT_EQ(stack.Depth(), 1u);
    EXPECT_EQ(stack.Top().style, 0);

    // Deeper than the entries the stack keeps in itself.
    std::u16string deep;
    for (int i = 1; i <= 12; ++i)
        deep += u"<size=" + std::u16string(1, char16_t(u'0' + i % 10)) + u">";
    deep += u"x";
    for (int i = 0; i < 12; ++i)
        deep += u"</size>";
    const std::vector<FormatChange> nested = Parse(deep);
    ASSERT_EQ(nested.size(), 24u);
    for (int i = 0; i < 12; ++i)
    {
        stack.Apply(nested[size_t(i)]);
        EXPECT_EQ(stack.Top().size, (i + 1) % 10);
    }
    EXPECT_EQ(stack.Depth(), 13u);
    for (int i = 0; i < 12; ++i)
    {
        stack.Apply(nested[size_t(12 + i)]);
        EXPECT_EQ(stack.Top().size, i == 11 ? 16 : (11 - i) % 10);
    }

    // Closings beyond the first entry leave it in place.
    FormatChange closing;
    closing.flags = kFormatClosing | kFormatBold;
    stack.Apply(closing);
    stack.Apply(closing);
    EXPECT_EQ(stack.Depth(), 1u);
    EXPECT_EQ(stack.Top().size, 16);
}
}
