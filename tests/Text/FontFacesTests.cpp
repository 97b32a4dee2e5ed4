/*
 * Runs the font engine on real font files and checks the faces it opens, the glyph bitmaps and
 * advances it renders, and what is left once it stops. A test starts the engine with
 * ScopedFontEngine, opens a file through LoadedFontData and passes the font's Source to
 * RenderCharacterBitmap, which fills a CharacterBitmap and returns the pixels. The engine's state
 * and its block and face counts are global, so they carry over between tests in one process. The
 * engine has to be started before a font is loaded, and declaring it first means the font's faces
 * are closed before it stops.
 */
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tests/Text/FontFaceTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace facetest;


TEST(FontEngine, FreeTypeMemoryIsTheEnginesUnderFontAndNoneOutlivesCleanUp)
{
    // Another test's start-up may have started the engine: stop it so the count starts from nothing.
    const bool wasStarted = GetFontEngineState().freeTypeStarted;
    if (wasStarted)
        CleanupFontEngine();
    ASSERT_EQ(FreeTypeLiveBlockCount(), 0u);
    {
        ScopedFontEngine engine;
        ASSERT_NE(GetFontEngineState().library, nullptr);
        const size_t libraryBlocks = FreeTypeLiveBlockCount();
        EXPECT_GT(libraryBlocks, 0u) << "the library's own memory comes from the engine";
        // Declared inside the engine's scope, so the font gives its blocks back before the engine
        // stops and the zero count below covers both.
        LoadedFontData font(kLiberationSansPath);
        EXPECT_GT(FreeTypeLiveBlockCount(), libraryBlocks);
        CharacterBitmap bitmap;
        // Mode 2 is used because a mono render sets up the engine's conversion bitmap. Without it
        // the check below that conversionBitmapReady is false again would pass trivially.
        EXPECT_NE(RenderCharacterBitmap(font.Source(16, 2), nullptr, 'A', 0, 0, bitmap), nullptr);
    }
    EXPECT_EQ(FreeTypeLiveBlockCount(), 0u);
    EXPECT_EQ(GetFontEngineState().library, nullptr);
    EXPECT_FALSE(GetFontEngineState().conversionBitmapReady);
    // One more stop after the clean-up, with a null argument, has to return without a crash.
    StopFreeType(nullptr);
    // Puts back the engine that was running on entry, so later tests find the state they would
    // have had.
    if (wasStarted)
        InitializeFontEngine();
}

// Stopping FreeType closes its faces; a font destroyed later must not close them again.
TEST(FontEngine, FacesOutlivingTheCleanUpAreNotClosedTwice)
{
    // An optional lets the font be made inside the engine's scope and destroyed after it, the
    // reverse of the usual order.
    std::optional<LoadedFontData> font;
    {
        ScopedFontEngine engine;
        font.emplace(kLiberationSansBoldPath);
        // A bold file opens two faces, one for bold and one for plain requests.
        EXPECT_EQ(OpenFontFaceCount(), 2u);
    }
    EXPECT_EQ(OpenFontFaceCount(), 0u);
    // Runs DestroyFontFaceMap on faces that the engine's stop has already closed.
    font.reset();
    ScopedFontEngine engine;
    LoadedFontData again(kLiberationSansPath);
    // A regular file opens one face, so exactly 1 also shows that the late reset left the count
    // undisturbed.
    EXPECT_EQ(OpenFontFaceCount(), 1u);
}

TEST(FontEngine, RenderingModesGiveTheirLoadFlags)
{
    // Modes 0 to 3 are known. 4 and -1 lie just outside and fall back to the flags of mode 0, with
    // a message.
    const struct
    {
        int mode;
        FT_Int32 flags;
        bool logs;
    } cases[] = {{0, FT_LOAD_NO_HINTING, false}, {1, FT_LOAD_DEFAULT, false},   {2, FT_LOAD_TARGET_MONO, false},
                 {3, FT_LOAD_NO_HINTING, false}, {4, FT_LOAD_NO_HINTING, true}, {-1, FT_LOAD_NO_HINTING, true}};
    for (const auto& c : cases)
    {
        // A fresh capture for each mode, so that a message from one case is not counted for the
        // next.
        ovrintest::LogCapture log;
        EXPECT_EQ(GetFontRenderModeFlags(c.mode), c.flags) << c.mode;
        EXPECT_EQ(log.HasMessageContaining("Unknown font rendering mode."), c.logs) << c.mode;
    }
}

TEST(FontEngine, OwnDataPutsItsFamilyInFrontOfTheNamesOnce)
{
    ScopedFontEngine engine;
    const struct
    {
        // Only the first name is compared with the family. In the last case the family stands
        // second, so it is still put in front and then appears twice.
        std::vector<std::string> names;
        std::vector<std::string> expected;
    } cases[] = {
        {{}, {"Liberation Sans"}},
        {{"Liberation Sans"}, {"Liberation Sans"}},
        {{"Helvetica"}, {"Liberation Sans", "Helvetica"}},
        {{"Helvetica", "Liberation Sans"}, {"Liberation Sans", "Helvetica", "Liberation Sans"}},
    };
    for (const auto& c : cases)
    {
        LoadedFontData font(kLiberationSansPath, c.names);
        EXPECT_EQ(font.names, c.expected);
        ASSERT_EQ(font.faces.size(), 1u);
        EXPECT_EQ(font.faces.begin()->first.name, "Liberation Sans");
        EXPECT_EQ(font.faces.begin()->first.style, 0);
    }
}

TEST(FontEngine, DataThatIsNoFontLogsAndLeavesTheNames)
{
    ScopedFontEngine engine;
    ovrintest::LogCapture log;
    std::vector<uint8_t> bytes(300, 0x41);
    std::vector<std::string> names{"Helvetica"};
    FontFaceMap faces;
    LoadFontFacesFromMemory(bytes.data(), bytes.size(), names, faces);
    EXPECT_TRUE(log.HasMessageContaining("Failed to load font from memory"));
    EXPECT_EQ(names, std::vector<std::string>{"Helvetica"});
    EXPECT_TRUE(faces.empty());
    // An empty buffer returns quietly: the message count stays at the 1 from the call before.
    LoadFontFacesFromMemory(bytes.data(), 0, names, faces);
    EXPECT_EQ(log.CountMessagesContaining("Failed to load font from memory"), 1u);
}

// No installed font folders, so that no installed styled face serves the styled requests.
const char* const kNoFontFolders[] = {nullptr};

TEST(FontEngine, BoldFileAnswersPlainRequestsWithItsOwnGlyphsAndShearsForItalic)
{
    ScopedFontEngine engine(kNoFontFolders);
    LoadedFontData font(kLiberationSansBoldPath);
    ASSERT_EQ(font.faces.size(), 2u);
    const FT_Face bold = font.faces.at(FontFaceKey{"Liberation Sans", 1});
    const FT_Face plain = font.faces.at(FontFaceKey{"Liberation Sans", 0});
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(plain, nullptr);
    // The same file is opened twice, because the transform and size are set on a face and the two
    // entries must not share them.
    EXPECT_NE(bold, plain);
    EXPECT_NE(plain->style_flags & FT_STYLE_FLAG_BOLD, 0);

    CharacterBitmap plainGlyph, boldItalicGlyph;
    ASSERT_NE(RenderCharacterBitmap(font.Source(32), nullptr, 'H', 0, 0, plainGlyph), nullptr);
    FT_Matrix matrix;
    // Reads back the transform the render left on the face. Values are 16.16 fixed point, so
    // 0x10000 is 1.0.
    FT_Get_Transform(plain, &matrix, nullptr);
    EXPECT_EQ(matrix.xx, 0x10000);
    EXPECT_EQ(matrix.xy, 0);
    // No (family, 3) face: the family's plain face serves, whose glyphs are bold already.
    ASSERT_NE(RenderCharacterBitmap(font.Source(32), nullptr, 'H', 0, 3, boldItalicGlyph), nullptr);
    FT_Get_Transform(plain, &matrix, nullptr);
    EXPECT_EQ(matrix.xx, 0x10000) << "the face is bold already";
    // 0x4000 is 0.25: x moves right by a quarter of the height, which is the italic shear.
    EXPECT_EQ(matrix.xy, 0x4000);
    EXPECT_EQ(boldItalicGlyph.advance, plainGlyph.advance);
}

TEST(FontEngine, RegularFaceSynthesisesBoldAndItalicWithoutChangingTheAdvance)
{
    ScopedFontEngine engine(kNoFontFolders);
    LoadedFontData font(kLiberationSansPath);
    const FT_Face face = font.faces.begin()->second;
    CharacterBitmap plain, styled, plainAgain;
    ASSERT_NE(RenderCharacterBitmap(font.Source(12), nullptr, 'M', 12, 0, plain), nullptr);
    EXPECT_EQ(face->size->metrics.y_ppem, 12) << "a height of 768 in 26.6 at 72 dpi";
    ASSERT_NE(RenderCharacterBitmap(font.Source(12), nullptr, 'M', 12, 3, styled), nullptr);
    FT_Matrix matrix;
    FT_Get_Transform(face, &matrix, nullptr);
    // 0x14000 is 1.25, the horizontal stretch that stands in for bold on a regular face.
    EXPECT_EQ(matrix.xx, 0x14000);
    EXPECT_EQ(matrix.xy, 0x4000);
    EXPECT_EQ(styled.advance, plain.advance);
    EXPECT_GT(styled.width, plain.width);
    // The transform stays on the face between renders, so a plain request has to reset it.
    ASSERT_NE(RenderCharacterBitmap(font.Source(12), nullptr, 'M', 12, 0, plainAgain), nullptr);
    EXPECT_EQ(plainAgain.width, plain.width) << "no stretch carried over";
}

TEST(FontEngine, MonoModeGivesFullOrNoCoverage)
{
    ScopedFontEngine engine;
    LoadedFontData font(kLiberationSansPath);
    CharacterBitmap bitmap;
    const uint8_t* bytes = RenderCharacterBitmap(font.Source(20, 2), nullptr, 'g', 0, 0, bitmap);
    ASSERT_NE(bytes, nullptr);
    EXPECT_TRUE(GetFontEngineState().conversionBitmapReady);
    size_t full = 0;
    for (uint32_t y = 0; y < bitmap.rows; ++y)
        for (uint32_t x = 0; x < bitmap.width; ++x)
        {
            // Rows are pitch bytes apart, which may be more than width.
            const uint8_t v = bytes[y * bitmap.pitch + x];
            EXPECT_TRUE(v == 0 || v == 255) << int(v);
            full += v == 255;
        }
    // Guards against an empty image, which would pass the loop above.
    EXPECT_GT(full, 0u);
}

TEST(FontEngine, SpaceHasAnAdvanceButNoPixelsAndAMissingCharacterLeavesTheOutputs)
{
    ScopedFontEngine engine;
    LoadedFontData font(kLiberationSansPath);
    CharacterBitmap space;
    EXPECT_EQ(RenderCharacterBitmap(font.Source(16), nullptr, ' ', 0, 0, space), nullptr);
    EXPECT_EQ(space.advance, 4.0f);
    EXPECT_EQ(space.width * space.rows, 0u);

    CharacterBitmap missing;
    // Marker values that a render would overwrite.
    missing.advance = 77.0f;
    missing.width = 5;
    LoadedFontData builtin(kLiberationSansPath);
    GlyphFaceSource builtinSource = builtin.Source(16);
    // A code point from the last private use plane, which neither source can draw.
    EXPECT_EQ(RenderCharacterBitmap(font.Source(16), &builtinSource, 0x10FFFD, 0, 0, missing), nullptr);
    EXPECT_EQ(missing.advance, 77.0f);
    EXPECT_EQ(missing.width, 5u);
}

TEST(FontEngine, QuadStandsOnTheBaselineLessTheAscent)
{
    ScopedFontEngine engine;
    LoadedFontData font(kLiberationSansPath);
    GlyphFaceSource source = font.Source(32);
    source.ascent = 10.0f;
    CharacterBitmap bitmap;
    ASSERT_NE(RenderCharacterBitmap(source, nullptr, 'T', 0, 0, bitmap), nullptr);
    const FT_GlyphSlot slot = font.faces.begin()->second->glyph;
    // The quad starts at the glyph's top and has a negative height, so it runs downwards. With an
    // ascent of 10, a bitmap_top of 23 gives y = 13.
    EXPECT_EQ(bitmap.quad, Rectf(float(slot->bitmap_left), float(slot->bitmap_top) - 10.0f, float(bitmap.width),
                                 -float(bitmap.rows)));
}

// Latin from Liberation Sans, Chinese from WenQuanYi: whole-pixel advances as HarfBuzz shapes them.
TEST(FontEngine, AdvancesEqualHarfBuzzAtEachSize)
{
    ScopedFontEngine engine;
    const struct
    {
        const char* path;
        const char* text;
    } cases[] = {{kLiberationSansPath, "Hamburgefonstiv, Wy!"}, {kWenQuanYiPath, "中文字体渲染测试"}};
    for (const auto& c : cases)
    {
        LoadedFontData font(c.path);
        for (int size : {12, 16, 32})
        {
            const std::vector<int> expected = HarfBuzzAdvances(c.path, 0, size, c.text);
            const std::vector<uint32_t> characters = CodePoints(c.text);
            // Characters and shaped glyphs are paired by index, which needs one glyph per
            // character.
            ASSERT_EQ(expected.size(), characters.size()) << c.text;
            for (size_t i = 0; i < characters.size(); ++i)
            {
                CharacterBitmap bitmap;
                // The result is not checked, since the space in the Latin text returns null and
                // still sets its advance.
                RenderCharacterBitmap(font.Source(size), nullptr, characters[i], 0, 0, bitmap);
                EXPECT_EQ(bitmap.advance, float(expected[i])) << c.text << " #" << i << " at " << size;
            }
        }
    }
}
