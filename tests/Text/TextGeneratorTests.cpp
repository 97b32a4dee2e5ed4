/*
 * Runs TextGenerator::Populate over the hand-worked font and checks the record it fills: lines,
 * characters, vertices, extents and validity. A Request holds defaults for the arguments the tests
 * vary, so a test sets just those it is about. One record serves all calls of a test, which lets a
 * second call show what it replaces and what it leaves. Positions are y-up, and a text has one
 * more position than it has characters, for its end.
 */
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGenerator.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Text/LayoutTestFont.h"

#include <gtest/gtest.h>

using namespace layouttest;

namespace
{
const ColorRGBA32 kOpaqueWhite{255, 255, 255, 255};

class TextGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        font = NewHandWorkedFont();
    }
    void TearDown() override { Object::DeleteObject(font); }

    // The default box is 100 by 40, and the pivot (0, 1) puts its top left corner at the origin,
    // so an upper left text starts at (0, 0).
    struct Request
    {
        const char* text = "A";
        bool bestFit = false;
        int32_t minSize = 10, maxSize = 40, fontSize = 0;
        int32_t verticalOverflow = 0, horizontalOverflow = 0;
        bool updateBounds = false;
        int32_t anchor = 0;
        Vector2f extents{100, 40};
        Vector2f pivot{0, 1};
    };
    void Populate(const Request& r, Font* which)
    {
        // Many neighbouring arguments are plain integers, so a swapped pair would still compile.
        // Note that the vertical overflow comes before the horizontal one.
        TextGenerator::Populate(record, r.text, which, kOpaqueWhite, r.fontSize, 1.0f, 0, true, r.bestFit, r.minSize,
                                r.maxSize, r.verticalOverflow, r.horizontalOverflow, r.updateBounds, r.anchor,
                                r.extents, r.pivot, false);
    }
    void Populate(const Request& r) { Populate(r, font); }

    Font* font = nullptr;
    TextGenerator record;
    ovrintest::LogCapture log;
};
} // namespace

TEST_F(TextGeneratorTest, WithoutAFontNothingChangesButValidity)
{
    Populate(Request{});
    ASSERT_TRUE(record.valid);
    // The record is filled first, so that the failed call has a validity to clear and vertices to
    // leave alone.
    const uint32_t vertices = record.vertices.Size();
    Populate(Request{}, nullptr);
    EXPECT_FALSE(record.valid);
    EXPECT_EQ(record.vertices.Size(), vertices);
}

TEST_F(TextGeneratorTest, EmptyTextIsOneLineOneCharacterAndOneQuad)
{
    Request r;
    r.text = "";
    Populate(r);
    EXPECT_TRUE(record.valid);
    EXPECT_EQ(record.lines.Size(), 1u);
    EXPECT_EQ(record.characters.Size(), 1u);
    // The single quad belongs to the position at the end of the text.
    EXPECT_EQ(record.vertexCount, 4);
    EXPECT_EQ(record.lines[0].height, 12);
}

TEST_F(TextGeneratorTest, PivotAndAnchorPlaceTheTextYUp)
{
    Request r;
    r.pivot = Vector2f(0.5f, 0.5f);
    Populate(r);
    ASSERT_TRUE(record.valid);
    // The pivot is the centre of the 100 by 40 box, so the upper left corner lies 50 to the left
    // of it and 20 above.
    EXPECT_EQ(record.characters[0].cursorPos, Vector2f(-50, 20));
    EXPECT_EQ(record.vertices[0].position.x, -50.0f);
    EXPECT_EQ(record.vertices[0].position.y, 28.0f) << "the glyph's top, 8 above the line";
    EXPECT_EQ(record.vertices[0].normal.z, -1.0f) << "fields layout does not write keep the default vertex";
    EXPECT_EQ(record.characters[0].charWidth, 7.0f);
}

struct BestFitCase
{
    float height;
    int32_t minSize, maxSize, fontSize;
    int32_t used;
};

// Static font of size 10 and line spacing 12: size s fits a height h when round(1.2 s) <= h.
TEST_F(TextGeneratorTest, BestFitSearchesTheLargestSizeThatFits)
{
    const BestFitCase cases[] = {
        {30, 10, 40, 30, 25}, // 30 fails, then 20, 25 fit, 27 and 26 fail
        {36, 10, 40, 30, 30}, // 30 fits; 35, 32, 31 fail
        {5, 10, 40, 30, 30},  // nothing fits: the start size
        {60, 20, 10, 30, 20}, // the maximum becomes the minimum
    };
    for (const BestFitCase& c : cases)
    {
        Request r;
        r.bestFit = true;
        // The width of 1000 is far more than one glyph needs, so the height alone decides. At
        // height 30, size 25 gives exactly 30 and fits, while 26 gives 31.2, rounded to 31, and
        // does not.
        r.extents = Vector2f(1000, c.height);
        r.minSize = c.minSize;
        r.maxSize = c.maxSize;
        r.fontSize = c.fontSize;
        Populate(r);
        EXPECT_TRUE(record.valid);
        EXPECT_EQ(record.fontSizeUsedForBestFit, c.used) << "height " << c.height;
    }
}

TEST_F(TextGeneratorTest, OverflowWithUpdateBoundsTakesTheTextsSize)
{
    Request r;
    r.text = "AB AV";
    r.horizontalOverflow = 1;
    r.updateBounds = true;
    Populate(r);
    // The advances add up to 27: 11 for "AB", 3 for the space and 13 for "AV". Without
    // updateBounds the requested width of 100 stays.
    EXPECT_EQ(record.rectExtents.x, 27.0f);
    r.updateBounds = false;
    Populate(r);
    EXPECT_EQ(record.rectExtents.x, 100.0f);
}

TEST_F(TextGeneratorTest, LineTallerThanTheExtentsMovesAMiddleAnchorUp)
{
    Request r;
    r.anchor = 4;
    r.extents = Vector2f(100, 5);
    Populate(r);
    // The record is valid even though no line fits; vertexCount is what tells that nothing was
    // laid out.
    ASSERT_TRUE(record.valid);
    EXPECT_EQ(record.characters[0].cursorPos, Vector2f(50, 0)) << "placed as the upper centre";
    EXPECT_EQ(record.vertexCount, 0) << "the first line did not fit: nothing laid out";
    EXPECT_EQ(record.characters[1].cursorPos, record.characters[0].cursorPos) << "the unreached character is at the stop";
    EXPECT_EQ(record.characters[1].charWidth, 0.0f);
}

TEST_F(TextGeneratorTest, EveryPositionHasAQuadAndTheCountStopsWhereTheLayoutDid)
{
    Request r;
    r.text = "<b>A</b>";
    Populate(r);
    // The text has 8 characters, tags included, and the end position makes 9.
    EXPECT_EQ(record.vertexCount, 4 * 9);
    r.text = "A\nA\nA";
    r.extents = Vector2f(100, 24);
    Populate(r);
    EXPECT_EQ(record.lines.Size(), 2u);
    // Height 24 holds two lines of 12. Positions 0 to 3 are counted, up to the second line break,
    // out of the 6 the whole text has.
    EXPECT_EQ(record.vertexCount, 4 * 4) << "the second line break did not fit";
}
