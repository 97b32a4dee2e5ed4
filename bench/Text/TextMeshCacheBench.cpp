// A text mesh cache hit among 200 live generators (a screen of labels asking again every frame)
// against what a user would otherwise write: a std::unordered_map keyed by the same text and
// settings, hashed and compared on every find, over glibc's allocator.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
// Times 200 cache hits in TextMeshGenerator against 200 finds in a hash table holding equivalent
// keys. The setup gives both sides the same labels, and one untimed pass of GetEveryGenerator
// fills the generator cache. The generator count is checked before and after the timing: if it is
// still 200 at the end, the requests were served without adding generators. That check relies on
// the cache being empty at the start, which is why the run ends with a flush.
constexpr int kLiveGenerators = 200;

struct LabelKey
{
    std::u16string text;
    int32_t fontID, anchor, alignment;
    float wrapWidth, tabSize, lineSpacing;
    bool richText, pixelCorrect;
    uint32_t color;
    int32_t fontSize, fontStyle;
    bool operator==(const LabelKey&) const = default;
};
// Leaves out the three floats, the font size and the style. Equal keys still hash alike, and keys
// differing only in those fields collide and are told apart by operator==. Here the labels differ
// in text alone. The two flags share one word: both true gives 3.
struct LabelKeyHash
{
    size_t operator()(const LabelKey& key) const
    {
        size_t h = std::hash<std::u16string>()(key.text);
        for (uint64_t field : {uint64_t(uint32_t(key.fontID)), uint64_t(key.anchor), uint64_t(key.alignment),
                               uint64_t(key.color), uint64_t(key.richText) << 1 | uint64_t(key.pixelCorrect)})
            h = h * 1000003u ^ std::hash<uint64_t>()(field);
        return h;
    }
};
using LabelTable = std::unordered_map<LabelKey, int, LabelKeyHash, std::equal_to<LabelKey>,
                                      GlibcAllocator<std::pair<const LabelKey, int>>>;

__attribute__((noinline)) int FindEveryLabel(const LabelTable& table, const std::vector<LabelKey>& keys)
{
    int found = 0;
    for (const LabelKey& key : keys)
        found += table.find(key) != table.end();
    return found;
}

__attribute__((noinline)) int GetEveryGenerator(std::vector<std::vector<uint16_t>>& texts, Font* font)
{
    int found = 0;
    for (std::vector<uint16_t>& units : texts)
    {
        UTF16String text;
        // The string borrows the vector's buffer instead of copying it, so building the request
        // adds no allocation to the timing.
        text.data = units.data();
        text.length = int32_t(units.size());
        found += TextMeshGenerator::Get(text, font, 0, 0, 0.0f, 4.0f, 1.0f, true, true,
                                        ColorRGBA32(255, 255, 255, 255)) != nullptr;
        // Lets go of the borrowed buffer before text is destroyed; the vector still owns it.
        text.data = nullptr;
    }
    return found;
}

void BM_TextMeshCacheHit_VsUnorderedMapFind(benchmark::State& state)
{
    InitEngineRuntimeOnce();
    InitializeEngine();
    NullGfxDevice device;
    GfxDevice* previousDevice = CurrentGfxDevice();
    SetCurrentGfxDevice(&device);
    // A static font with one glyph record: the cost measured is the lookup, not the layout.
    Font* font = CreateObjectFromCode<Font>();
    font->SetFontSize(16);
    font->SetLineSpacing(18.0f);
    CharacterInfo record;
    record.index = 'a';
    record.width = 8;
    font->GetCharacterRects().PushBack(record);
    // The record was pushed straight into the rects, so the tables are rebuilt after it.
    font->RebuildCharacterTables();

    std::vector<std::vector<uint16_t>> texts;
    std::vector<LabelKey> keys;
    LabelTable table;
    for (int i = 0; i < kLiveGenerators; ++i)
    {
        const std::string label = "label number " + std::to_string(i);
        texts.emplace_back(label.begin(), label.end());
        // Positional values in the order of LabelKey's fields; they must stay in step with the
        // arguments GetEveryGenerator passes, or the two sides stop asking for the same thing.
        LabelKey key{std::u16string(label.begin(), label.end()), font->GetInstanceID(), 0, 0, 0.0f, 4.0f, 1.0f, true,
                     true, 0xFFFFFFFFu, 0, 0};
        // The table takes a copy, so this has to come before the key is moved into the list.
        table.emplace(key, i);
        keys.push_back(std::move(key));
    }
    GetEveryGenerator(texts, font);
    if (TextMeshGenerator::GetGeneratorCount() != size_t(kLiveGenerators))
        state.SkipWithError("the generators were not all made");

    PairedSideBySide(
        state, 20, double(kLiveGenerators), 1.5, [&] { KeepValue(GetEveryGenerator(texts, font)); },
        [&] { KeepValue(FindEveryLabel(table, keys)); });
    if (TextMeshGenerator::GetGeneratorCount() != size_t(kLiveGenerators))
        state.SkipWithError("a request missed the cache");

    // Drops the generators while the font they were requested with still exists.
    TextMeshGenerator::Flush();
    Object::DeleteObject(font);
    SetCurrentGfxDevice(previousDevice);
}
BENCHMARK(BM_TextMeshCacheHit_VsUnorderedMapFind)->Unit(benchmark::kMicrosecond);
} // namespace
