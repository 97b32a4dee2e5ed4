// The font asset in memory: defaults, character index conversion, the two record lookups, the
// queries, the legacy pixel scale and a dynamic font's after-load step.

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "tests/Text/FontTestSupport.h"

#include <string>

namespace
{
using fonttest::FontTest;
using fonttest::Record;

constexpr const char* kOverrideMessage = "Font size and style overrides are only supported for dynamic fonts.";

TEST_F(FontTest, ANewFontHasTheDocumentedDefaults)
{
    Font* font = New();
    EXPECT_EQ(font->GetClassID(), 128);
    EXPECT_EQ(Object::ClassIDToName(128), "Font");
    EXPECT_EQ(Object::GetBaseClassID(128), 130);
    EXPECT_EQ(font->GetKerning(), 1.0f);
    EXPECT_FLOAT_EQ(font->GetLineSpacingField(), 0.1f);
    EXPECT_EQ(font->GetCharacterSpacing(), 1);
    EXPECT_EQ(font->GetCharacterPadding(), 0);
    EXPECT_EQ(font->GetAsciiStartOffset(), 0);
    EXPECT_EQ(font->GetFontSize(), 0);
    EXPECT_EQ(font->GetConvertCase(), 0);
    EXPECT_FLOAT_EQ(font->GetPixelScale(), 0.1f);
    EXPECT_EQ(font->GetPacking().m_TextureWidth, 256u);
    EXPECT_EQ(font->GetPacking().m_TextureHeight, 256u);
    EXPECT_EQ(font->GetPacking().m_CellSize, 1u);
    EXPECT_TRUE(font->GetCharacterRects().Empty());
    EXPECT_EQ(font->GetFaceMap(), nullptr);
    EXPECT_FALSE(font->IsDynamic());
    EXPECT_EQ(log.EntryCount(), 0u);
}

TEST_F(FontTest, CharacterCodesBecomeRecordIndexes)
{
    struct Case
    {
        int32_t convertCase;
        int32_t offset;
        int32_t code;
        int32_t index;
    };
    const Case cases[] = {
        {2, 32, 65, 65},     // A folds to a, less the offset
        {2, 32, 97, 65},
        {2, 32, 0x141, 65},  // only the low byte is folded, and the code is cut to it
        {2, 0, 0xE9, -23},   // a signed byte
        {1, 0, 0xE9, -23},   // an index below 0, which finds nothing
        {1, 0, 'a', 'A'},
        {1, 0, 'Z', 'Z'},
        {1, 0, '{', '{'},
        {0, 32, 0x4E2D, 0x4E2D - 32}, // no folding: the full code
        {-2, 0, 0xFFFF, 0xFFFF},
        {7, 0, 0x141, 0x141},
        {0, -5, INT32_MAX, INT32_MIN + 4}, // wraps like the unsigned index it stands for
    };
    Font* font = New();
    for (const Case& c : cases)
    {
        font->SetConvertCase(c.convertCase);
        font->SetAsciiStartOffset(c.offset);
        EXPECT_EQ(font->ConvertCharacterIndex(c.code), c.index) << c.convertCase << " " << c.code;
    }
}

TEST_F(FontTest, StaticFontsAnswerFromTheirRecordsAndLogOverrides)
{
    Font* font = New();
    font->SetFontSize(16);
    font->SetLineSpacing(18);
    font->SetKerning(2.0f);
    auto& records = font->GetCharacterRects();
    records.PushBack(Record('A', 1));
    CharacterInfo silent = Record('B', 2);
    silent.width = 0; // a record without advance
    records.PushBack(silent);
    records.PushBack(Record(300, 3)); // beyond the direct table
    font->RebuildCharacterTables();

    // Own size, plain style: from the direct table, nothing logged.
    EXPECT_TRUE(font->HasCharacterInTexture('A', 16, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('A', 0, 0));
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance('A', 0, 0), 12.0f);
    EXPECT_TRUE(font->HasCharacterInTexture(300, 0, 0));
    EXPECT_TRUE(font->HasCharacter(300, 0, 0));
    EXPECT_FALSE(font->HasCharacterInTexture('C', 0, 0));
    EXPECT_EQ(font->GetCharacterAdvance('C', 0, 0), 0.0f);
    EXPECT_EQ(log.EntryCount(), 0u);

    // Another size or a style: the message once per call, then the same answer.
    EXPECT_TRUE(font->HasCharacterInTexture('A', 32, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('A', 0, 1));
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance('A', 20, 2), 12.0f);
    Rectf vert, uv;
    bool flipped = true;
    font->GetCharacterRenderInfo('A', 40, 0, vert, uv, flipped);
    EXPECT_EQ(vert, Record('A', 1).vert);
    EXPECT_EQ(log.CountMessagesContaining(kOverrideMessage), 4u);
    for (const auto& entry : log.Entries())
        EXPECT_EQ(entry.mode, 1);

    // A table entry without advance is missing to HasCharacterInTexture and still has rectangles.
    EXPECT_FALSE(font->HasCharacterInTexture('B', 0, 0));
    font->GetCharacterRenderInfo('B', 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert, silent.vert);
    EXPECT_EQ(uv, silent.uv);
    font->GetCharacterRenderInfo('Z', 0, 0, vert, uv, flipped);
    EXPECT_EQ(vert, Rectf(0, 0, 0, 0));
    EXPECT_FALSE(flipped);

    EXPECT_FLOAT_EQ(font->GetLineSpacing(0), 18.0f);
    EXPECT_FLOAT_EQ(font->GetLineSpacing(32), 36.0f);
    font->SetFontSize(0);
    EXPECT_FLOAT_EQ(font->GetLineSpacing(32), 18.0f);
}

TEST_F(FontTest, RebuildingTheLookupsNumbersEmptyIndexesAndKeepsTheRightDuplicate)
{
    Font* font = New();
    font->SetConvertCase(Font::kDynamicConvertCase);
    auto& records = font->GetCharacterRects();
    for (uint32_t i = 0; i < 71; ++i)
        records.PushBack(Record(1000 + i, float(i)));
    records[70].index = CharacterInfo::kEmptyIndex; // stands for its position
    records.PushBack(Record('x', 100));
    records.PushBack(Record('x', 200));             // the later one wins in the table
    CharacterInfo big = Record('y', 300);
    big.size = 40;
    records.PushBack(big);
    big.width = 99;
    records.PushBack(big);                           // the first one stays in the cache
    font->RebuildCharacterTables();

    EXPECT_EQ(records[70].index, 70u);
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance(70, 0, 0), 75.0f);
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance('x', 0, 0), 205.0f);
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance('y', 40, 0), 305.0f);
    EXPECT_EQ(font->GetCharacterAdvance('y', 41, 0), 0.0f);
    EXPECT_EQ(font->GetCharacterAdvance('y', 40, 1), 0.0f);
    EXPECT_EQ(log.EntryCount(), 0u);
}

TEST_F(FontTest, ADynamicFontHasEveryPrintableCharacterAndRecordsWhatItRenders)
{
    Font* font = New();
    font->SetConvertCase(Font::kDynamicConvertCase);
    font->SetFontSize(16);
    EXPECT_TRUE(font->HasCharacter(0xFFFF, 0, 0));
    EXPECT_TRUE(font->HasCharacter(32, 0, 0));
    EXPECT_FALSE(font->HasCharacter(31, 0, 0));
    EXPECT_TRUE(font->GetCharacterRects().Empty());

    // Requested at the font's own size: a record of size 0 in the direct table.
    font->AddCharacterInfo(Rectf(0, 1, 0.5f, -0.5f), Rectf(0, 10, 8, -10), 9.0f, 'A', false, 16, 0);
    font->AddCharacterInfo(Rectf(0, 1, 0.5f, -0.5f), Rectf(0, 10, 8, -10), 7.0f, 'A', true, 24, 2);
    ASSERT_EQ(font->GetCharacterRects().Size(), 2u);
    EXPECT_EQ(font->GetCharacterRects()[0].size, 0);
    EXPECT_TRUE(font->HasCharacterInTexture('A', 0, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('A', 16, 0));
    EXPECT_TRUE(font->HasCharacterInTexture('A', 24, 2));
    EXPECT_FALSE(font->HasCharacterInTexture('A', 24, 0));
    EXPECT_FLOAT_EQ(font->GetCharacterAdvance('A', 24, 2), 7.0f);
    Rectf vert, uv;
    bool flipped = false;
    font->GetCharacterRenderInfo('A', 24, 2, vert, uv, flipped);
    EXPECT_TRUE(flipped);

    // A character no face has, at the own size: its empty record counts as present, so it is not
    // rendered (and given a new box and record) again on every request.
    font->AddCharacterInfo(Rectf(0, 0, 0, 0), Rectf(0, 0, 0, 0), 0.0f, 0x7F, false, 16, 0);
    EXPECT_TRUE(font->HasCharacterInTexture(0x7F, 16, 0));
    EXPECT_EQ(font->GetCharacterAdvance(0x7F, 16, 0), 0.0f);
    EXPECT_EQ(log.EntryCount(), 0u);
}

TEST_F(FontTest, RequestsOfAStaticFontSucceedAtOnceAndADynamicOneNeedsItsTexture)
{
    Font* font = New();
    const uint16_t text[] = {'a', 'b'};
    EXPECT_TRUE(font->RequestCharactersInTexture(text, 0, 0));
    font->SetConvertCase(Font::kDynamicConvertCase);
    if (GetDynamicFontServices().requestCharactersInTexture == nullptr)
        EXPECT_FALSE(font->RequestCharactersInTexture(text, 0, 0));
}

TEST_F(FontTest, ALegacyPixelScaleIsConvertedByTheTexturesWidth)
{
    Texture2D* texture = New<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(128, 64, kTexFormatAlpha8, 0, 1, 0));
    Font* font = New();
    font->SetTexture(PPtr<Texture>(texture));
    font->SetPixelScale(-10.0f);
    font->SetLineSpacing(2.0f);
    font->GetCharacterRects().PushBack(Record('a', 1));
    font->AfterLoad(1);
    EXPECT_FLOAT_EQ(font->GetPixelScale(), 0.078125f);
    const CharacterInfo& record = font->GetCharacterRects()[0];
    EXPECT_EQ(record.vert, Rectf(0, 0, 12.8f, -12.8f));
    EXPECT_FLOAT_EQ(record.width, 6.0f / 0.078125f);
    EXPECT_FLOAT_EQ(font->GetLineSpacingField(), 25.6f);

    // Without a texture the scale becomes 1.
    Font* bare = New();
    bare->SetPixelScale(-3.0f);
    bare->AfterLoad(1);
    EXPECT_EQ(bare->GetPixelScale(), 1.0f);
}

TEST_F(FontTest, ADynamicFontWithoutNamesIsGivenArial)
{
    Font* font = New();
    font->SetConvertCase(Font::kDynamicConvertCase);
    font->AfterLoad(1);
    ASSERT_EQ(font->GetFontNames().size(), 1u);
    EXPECT_EQ(font->GetFontNames()[0], "Arial");
    EXPECT_EQ(log.CountMessagesContaining("Font does not contain font names!"), 1u);
    font->AfterLoad(1);
    EXPECT_EQ(font->GetFontNames().size(), 1u);
}

int s_TextMeshRebuilds = 0;
void CountTextMeshRebuild()
{
    ++s_TextMeshRebuilds;
}

TEST_F(FontTest, WakingRebuildsTheTextMeshesUnlessTheModeSaysNot)
{
    const DynamicFontTextureHooks previous = GetDynamicFontTextureHooks();
    DynamicFontTextureHooks hooks = previous;
    hooks.rebuildTextMeshes = CountTextMeshRebuild;
    SetDynamicFontTextureHooks(hooks);
    s_TextMeshRebuilds = 0;
    Font* font = New(); // woken with mode 0
    EXPECT_EQ(s_TextMeshRebuilds, 1);
    font->AfterLoad(1);
    EXPECT_EQ(s_TextMeshRebuilds, 1);
    font->AfterLoad(2);
    EXPECT_EQ(s_TextMeshRebuilds, 2);
    SetDynamicFontTextureHooks(previous);
}

TEST_F(FontTest, RecordsAndLookupsLiveUnderTheFontLabel)
{
    Font* font = New();
    EXPECT_EQ(font->GetCharacterRects().GetLabel(), kMemFont);
    EXPECT_EQ(font->GetFontData().GetLabel(), kMemFont);
    EXPECT_EQ(font->GetFallbackFonts().GetLabel(), kMemFont);
}
}
