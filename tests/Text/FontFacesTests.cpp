#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tests/Text/FontFaceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>

using namespace facetest;

namespace
{
// Code points of UTF-8 text.
std::vector<uint32_t> CodePoints(const std::string& text)
{
    std::vector<uint32_t> result;
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        result.push_back(c);
        i += length;
    }
    return result;
}

// The advances hb-shape gives the text on that file and face at a pixel size, kerning off.
std::vector<int> HarfBuzzAdvances(const std::string& path, int faceIndex, int size, const std::string& text)
{
    const std::string command = "hb-shape --face-index=" + std::to_string(faceIndex) +
                                " --font-size=" + std::to_string(size) +
                                " --features=-kern --no-glyph-names --no-clusters '" + path +
                                "' '" + text + "' 2>&1";
    const std::string output = ovrintest::RunCommandOutput(command);
    std::vector<int> advances;
    const std::regex advance("\\+(-?[0-9]+)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), advance); it != std::sregex_iterator(); ++it)
        advances.push_back(std::stoi((*it)[1]));
    return advances;
}

struct GreyImage
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// The smallest rectangle holding every non-zero pixel.
GreyImage Trimmed(const GreyImage& image)
{
    int left = image.width, top = image.height, right = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.pixels[y * image.width + x] != 0)
            {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    GreyImage trimmed;
    if (right < 0)
        return trimmed;
    trimmed.width = right - left + 1;
    trimmed.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            trimmed.pixels.push_back(image.pixels[y * image.width + x]);
    return trimmed;
}

// The image on a black canvas of that size, offset by (dx, dy).
GreyImage PaddedTo(const GreyImage& image, int width, int height, int dx, int dy)
{
    GreyImage padded{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, 0)};
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.pixels[y * image.width], image.width, &padded.pixels[(y + dy) * width + dx]);
    return padded;
}

// A 3 x 3 box blur: two rasterisations of one outline differ mostly in where their edges fall within
// a pixel, which the blur spreads over neighbours instead of counting as whole-pixel errors.
GreyImage Blurred(const GreyImage& image)
{
    GreyImage blurred = image;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            int sum = 0;
            for (int v = -1; v <= 1; ++v)
                for (int u = -1; u <= 1; ++u)
                {
                    const int sx = x + u, sy = y + v;
                    if (sx >= 0 && sy >= 0 && sx < image.width && sy < image.height)
                        sum += image.pixels[sy * image.width + sx];
                }
            blurred.pixels[y * image.width + x] = static_cast<uint8_t>(sum / 9);
        }
    return blurred;
}

void WritePgm(const std::string& path, const GreyImage& image)
{
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << image.width << " " << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
}

GreyImage ReadPgm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    GreyImage image;
    in >> magic >> image.width >> image.height >> maximum;
    in.get();
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    in.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
    return image;
}

// ImageMagick's label: of the character, white on black, trimmed.
GreyImage ImageMagickLabel(const ovrintest::TemporaryFolder& folder, const std::string& fontPath, int size,
                           const std::string& text)
{
    const std::string path = folder.File("label.pgm");
    ovrintest::RunCommandOutput("convert -background black -fill white -font '" + fontPath + "' -pointsize " +
                                std::to_string(size) + " -density 72 'label:" + text + "' -trim +repage -depth 8 '" +
                                path + "' 2>&1");
    return ReadPgm(path);
}

// compare -metric RMSE of two images of one size: the normalised value it prints.
double CompareRmse(const ovrintest::TemporaryFolder& folder, const GreyImage& a, const GreyImage& b)
{
    WritePgm(folder.File("a.pgm"), a);
    WritePgm(folder.File("b.pgm"), b);
    const std::string output = ovrintest::RunCommandOutput("compare -metric RMSE '" + folder.File("a.pgm") + "' '" +
                                                           folder.File("b.pgm") + "' null: 2>&1");
    const size_t open = output.find('(');
    return open == std::string::npos ? 1.0 : std::stod(output.substr(open + 1));
}

GreyImage BitmapImage(const uint8_t* bytes, const CharacterBitmap& bitmap)
{
    GreyImage image{static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), {}};
    for (uint32_t y = 0; y < bitmap.rows; ++y)
        image.pixels.insert(image.pixels.end(), bytes + y * bitmap.pitch, bytes + y * bitmap.pitch + bitmap.width);
    return image;
}
} // namespace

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
        LoadedFontData font(kLiberationSansPath);
        EXPECT_GT(FreeTypeLiveBlockCount(), libraryBlocks);
        CharacterBitmap bitmap;
        EXPECT_NE(RenderCharacterBitmap(font.Source(16, 2), nullptr, 'A', 0, 0, bitmap), nullptr);
    }
    EXPECT_EQ(FreeTypeLiveBlockCount(), 0u);
    EXPECT_EQ(GetFontEngineState().library, nullptr);
    EXPECT_FALSE(GetFontEngineState().conversionBitmapReady);
    StopFreeType(nullptr);
    if (wasStarted)
        InitializeFontEngine();
}

TEST(FontEngine, RenderingModesGiveTheirLoadFlags)
{
    const struct
    {
        int mode;
        FT_Int32 flags;
        bool logs;
    } cases[] = {{0, FT_LOAD_NO_HINTING, false}, {1, FT_LOAD_DEFAULT, false},   {2, FT_LOAD_TARGET_MONO, false},
                 {3, FT_LOAD_NO_HINTING, false}, {4, FT_LOAD_NO_HINTING, true}, {-1, FT_LOAD_NO_HINTING, true}};
    for (const auto& c : cases)
    {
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
    EXPECT_NE(bold, plain);
    EXPECT_NE(plain->style_flags & FT_STYLE_FLAG_BOLD, 0);

    CharacterBitmap plainGlyph, boldItalicGlyph;
    ASSERT_NE(RenderCharacterBitmap(font.Source(32), nullptr, 'H', 0, 0, plainGlyph), nullptr);
    FT_Matrix matrix;
    FT_Get_Transform(plain, &matrix, nullptr);
    EXPECT_EQ(matrix.xx, 0x10000);
    EXPECT_EQ(matrix.xy, 0);
    // No (family, 3) face: the family's plain face serves, whose glyphs are bold already.
    ASSERT_NE(RenderCharacterBitmap(font.Source(32), nullptr, 'H', 0, 3, boldItalicGlyph), nullptr);
    FT_Get_Transform(plain, &matrix, nullptr);
    EXPECT_EQ(matrix.xx, 0x10000) << "the face is bold already";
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
    EXPECT_EQ(matrix.xx, 0x14000);
    EXPECT_EQ(matrix.xy, 0x4000);
    EXPECT_EQ(styled.advance, plain.advance);
    EXPECT_GT(styled.width, plain.width);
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
            const uint8_t v = bytes[y * bitmap.pitch + x];
            EXPECT_TRUE(v == 0 || v == 255) << int(v);
            full += v == 255;
        }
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
    missing.advance = 77.0f;
    missing.width = 5;
    LoadedFontData builtin(kLiberationSansPath);
    GlyphFaceSource builtinSource = builtin.Source(16);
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
            ASSERT_EQ(expected.size(), characters.size()) << c.text;
            for (size_t i = 0; i < characters.size(); ++i)
            {
                CharacterBitmap bitmap;
                RenderCharacterBitmap(font.Source(size), nullptr, characters[i], 0, 0, bitmap);
                EXPECT_EQ(bitmap.advance, float(expected[i])) << c.text << " #" << i << " at " << size;
            }
        }
    }
}

// The coverage bitmaps, trimmed, against ImageMagick's label: of the same face and pixel size.
TEST(FontEngine, BitmapsMatchImageMagickLabels)
{
    ScopedFontEngine engine;
    ovrintest::TemporaryFolder folder;
    const struct
    {
        const char* path;
        const char* text;
    } cases[] = {{kLiberationSansPath, "A"}, {kLiberationSansPath, "g"}, {kLiberationSansPath, "&"},
                 {kWenQuanYiPath, "中"}, {kWenQuanYiPath, "文"}};
    // Both rasterise the same outlines with FreeType, ImageMagick hinted and at its own fraction of a
    // pixel; blurred, the worst case here (中 at 32 px) reads 0.14 and the Latin ones at most 0.07.
    const double kRmseBound = 0.15;
    for (const auto& c : cases)
    {
        LoadedFontData font(c.path);
        for (int size : {12, 16, 32})
        {
            CharacterBitmap bitmap;
            const uint8_t* bytes =
                RenderCharacterBitmap(font.Source(size), nullptr, CodePoints(c.text)[0], 0, 0, bitmap);
            ASSERT_NE(bytes, nullptr);
            const GreyImage ours = Trimmed(BitmapImage(bytes, bitmap));
            const GreyImage theirs = ImageMagickLabel(folder, c.path, size, c.text);
            ASSERT_GT(theirs.width, 0) << c.text;
            // Unhinted against hinted: an edge may land on the next row on either side.
            EXPECT_LE(std::abs(ours.width - theirs.width), 2) << c.text << " at " << size;
            EXPECT_LE(std::abs(ours.height - theirs.height), 2) << c.text << " at " << size;
            // One pixel of margin for the blur; where the trimmed sizes differ, the placement that fits best.
            const int width = std::max(ours.width, theirs.width) + 2, height = std::max(ours.height, theirs.height) + 2;
            double rmse = 1.0;
            for (int dx = 0; dx <= width - 2 - ours.width; ++dx)
                for (int dy = 0; dy <= height - 2 - ours.height; ++dy)
                    rmse = std::min(rmse, CompareRmse(folder, Blurred(PaddedTo(ours, width, height, 1 + dx, 1 + dy)),
                                                      Blurred(PaddedTo(theirs, width, height, 1, 1))));
            for (int dx = 0; dx <= width - 2 - theirs.width; ++dx)
                for (int dy = 0; dy <= height - 2 - theirs.height; ++dy)
                    rmse = std::min(rmse, CompareRmse(folder, Blurred(PaddedTo(ours, width, height, 1, 1)),
                                                      Blurred(PaddedTo(theirs, width, height, 1 + dx, 1 + dy))));
            EXPECT_LT(rmse, kRmseBound) << c.text << " at " << size;
        }
    }
}
