// Laying out a 200-character label of Latin and Chinese whose glyphs are all in the font's texture
// (every label the UI kit rebuilds) against what a user would otherwise write: a plain loop asking
// FreeType for each character's glyph index and advance on the same face and size, writing the same
// number of quads (four vertices each) and six indices a quad.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextFormatter.h"
#include "bench/Support/BenchRatio.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Builds one label, renders its glyphs into a dynamic font's texture once, then times two ways of
// turning it into quads. MixedLabel makes the UTF-16 units; the FreeType loop reads them directly,
// while the formatter gets them through UTF-8 as a UTF16String. Both layouts run once untimed and
// their vertex counts are compared before PairedSideBySide repeats them over the same output
// buffers. The NullGfxDevice made current for the run is a local, so the previous device has to be
// put back before the function returns.
const char* const kMixedFacePath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const int kLabelSize = 16;
constexpr int kLabelLength = 200;

// 200 characters: words and spaces of both scripts, no markup.
std::vector<uint16_t> MixedLabel()
{
    const std::u16string pieces[] = {u"Ovrin ", u"中文标签 ", u"label ", u"天地玄黄 ", u"quick brown ", u"宇宙洪荒 "};
    std::vector<uint16_t> text;
    // The size test inside the inner loop cuts the last piece, so the length is exact. One round
    // of the six pieces is 39 characters: five rounds give 195, and the sixth stops after the five
    // letters of its first word.
    for (int i = 0; text.size() < size_t(kLabelLength); ++i)
        for (char16_t c : pieces[i % 6])
            if (text.size() < size_t(kLabelLength))
                text.push_back(uint16_t(c));
    return text;
}

// The peer: FreeType's index and advance for each character, quads laid along one line.
__attribute__((noinline)) int LayOutWithFreeType(FT_Face face, const std::vector<uint16_t>& text,
                                                 std::vector<UIVertex>& vertices, std::vector<uint16_t>& indices)
{
    vertices.clear();
    indices.clear();
    float x = 0;
    const float height = float(kLabelSize);
    for (uint16_t c : text)
    {
        const FT_UInt glyph = FT_Get_Char_Index(face, c);
        FT_Fixed advance = 0;
        FT_Get_Advance(face, glyph, FT_LOAD_NO_HINTING, &advance);
        // For a scaled face FreeType gives the advance in 16.16 fixed point, so 1048576 becomes 16
        // pixels.
        const float width = float(advance) / 65536.0f;
        const uint16_t first = uint16_t(vertices.size());
        UIVertex corner{};
        corner.color = ColorRGBA32(255, 255, 255, 255);
        corner.position = Vector3f(x, 0, 0);
        vertices.push_back(corner);
        corner.position = Vector3f(x + width, 0, 0);
        vertices.push_back(corner);
        corner.position = Vector3f(x + width, height, 0);
        vertices.push_back(corner);
        corner.position = Vector3f(x, height, 0);
        vertices.push_back(corner);
        // Two triangles sharing the diagonal from corner 0 to corner 2. The second quad starts at
        // vertex 4 and writes 4, 5, 6, 6, 7, 4. The label's 800 vertices fit 16-bit indices.
        for (uint16_t offset : {0, 1, 2, 2, 3, 0})
            indices.push_back(uint16_t(first + offset));
        x += width;
    }
    return int(vertices.size());
}

__attribute__((noinline)) int LayOutWithFormatter(const UTF16String& text, Font& font, DynamicArray<UIVertex>& vertices)
{
    TextLayoutSettings settings;
    settings.fontSize = kLabelSize;
    // Emptied on each call, because the same array is passed in again for every timed layout.
    vertices.Clear();
    TextFormatter formatter(text, font, settings, vertices);
    formatter.Prepare();
    formatter.Layout();
    return formatter.GetVertexWritePosition();
}

void BM_TextFormatterLayoutOfAMixedLabel_VsFreeTypeAdvanceLoop(benchmark::State& state)
{
    InitEngineRuntimeOnce();
    InitializeEngine();
    NullGfxDevice device;
    GfxDevice* previousDevice = CurrentGfxDevice();
    SetCurrentGfxDevice(&device);

    std::ifstream in(kMixedFacePath, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Font* font = CreateObjectFromCode<Font>();
    Texture2D* texture = NewTexture2DObject(0, kMemTexture);
    font->SetConvertCase(Font::kDynamicConvertCase);
    font->SetFontSize(kLabelSize);
    font->GetFontNames() = {"WenQuanYi Micro Hei"};
    font->SetTexture(texture);
    font->GetFontData().Assign(bytes.data(), bytes.data() + bytes.size());
    font->AfterLoad(0);
    const std::vector<uint16_t> units = MixedLabel();
    // Done before any timing and at the size the formatter's settings use, so that the timed
    // layouts find their glyphs already rendered.
    if (!font->RequestCharactersInTexture(units, kLabelSize, 0))
        state.SkipWithError("the label does not render");
    std::string utf8;
    for (uint16_t c : units)
    {
        // The label holds only ASCII and Chinese characters above U+0800, so one-byte and
        // three-byte sequences cover it. U+4E2D, for example, becomes E4 B8 AD. A label with
        // characters from U+0080 to U+07FF would need a two-byte case here.
        if (c < 0x80)
            utf8 += char(c);
        else
        {
            utf8 += char(0xE0 | (c >> 12));
            utf8 += char(0x80 | ((c >> 6) & 0x3F));
            utf8 += char(0x80 | (c & 0x3F));
        }
    }
    UTF16String text;
    text.FromUTF8(utf8.c_str());

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&library);
    // FreeType does not copy a memory font, so bytes must outlive the face. The size is in 1/64
    // points, and at 72 dpi a point is a pixel: 16 * 64 gives 16 pixels per em.
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face) != 0 ||
        FT_Set_Char_Size(face, 0, FT_F26Dot6(kLabelSize) * 64, 72, 72) != 0)
        state.SkipWithError("FreeType cannot open the face");

    DynamicArray<UIVertex> ours;
    std::vector<UIVertex> peerVertices;
    std::vector<uint16_t> peerIndices;
    peerVertices.reserve(4 * units.size());
    peerIndices.reserve(6 * units.size());
    // The formatter also closes the text with the quad of a virtual line break.
    const int oursWritten = LayOutWithFormatter(text, *font, ours);
    const int peerWritten = LayOutWithFreeType(face, units, peerVertices, peerIndices);
    // For 200 characters the peer writes 800 vertices and the formatter 804.
    if (oursWritten != peerWritten + 4)
        state.SkipWithError(("the layouts wrote " + std::to_string(oursWritten) + " and " +
                             std::to_string(peerWritten) + " vertices").c_str());

    PairedSideBySide(
        state, 20, double(units.size()), 1.2, [&] { KeepValue(LayOutWithFormatter(text, *font, ours)); },
        [&] { KeepValue(LayOutWithFreeType(face, units, peerVertices, peerIndices)); });

    // The face goes before the library that owns it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    Object::DeleteObject(font);
    Object::DeleteObject(texture);
    SetCurrentGfxDevice(previousDevice);
}
BENCHMARK(BM_TextFormatterLayoutOfAMixedLabel_VsFreeTypeAdvanceLoop)->Unit(benchmark::kMicrosecond);
}
