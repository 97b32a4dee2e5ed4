// TextGenerator.PopulateAlways from managed code (the UI kit's every label rebuild: the settings
// checked, the string converted, the internal call) against the native TextGenerator::Populate the
// binding ends in, with the same text, font and settings.

#include "Managed/Engine/Text/TextGenerator.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGenerator.h"
#include "Runtime/Text/UTF16String.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/ScriptingStart.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace
{
namespace engine = ovrinengine;
const char* const kMixedFacePath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Mixes 27 ASCII characters with 10 Chinese ones, so its 57 UTF-8 bytes become 37 UTF-16 units and
// both runs lay out two scripts.
const char* const kLabel = "Ovrin 中文 label: 天地玄黄 quick brown 宇宙洪荒";
const int kLabelSize = 16;

// Kept out of line so the native side pays for a real call, as the managed side does. The literals
// must match the managed settings field by field, for example 255 per channel here for 1.0 there,
// or the two runs stop doing equal work.
__attribute__((noinline)) bool PopulateNatively(::TextGenerator& record, Font* font)
{
    ::TextGenerator::Populate(record, kLabel, font, ColorRGBA32(255, 255, 255, 255), kLabelSize, 1.0f, 0, false, false,
                              0, 0, 0, 0, false, 0, Vector2f(400, 100), Vector2f(0.5f, 0.5f), false);
    return record.valid;
}

void BM_TextGeneratorPopulateAlways_VsNativePopulate(benchmark::State& state)
{
    StartScriptingForBench({"OvrinEngine.dll"});
    // Lives on the stack, so the previous device has to be current again before this function
    // returns.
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
    UTF16String units;
    units.FromUTF8(kLabel);
    // Asking for the label's glyphs before timing keeps their first rendering out of the measured
    // runs. SkipWithError only marks the run as failed and does not return, so the cleanup at the
    // end is still reached.
    if (!font->RequestCharactersInTexture(std::vector<uint16_t>(units.data, units.data + units.length), kLabelSize, 0))
        state.SkipWithError("the label does not render");

    engine::TextGenerationSettings settings{};
    // Wraps the same native font that the peer is given, so both sides draw on one set of glyphs.
    settings.font = static_cast<engine::Font*>(ToManagedObject(ObjectToScriptingWrapper(font)));
    settings.color = engine::Color{1, 1, 1, 1};
    settings.fontSize = kLabelSize;
    settings.lineSpacing = 1.0f;
    settings.fontStyle = engine::FontStyle::Normal;
    settings.textAnchor = engine::TextAnchor::UpperLeft;
    settings.verticalOverflow = engine::VerticalWrapMode::Truncate;
    settings.horizontalOverflow = engine::HorizontalWrapMode::Wrap;
    settings.generationExtents = engine::Vector2{400, 100};
    settings.pivot = engine::Vector2{0.5f, 0.5f};
    tavrec::vm::Ref<engine::TextGenerator> managed = tavrec::vm::New<engine::TextGenerator>();
    tavrec::vm::Ref<TavrecString> text = ScriptingStringNew(kLabel);
    ::TextGenerator native;

    // Runs each side once before timing. The vertex counts are compared only when both calls
    // succeed, since || stops at the first failure.
    if (!managed->PopulateAlways(text, settings) || !PopulateNatively(native, font) ||
        managed->get_vertexCount() != native.vertexCount)
        state.SkipWithError("the two runs laid out different texts");

    // The managed call may cost at most 1.3 times the native one.
    PairedSideBySide(
        state, 20, 1.0, 1.3, [&] { KeepValue(managed->PopulateAlways(text, settings)); },
        [&] { KeepValue(PopulateNatively(native, font)); });

    // The generator goes before the font its settings refer to, and the device is switched back
    // last, after the texture is deleted.
    managed->Dispose();
    Object::DeleteObject(font);
    Object::DeleteObject(texture);
    SetCurrentGfxDevice(previousDevice);
}
BENCHMARK(BM_TextGeneratorPopulateAlways_VsNativePopulate)->Unit(benchmark::kMicrosecond);
}
