#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextFormatter.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Text/FontFaceTestSupport.h"
#include "tests/Text/LayoutTestFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace layouttest;

namespace
{
// Layout over the hand-worked font of LayoutTestFont.h.
class TextFormatterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        font = NewHandWorkedFont();
        settings.maxHeight = 1000.0f;
    }
    void TearDown() override { Object::DeleteObject(font); }

    // Prepares and lays out; the result of Layout.
    bool Run(const std::u16string& text)
    {
        formatter.reset();
        buffer.assign(text.begin(), text.end());
        formatter = std::make_unique<TextFormatter>(Borrowed(buffer), *font, settings, vertices);
        prepared = formatter->Prepare();
        return formatter->Layout();
    }
    Vector3f Corner(int position, int corner) const { return vertices[uint32_t(4 * position + corner)].position; }
    Vector2f Cursor(int position) const { return formatter->GetCursorPositions()[uint32_t(position)]; }
    std::vector<uint16_t> Indices(int material) const
    {
        const DynamicArray<uint16_t>& list = formatter->GetIndices(material);
        return std::vector<uint16_t>(list.begin(), list.end());
    }
    std::vector<int32_t> LineStarts() const
    {
        return std::vector<int32_t>(formatter->GetLineStarts().begin(), formatter->GetLineStarts().end());
    }
    std::vector<float> LineHeights() const
    {
        return std::vector<float>(formatter->GetLineHeights().begin(), formatter->GetLineHeights().end());
    }

    Font* font = nullptr;
    TextLayoutSettings settings;
    DynamicArray<UIVertex> vertices;
    std::vector<uint16_t> buffer;
    std::unique_ptr<TextFormatter> formatter;
    bool prepared = false;
    ovrintest::LogCapture log;
};

void ExpectCorner(const Vector3f& actual, float x, float y, const char* what)
{
    EXPECT_FLOAT_EQ(actual.x, x) << what;
    EXPECT_FLOAT_EQ(actual.y, y) << what;
    EXPECT_FLOAT_EQ(actual.z, 0.0f) << what;
}
} // namespace

TEST_F(TextFormatterTest, EmptyTextIsOneLineAtTheOrigin)
{
    EXPECT_TRUE(Run(u""));
    EXPECT_TRUE(prepared);
    EXPECT_EQ(vertices.Size(), 4u);
    for (int c = 0; c < 4; ++c)
        ExpectCorner(Corner(0, c), 0, 0, "origin");
    EXPECT_EQ(Cursor(0), Vector2f(0, 0));
    EXPECT_EQ(LineStarts(), std::vector<int32_t>{0});
    EXPECT_EQ(LineHeights(), std::vector<float>{12.0f});
    const Rectf bounds = formatter->GetBounds();
    EXPECT_EQ(bounds.height, 12.0f);
    EXPECT_EQ(bounds.width, 0.0f);
    EXPECT_TRUE(Indices(0).empty());
}

// "AV": both quads, their flipped and upright uvs, the indices and the cursors, worked by hand.
TEST_F(TextFormatterTest, GlyphQuadsUvsIndicesAndCursors)
{
    ASSERT_TRUE(Run(u"AV"));
    ExpectCorner(Corner(0, 0), 0, -8, "A0");
    ExpectCorner(Corner(0, 1), 6, -8, "A1");
    ExpectCorner(Corner(0, 2), 6, 0, "A2");
    ExpectCorner(Corner(0, 3), 0, 0, "A3");
    ExpectCorner(Corner(1, 0), 8, -8, "V0");
    ExpectCorner(Corner(1, 2), 13, 0, "V2");
    // Upright: 0 (u, v+h), 1 (u+w, v+h), 2 (u+w, v), 3 (u, v).
    EXPECT_FLOAT_EQ(vertices[0].uv0.x, 0.1f);
    EXPECT_FLOAT_EQ(vertices[0].uv0.y, 0.5f);
    EXPECT_FLOAT_EQ(vertices[2].uv0.x, 0.15f);
    EXPECT_FLOAT_EQ(vertices[2].uv0.y, 0.2f);
    // Flipped: 0 and 2 swap.
    EXPECT_FLOAT_EQ(vertices[4].uv0.x, 0.35f);
    EXPECT_FLOAT_EQ(vertices[4].uv0.y, 0.2f);
    EXPECT_FLOAT_EQ(vertices[6].uv0.x, 0.3f);
    EXPECT_FLOAT_EQ(vertices[6].uv0.y, 0.5f);
    EXPECT_EQ(Indices(0), (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    EXPECT_EQ(Cursor(1), Vector2f(7, 0));
    EXPECT_EQ(Cursor(2), Vector2f(13, 0));
    EXPECT_FLOAT_EQ(formatter->GetCharacterWidths()[0], 7.0f);
    EXPECT_FLOAT_EQ(formatter->GetCharacterWidths()[1], 6.0f);
    EXPECT_EQ(formatter->GetBounds().width, 13.0f);
    EXPECT_EQ(formatter->GetVertexWritePosition(), 12);
}

// A space between the pair does not change the previous glyph; the cursor of V is taken before kerning.
TEST_F(TextFormatterTest, KerningAppliesAcrossASpace)
{
    font->GetKerningValues().emplace({'A', 'V'}, -2.0f);
    ASSERT_TRUE(Run(u"A V"));
    EXPECT_EQ(Cursor(2), Vector2f(10, 0));
    ExpectCorner(Corner(2, 0), 9, -8, "V0 after kerning");
    EXPECT_EQ(Cursor(3), Vector2f(14, 0));
}

namespace
{
// FreeType's kerning of the pair on the face, in pixels at the size (unscaled units scaled here, so
// that no hinting rounds it); 0 for a character the face lacks.
float FreeTypeKerning(FT_Face face, char16_t first, char16_t second, int size)
{
    FT_Vector kerning{};
    FT_Get_Kerning(face, FT_Get_Char_Index(face, first), FT_Get_Char_Index(face, second), FT_KERNING_UNSCALED,
                   &kerning);
    return float(kerning.x) * float(size) / float(face->units_per_EM);
}
} // namespace

// A font holding the kerning FreeType gives Liberation Sans, stored as the files order it (by the
// characters' low bytes as signed bytes): every ordered pair of Latin and CJK characters kerns by
// what FreeType says for those whole characters. U+4E41 and U+4E56 share their low bytes with A and
// V, U+4E54 with T; U+4E41 U+4E54 kerns by an entry of its own.
TEST_F(TextFormatterTest, KerningMatchesWholeCharactersAsFreeTypeKernsTheFace)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, facetest::kLiberationSansPath, 0, &face), 0);
    ASSERT_TRUE(FT_HAS_KERNING(face));
    constexpr int kSize = 40;
    const std::u16string characters = u"AVTLoY.,\u4E41\u4E56\u4E54";
    Font* kerned = CreateObjectFromCode<Font>();
    kerned->SetFontSize(kSize);
    kerned->SetLineSpacing(48.0f);
    kerned->SetAscent(32.0f);
    for (char16_t c : characters)
        AddGlyph(*kerned, c, 30, Rectf(0, 32, 20, -32), Rectf(0, 0, 0.1f, 0.1f));
    kerned->RebuildCharacterTables();
    std::vector<KerningTable::Entry> entries;
    for (char16_t a : characters)
        for (char16_t b : characters)
            if (const float k = FreeTypeKerning(face, a, b, kSize); k != 0.0f)
                entries.push_back({{a, b}, k});
    const KerningTable::key_type own{0x4E41, 0x4E54};
    entries.push_back({own, -5.0f});
    ASSERT_GT(entries.size(), 4u) << "the face kerns some of the Latin pairs";
    auto lowByte = [](uint16_t c) { return int(int8_t(uint8_t(c & 0xFF))); };
    std::stable_sort(entries.begin(), entries.end(), [&](const KerningTable::Entry& x, const KerningTable::Entry& y) {
        return std::make_pair(lowByte(x.first.first), lowByte(x.first.second)) <
               std::make_pair(lowByte(y.first.first), lowByte(y.first.second));
    });
    for (const KerningTable::Entry& entry : entries)
        kerned->GetKerningValues().emplace(entry.first, entry.second);
    std::swap(font, kerned);
    for (bool prepared : {false, true})
    {
        SCOPED_TRACE(prepared ? "after the load's sorted copy" : "searched in stored order");
        if (prepared)
            font->GetKerningValues().PrepareLookup();
        for (char16_t a : characters)
            for (char16_t b : characters)
            {
                SCOPED_TRACE(testing::Message() << std::hex << "U+" << int(a) << " U+" << int(b));
                const float expected = KerningTable::key_type{a, b} == own ? -5.0f : FreeTypeKerning(face, a, b, kSize);
                ASSERT_TRUE(Run(std::u16string{a, b}));
                // The second glyph's quad starts at the first's advance plus the kerning.
                EXPECT_NEAR(Corner(1, 0).x - 30.0f, expected, 1e-4f);
            }
    }
    EXPECT_NE(FreeTypeKerning(face, 'A', 'V', kSize), 0.0f);
    EXPECT_EQ(FreeTypeKerning(face, 0x4E41, 0x4E56, kSize), 0.0f);
    std::swap(font, kerned);
    Object::DeleteObject(kerned);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST_F(TextFormatterTest, GlyphWiderThanTheWrapWidthLeavesAnEmptyLineBefore)
{
    settings.wrapWidth = 10.0f;
    ASSERT_TRUE(Run(u"W"));
    EXPECT_EQ(LineStarts(), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(LineHeights(), (std::vector<float>{12, 12}));
    ExpectCorner(Corner(0, 0), 0, 4, "W moved to the second line");
    EXPECT_EQ(Cursor(0), Vector2f(0, 12));
    EXPECT_EQ(formatter->GetBounds().height, 24.0f);
}

TEST_F(TextFormatterTest, WrapMovesTheLastWordToTheNextLine)
{
    settings.wrapWidth = 20.0f;
    // "AB" = 11, space 3, "AV" from 14: A ends at 21 > 20, the line breaks at the word start 14.
    ASSERT_TRUE(Run(u"AB AV"));
    EXPECT_EQ(LineStarts(), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(Cursor(3), Vector2f(0, 12));
    EXPECT_EQ(Cursor(4), Vector2f(7, 12));
    ExpectCorner(Corner(4, 0), 8, 4, "V on the second line");
    // The first line up to its last word's start; the space before "AV" does not widen the second.
    EXPECT_EQ(formatter->GetBounds().width, 14.0f);
    settings.alignment = 2;
    ASSERT_TRUE(Run(u"AB AV"));
    ExpectCorner(Corner(3, 0), -13, 4, "the second line right-aligned by its own width");
}

struct TabCase
{
    const char16_t* text;
    int32_t tabSize;
    int position;
    float cursorX;
};

TEST_F(TextFormatterTest, TabStops)
{
    // The space advance is 3: tab size 4 makes stops every 12; 0 or less makes a tab a space.
    const TabCase cases[] = {
        {u"A\tA", 4, 2, 12}, {u"AAB\tA", 4, 4, 24}, {u"\tA", 4, 1, 12},
        {u"A\tA", 0, 2, 10}, {u"A\tA", -3, 2, 10}, {u"A\t\tA", 0, 3, 13},
    };
    for (const TabCase& c : cases)
    {
        settings.tabSize = c.tabSize;
        ASSERT_TRUE(Run(c.text));
        EXPECT_EQ(Cursor(c.position).x, c.cursorX) << "tab size " << c.tabSize << " case at " << c.position;
        for (const UIVertex& vertex : vertices)
            ASSERT_TRUE(std::isfinite(vertex.position.x));
    }
}

TEST_F(TextFormatterTest, CentredPixelCorrectLineOfOddWidth)
{
    settings.alignment = 1;
    settings.pixelCorrect = true;
    ASSERT_TRUE(Run(u"AB"));
    ExpectCorner(Corner(0, 0), -5, -8, "A shifted by -5");
    EXPECT_EQ(Cursor(2), Vector2f(6, 0)) << "the line break's cursor is the line's end after alignment";
    const Rectf bounds = formatter->GetBounds();
    EXPECT_EQ(bounds.x, -6.0f);
    EXPECT_EQ(bounds.width, 11.0f);
    settings.alignment = 2;
    ASSERT_TRUE(Run(u"AB"));
    ExpectCorner(Corner(0, 0), -11, -8, "right");
    EXPECT_EQ(formatter->GetBounds().x, -11.0f);
}

TEST_F(TextFormatterTest, TextEndingAtTheMaximumHeightFits)
{
    settings.maxHeight = 24.0f;
    EXPECT_TRUE(Run(u"A\nA"));
    EXPECT_EQ(LineStarts(), (std::vector<int32_t>{0, 2}));
    settings.maxHeight = 23.0f;
    EXPECT_FALSE(Run(u"A\nA"));
}

// The characters after a stop get the stop's cursor and no width, also when Prepare already failed.
TEST_F(TextFormatterTest, PositionsPastAStopAreWritten)
{
    settings.maxHeight = 23.0f;
    formatter.reset();
    EXPECT_FALSE(Run(u"A\nAB"));
    for (int i = 2; i <= 4; ++i)
    {
        EXPECT_EQ(Cursor(i), Cursor(1)) << i;
        EXPECT_EQ(formatter->GetCharacterWidths()[uint32_t(i)], 0.0f) << i;
    }
    settings.maxHeight = 5.0f;
    buffer = {'A', 'B'};
    TextFormatter unprepared(Borrowed(buffer), *font, settings, vertices);
    EXPECT_FALSE(unprepared.Prepare());
    for (int i = 0; i <= 2; ++i)
    {
        EXPECT_EQ(unprepared.GetCursorPositions()[uint32_t(i)], Vector2f(0, 0));
        EXPECT_EQ(unprepared.GetCharacterWidths()[uint32_t(i)], 0.0f);
    }
}

TEST_F(TextFormatterTest, QuadTagsAndTheirDegenerateForms)
{
    settings.richText = true;
    ASSERT_TRUE(Run(u"<quad width=2 height=1>A"));
    // The quad replaces the degenerate quad of the tag's last character (position 22); its width
    // raises the line to 16, so the line offset correction moves the line down by 16 - 12.
    ExpectCorner(Corner(22, 0), 0, 4, "quad 0");
    ExpectCorner(Corner(22, 1), 16, 4, "quad 1");
    ExpectCorner(Corner(22, 2), 16, 12, "quad 2");
    EXPECT_FLOAT_EQ(vertices[4 * 22].uv0.y, 1.0f);
    ExpectCorner(Corner(23, 0), 16, -4, "A after the quad, moved down");
    EXPECT_EQ(Cursor(23), Vector2f(16, 0));
    EXPECT_EQ(LineHeights(), std::vector<float>{16.0f}) << "the quad's width raises the line";
    const char16_t* broken[] = {u"<quad height=0>A", u"<quad x=nan y=inf>A", u"<quad width=inf>A",
                                u"<quad height=-0>A", u"<quad width=nan height=nan>A"};
    for (const char16_t* text : broken)
    {
        ASSERT_TRUE(Run(text));
        for (const UIVertex& vertex : vertices)
        {
            ASSERT_TRUE(std::isfinite(vertex.position.x) && std::isfinite(vertex.position.y));
            ASSERT_TRUE(std::isfinite(vertex.uv0.x) && std::isfinite(vertex.uv0.y));
        }
        const int last = int(std::u16string(text).size()) - 1;
        EXPECT_EQ(Cursor(last), Vector2f(0, 0)) << "an empty quad of width 0";
        EXPECT_TRUE(std::isfinite(formatter->GetCurrentLineHeight()));
    }
}

TEST_F(TextFormatterTest, MaterialsGetTheirOwnIndexListsAndTooLargeOnesAreZero)
{
    settings.richText = true;
    ASSERT_TRUE(Run(u"A<material=2>V</material>"));
    EXPECT_EQ(formatter->GetMaterialCount(), 3);
    EXPECT_EQ(Indices(0).size(), 6u);
    EXPECT_EQ(Indices(2), (std::vector<uint16_t>{53, 54, 52, 54, 55, 52}));
    ASSERT_TRUE(Run(u"<material=9>V</material>"));
    EXPECT_TRUE(log.HasMessageContaining("Only 8 materials are allowed per TextMesh."));
    EXPECT_EQ(formatter->GetMaterialCount(), 1);
    EXPECT_EQ(Indices(0).size(), 6u);
}

TEST_F(TextFormatterTest, LongTextIsCutAtTheIndexLimit)
{
    std::u16string text(16383, u'A');
    ASSERT_TRUE(Run(text));
    EXPECT_EQ(formatter->GetMaxCharacters(), 16382);
    EXPECT_EQ(vertices.Size(), 65532u);
    EXPECT_EQ(Indices(0).size(), size_t(16382) * 6);
    const std::vector<uint16_t> indices = Indices(0);
    EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 65527);
}
