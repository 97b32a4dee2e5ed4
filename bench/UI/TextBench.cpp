// The toolkit's texts: rebuilding 200 changed labels against the 200 TextGenerator.Populate calls a
// user would make on the same settings, and a frame after one label of 1,000 changed against a
// frame after all changed (only the changed label is generated again).

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Text/TextGenerator.tav.h"
#include "Managed/UI/Graphics/Text.tav.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "bench/Support/BenchRatio.h"
#include "bench/UI/UIBenchStart.h"
#include "tests/Text/DynamicTestFont.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/String.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
namespace engine = ovrinengine;
namespace ui = ovrinengine::ui;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;

// Liberation Sans as a dynamic font of size 16.
Ref<engine::Font> MakeLatinFont()
{
    ::Font* font = fonttest::NewDynamicTestFont(fonttest::kLatinFacePath, 16);
    if (font == nullptr)
        return Ref<engine::Font>();
    return engine::ComponentAs<engine::Font>(ToManagedObject(ObjectToScriptingWrapper(font)));
}

// count labels of one font under one canvas, each of one of two strings of the same glyphs (so no
// frame after the first grows the font texture), drawn once; destroyed with it.
struct Labels
{
    explicit Labels(int count)
    {
        StartToolkitForBench();
        font = MakeLatinFont();
        root = tavrec::vm::New<engine::GameObject>();
        root->AddComponent(engine::TypeObjectOf<engine::Canvas>());
        words = tavrec::vm::ArrayOf<StringRef>::New(2);
        words->Set(0, tavrec::vm::String::New("Gold 1,234 of the dawn"));
        words->Set(1, tavrec::vm::String::New("Gold 4,321 of the dusk"));
        texts = tavrec::vm::ArrayOf<Ref<ui::Text>>::New(count);
        for (int i = 0; i < count; ++i)
        {
            auto go = tavrec::vm::New<engine::GameObject>();
            go->get_transform()->SetParent(root->get_transform(), false);
            Ref<ui::Text> text = engine::ComponentAs<ui::Text>(go->AddComponent(engine::TypeObjectOf<ui::Text>()).Get());
            Ref<engine::RectTransform> rect = text->get_rectTransform();
            rect->set_anchoredPosition(engine::Vector2{0, -20.0f * float(i)});
            rect->set_sizeDelta(engine::Vector2{240, 20});
            text->set_font(font.Get());
            text->set_text(words->Get(0));
            texts->Set(i, text);
        }
        engine::Canvas::SendWillRenderCanvases();
    }
    ~Labels()
    {
        engine::Object::DestroyImmediate(root.Get());
        engine::Object::DestroyImmediate(font.Get());
    }
    // Each label shows the other string.
    void Flip(int first, int count)
    {
        shown = 1 - shown;
        for (int i = first; i < first + count; ++i)
            texts->Get(i)->set_text(words->Get(shown));
    }

    int shown = 0;
    tavrec::gc::Root<engine::Font> font;
    tavrec::gc::Root<engine::GameObject> root;
    tavrec::gc::Root<tavrec::vm::ArrayOf<StringRef>> words;
    tavrec::gc::Root<tavrec::vm::ArrayOf<Ref<ui::Text>>> texts;
};

constexpr int kChangedLabels = 200;

// The peer is what a user would write with the engine's generator alone: one generator per label,
// populated with the label's new string on the settings the label uses.
void BM_RebuildOfTwoHundredChangedLabels_VsPopulateCalls(benchmark::State& state)
{
    Labels scene(kChangedLabels);
    const engine::TextGenerationSettings settings =
        scene.texts->Get(0)->GetGenerationSettings(scene.texts->Get(0)->get_rectTransform()->get_rect().get_size());
    tavrec::gc::Root<tavrec::vm::ArrayOf<Ref<engine::TextGenerator>>> generators(
        tavrec::vm::ArrayOf<Ref<engine::TextGenerator>>::New(kChangedLabels));
    for (int i = 0; i < kChangedLabels; ++i)
        generators->Set(i, tavrec::vm::New<engine::TextGenerator>());
    int peerShown = 0;
    PairedSideBySide(
        state, 20, kChangedLabels, 1.2,
        [&] {
            scene.Flip(0, OpaqueValue(kChangedLabels));
            engine::Canvas::SendWillRenderCanvases();
        },
        [&] {
            peerShown = 1 - peerShown;
            StringRef word = scene.words->Get(peerShown);
            for (int i = 0; i < OpaqueValue(kChangedLabels); ++i)
                generators->Get(i)->Populate(word, settings);
        });
    if (scene.texts->Get(0)->get_cachedTextGenerator()->get_vertexCount() != generators->Get(0)->get_vertexCount())
        state.SkipWithError("the labels and the generators made different glyphs");
}
BENCHMARK(BM_RebuildOfTwoHundredChangedLabels_VsPopulateCalls)->Unit(benchmark::kMicrosecond);

constexpr int kLabels = 1000;

void BM_FrameAfterOneLabelChange_VsAllThousandChanged(benchmark::State& state)
{
    Labels scene(kLabels);
    PairedSideBySide(
        state, 10, 1, 0.1,
        [&] {
            scene.Flip(OpaqueValue(7), 1);
            engine::Canvas::SendWillRenderCanvases();
        },
        [&] {
            scene.Flip(0, OpaqueValue(kLabels));
            engine::Canvas::SendWillRenderCanvases();
        });
    // Once more, untimed: the labels whose generator generated again, told by the string it last took.
    tavrec::gc::Root<tavrec::vm::ArrayOf<StringRef>> before(tavrec::vm::ArrayOf<StringRef>::New(kLabels));
    for (int i = 0; i < kLabels; ++i)
        before->Set(i, scene.texts->Get(i)->get_cachedTextGenerator()->m_LastString);
    scene.Flip(7, 1);
    engine::Canvas::SendWillRenderCanvases();
    int regenerated = 0;
    for (int i = 0; i < kLabels; ++i)
        regenerated += tavrec::vm::ReferenceEquals(scene.texts->Get(i)->get_cachedTextGenerator()->m_LastString, before->Get(i)) ? 0 : 1;
    state.counters["regenerated"] = regenerated;
    if (regenerated != 1)
        state.SkipWithError("one label's change did not regenerate exactly one text");
}
BENCHMARK(BM_FrameAfterOneLabelChange_VsAllThousandChanged)->Unit(benchmark::kMicrosecond);
}
