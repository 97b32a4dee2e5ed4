// Rendering 40 new Chinese glyphs into a dynamic font's texture (render, pack, upload, record)
// against what a user would otherwise write for the same glyphs: FT_Get_Char_Index, FT_Load_Glyph
// and FT_Render_Glyph on a face of their own, over FreeType's own malloc.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "bench/Support/BenchRatio.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace
{
const char* const kWenQuanYiPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const int kGlyphSize = 24;
const char16_t kLabel[] = u"天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜";

std::vector<char> ReadFontFile()
{
    std::ifstream in(kWenQuanYiPath, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Kept out of line so the loop is not folded into the caller.
__attribute__((noinline)) void RenderWithFreeType(FT_Face face, const std::vector<uint16_t>& text)
{
    for (uint16_t c : text)
    {
        const FT_UInt glyph = FT_Get_Char_Index(face, c);
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING) == 0 && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
            KeepValue(face->glyph->bitmap.buffer);
    }
}

void BM_RenderNewGlyphsIntoTexture_VsFreeTypeLoadAndRender(benchmark::State& state)
{
    InitEngineRuntimeOnce();
    InitializeEngine();
    NullGfxDevice device;
    GfxDevice* previousDevice = CurrentGfxDevice();
    SetCurrentGfxDevice(&device);

    const std::vector<char> bytes = ReadFontFile();
    Font* font = CreateObjectFromCode<Font>();
    Texture2D* texture = NewTexture2DObject(0, kMemTexture);
    font->SetConvertCase(Font::kDynamicConvertCase);
    font->SetFontSize(kGlyphSize);
    font->GetFontNames() = {"WenQuanYi Micro Hei"};
    font->SetTexture(texture);
    font->GetFontData().Assign(bytes.data(), bytes.data() + bytes.size());
    font->AfterLoad(0);
    const std::vector<uint16_t> text(std::begin(kLabel), std::end(kLabel) - 1);

    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face);
    FT_Set_Char_Size(face, 0, kGlyphSize * 64, 72, 72);

    PairedSideBySide(
        state, 20, double(text.size()), 1.3, [&] { KeepValue(font->RequestCharactersInTexture(text, 0, 0)); },
        [&] { RenderWithFreeType(face, text); },
        // Every run renders new glyphs: the texture is emptied between runs.
        [&] { ResizeDynamicTexture(*font); });

    FT_Done_Face(face);
    FT_Done_FreeType(library);
    Object::DeleteObject(font);
    Object::DeleteObject(texture);
    SetCurrentGfxDevice(previousDevice);
}
BENCHMARK(BM_RenderNewGlyphsIntoTexture_VsFreeTypeLoadAndRender)->Unit(benchmark::kMicrosecond);
} // namespace
