// Asking a dynamic font for a 40-character Chinese label whose glyphs are all in its texture (the
// UI kit does so for every label, every frame) against what a user would otherwise write to find
// the same glyph records: one std::unordered_map find per character, keyed by character, size and
// style, over glibc's allocator.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Text/Font.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace
{
const char* const kChineseFacePath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const int kLabelSize = 24;
const char16_t kChineseLabel[] = u"天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁律吕调阳云腾致雨露结为霜";

struct GlyphKey
{
    uint32_t character;
    int32_t size;
    int32_t style;
    bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash
{
    size_t operator()(const GlyphKey& key) const
    {
        return std::hash<uint64_t>()((uint64_t(key.character) << 32) ^ (uint64_t(uint32_t(key.size)) << 8) ^
                                     uint64_t(uint32_t(key.style)));
    }
};
using GlyphTable = std::unordered_map<GlyphKey, CharacterInfo, GlyphKeyHash, std::equal_to<GlyphKey>,
                                      GlibcAllocator<std::pair<const GlyphKey, CharacterInfo>>>;

// Out of line, so the finds are not folded into the timing loop.
__attribute__((noinline)) bool FindEveryGlyph(const GlyphTable& table, const std::vector<uint16_t>& text, int32_t size,
                                              int32_t style)
{
    bool all = true;
    for (uint16_t c : text)
    {
        const auto found = table.find(GlyphKey{c, size, style});
        all = all && found != table.end();
        if (found != table.end())
            KeepValue(found->second.width);
    }
    return all;
}

void BM_RequestLabelAlreadyInTexture_VsUnorderedMapFind(benchmark::State& state)
{
    InitEngineRuntimeOnce();
    InitializeEngine();
    NullGfxDevice device;
    GfxDevice* previousDevice = CurrentGfxDevice();
    SetCurrentGfxDevice(&device);

    std::ifstream in(kChineseFacePath, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Font* font = CreateObjectFromCode<Font>();
    Texture2D* texture = NewTexture2DObject(0, kMemTexture);
    font->SetConvertCase(Font::kDynamicConvertCase);
    font->SetFontSize(kLabelSize);
    font->GetFontNames() = {"WenQuanYi Micro Hei"};
    font->SetTexture(texture);
    font->GetFontData().Assign(bytes.data(), bytes.data() + bytes.size());
    font->AfterLoad(0);
    const std::vector<uint16_t> text(std::begin(kChineseLabel), std::end(kChineseLabel) - 1);
    if (!font->RequestCharactersInTexture(text, kLabelSize, 0))
        state.SkipWithError("the label does not render");

    // The peer holds the same records under the same keys.
    GlyphTable table;
    for (const CharacterInfo& record : font->GetCharacterRects())
        table.emplace(GlyphKey{record.index, kLabelSize, record.style}, record);

    PairedSideBySide(
        state, 20, double(text.size()), 1.0, [&] { KeepValue(font->RequestCharactersInTexture(text, kLabelSize, 0)); },
        [&] { KeepValue(FindEveryGlyph(table, text, kLabelSize, 0)); });
    if (font->GetCharacterRects().Size() != text.size())
        state.SkipWithError("a glyph was rendered again");

    Object::DeleteObject(font);
    Object::DeleteObject(texture);
    SetCurrentGfxDevice(previousDevice);
}
BENCHMARK(BM_RequestLabelAlreadyInTexture_VsUnorderedMapFind)->Unit(benchmark::kMicrosecond);
} // namespace
