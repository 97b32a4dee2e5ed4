// 100 chat lines, each a speaker's name, words and two emoticon codes, laid out by the chat line
// (the text split at its codes, the faces placed inline, the text wrapped at the line width, one
// label per line piece) and drawn, against what a screen would otherwise do: one plain kit label a
// line with the same words and no faces, drawn; the engine's text generator laying out the same
// strings; and the engine's canvas text of the same strings (each line generated, its vertices and
// the font's material set on its canvas renderer, the canvas prepared). Every pass alternates
// between two sets of texts, so every line changes. The layout must cost at most 1.5 times each peer.

#include "Game/UI/Chat/ChatItem.tav.h"
#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Text/TextGenerator.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/KitBenchStart.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <cstdio>
#include <string>

namespace
{
namespace engine = ovrinengine;
using gameui::ChatItem;
using tavrec::vm::Ref;

constexpr int kLines = 100;
constexpr int kLineWidth = 540;

tavrec::vm::StringRef Text(const std::string& text)
{
    return tavrec::vm::String::New(text.c_str());
}

template <class T>
Ref<T> AddTo(engine::GameObject* go)
{
    return engine::ComponentAs<T>(go->AddComponent(engine::TypeObjectOf<T>()).Get());
}

Ref<engine::GameObject> Child(const char* name, engine::GameObject* parent)
{
    auto go = tavrec::vm::New<engine::GameObject>(Text(name));
    go->get_transform()->SetParent(parent->get_transform(), false);
    return go;
}

// Line i of set k, with its codes or, for the plain peers, with the same words alone.
std::string LineText(int i, int k, bool faces)
{
    char text[128];
    std::snprintf(text, sizeof text, "Rook%03d: %s%s the gate at dawn%s bring potions", i, k == 0 ? "meet at" : "hold",
                  faces ? " {1}" : "", faces ? " {12}" : "");
    return text;
}

enum class Peer
{
    PlainLabels,
    TextGenerator,
    CanvasText,
};

// The canvas side: one element (a rect transform and a renderer) a line under a canvas of its own.
struct CanvasLines
{
    GameObject* root = CreateGameObjectWithComponentList("Canvas", 0, 0, "RectTransform", "Canvas", nullptr);
    tavrec::gc::ScannedVector<engine::CanvasRenderer*> lines;

    CanvasLines()
    {
        root->Activate();
        Ref<engine::Transform> parent =
            engine::ComponentAs<engine::Transform>(ToManagedObject(ObjectToScriptingWrapper(root->QueryComponent<Transform>())));
        for (int i = 0; i < kLines; ++i)
        {
            GameObject* element = CreateGameObjectWithComponentList("Line", 0, 0, "RectTransform", "CanvasRenderer", nullptr);
            element->Activate();
            Ref<engine::CanvasRenderer> renderer = engine::ComponentAs<engine::CanvasRenderer>(
                ToManagedObject(ObjectToScriptingWrapper(element->QueryComponent<CanvasRenderer>())));
            renderer->get_transform()->SetParent(parent, false);
            lines.push_back(renderer.Get());
        }
    }
    ~CanvasLines() { DestroyObjectImmediate(root); }
};

// What a canvas screen writes for the same lines: each text laid out by the generator, its vertices
// and the font's material set on the line's renderer, then the canvas prepared for drawing.
[[gnu::noinline]] void SetCanvasLines(CanvasLines& canvas, engine::TextGenerator* generator, const engine::TextGenerationSettings& settings,
                                      const tavrec::gc::ScannedVector<TavrecString*>& texts, engine::Material* fontMaterial)
{
    for (int i = 0; i < kLines; ++i)
    {
        generator->PopulateAlways(texts[size_t(i)], settings);
        engine::CanvasRenderer* line = canvas.lines[size_t(i)];
        line->SetVertices(generator->get_verts());
        line->SetMaterial(fontMaterial, fontMaterial->get_mainTexture());
    }
    canvas.root->QueryComponent<Canvas>()->Prepare();
}

void BM_HundredChatLinesWithFaces(benchmark::State& state, Peer peer)
{
    StartKitForBench(OVRIN_SHADER_FOLDER, {"UIKit.dll", "BoneKit.dll", "TweenKit.dll", "Game.dll"});
    tavrec::gc::ScannedVector<engine::Object*> made;
    Ref<engine::Font> font = KitBenchFont(made);
    Ref<uikit::UIAtlas> atlas = KitBenchAtlas(made, {"{1}", "{12}"}, 24);
    auto root = tavrec::vm::New<engine::GameObject>(Text("Chat"));
    made.push_back(root.Get());
    root->AddComponent(engine::TypeObjectOf<uikit::UIPanel>());
    Ref<engine::GameObject> prefabs = Child("Prefabs", root.Get());
    prefabs->SetActive(false);
    Ref<engine::GameObject> labelPrefab = Child("Label", prefabs.Get());
    Ref<uikit::UILabel> prefabLabel = AddTo<uikit::UILabel>(labelPrefab.Get());
    prefabLabel->set_trueTypeFont(font);
    prefabLabel->set_fontSize(20);
    prefabLabel->set_overflowMethod(uikit::UILabel::Overflow::ResizeFreely);
    Ref<engine::GameObject> facePrefab = Child("Face", prefabs.Get());
    Ref<uikit::UISprite> face = AddTo<uikit::UISprite>(facePrefab.Get());
    face->set_atlas(atlas);
    face->set_width(24);
    face->set_height(24);
    auto codes = tavrec::vm::New<tavrec::vm::corlib::List<tavrec::vm::StringRef>>();
    codes->Add(Text("{1}"));
    codes->Add(Text("{12}"));

    tavrec::gc::ScannedVector<ChatItem*> lines;
    tavrec::gc::ScannedVector<uikit::UILabel*> plain;
    tavrec::gc::ScannedVector<TavrecString*> withFaces[2], withoutFaces[2];
    for (int i = 0; i < kLines; ++i)
    {
        for (int k = 0; k < 2; ++k)
        {
            withFaces[k].push_back(Text(LineText(i, k, true)).Get());
            withoutFaces[k].push_back(Text(LineText(i, k, false)).Get());
        }
        Ref<ChatItem> line = AddTo<ChatItem>(Child("Line", root.Get()).Get());
        line->Label = labelPrefab;
        line->FacePrefab = facePrefab;
        line->Prefabs = codes;
        line->infoColor = Text("[ffffff]");
        line->MaxLineWidth = kLineWidth;
        line->set_text(withFaces[1][size_t(i)]);
        lines.push_back(line.Get());
        Ref<uikit::UILabel> label = AddTo<uikit::UILabel>(Child("Plain", root.Get()).Get());
        label->set_trueTypeFont(font);
        label->set_fontSize(20);
        label->set_overflowMethod(uikit::UILabel::Overflow::ResizeFreely);
        label->set_text(withoutFaces[1][size_t(i)]);
        plain.push_back(label.Get());
    }
    uikit::UIPanel::UpdateAll();
    auto generator = tavrec::vm::New<engine::TextGenerator>();
    const engine::TextGenerationSettings settings = KitBenchTextSettings(font, engine::Vector2{float(kLineWidth), 100.0f});
    int oursSet = 0, peerSet = 0;
    auto ours = [&] {
        oursSet ^= 1;
        for (int i = 0; i < kLines; ++i)
            lines[size_t(i)]->set_text(withFaces[oursSet][size_t(i)]);
        uikit::UIPanel::UpdateAll();
    };
    if (peer == Peer::CanvasText)
    {
        CanvasLines canvas;
        Ref<engine::Material> fontMaterial = font->get_material();
        SetCanvasLines(canvas, generator.Get(), settings, withFaces[0], fontMaterial.Get());
        if (generator->get_vertexCount() == 0)
            state.SkipWithError("the canvas lines have no vertices");
        PairedSideBySide(state, 5, kLines, 1.5, ours, [&] {
            peerSet ^= 1;
            SetCanvasLines(canvas, generator.Get(), settings, withFaces[peerSet], fontMaterial.Get());
        });
    }
    else if (peer == Peer::TextGenerator)
        PairedSideBySide(state, 5, kLines, 1.5, ours, [&] {
            peerSet ^= 1;
            for (TavrecString* text : withFaces[peerSet])
                generator->PopulateAlways(text, settings);
            KeepValue(generator->get_vertexCount());
        });
    else
        PairedSideBySide(state, 5, kLines, 1.5, ours, [&] {
            peerSet ^= 1;
            for (int i = 0; i < kLines; ++i)
                plain[size_t(i)]->set_text(withoutFaces[peerSet][size_t(i)]);
            uikit::UIPanel::UpdateAll();
        });
    // The screen before the font and atlas its widgets use.
    for (size_t i = made.size(); i > 0; --i)
        engine::Object::DestroyImmediate(made[i - 1]);
    uikit::UIPanel::UpdateAll();
}

void BM_HundredChatLinesWithFaces_VsPlainLabels(benchmark::State& state)
{
    BM_HundredChatLinesWithFaces(state, Peer::PlainLabels);
}
BENCHMARK(BM_HundredChatLinesWithFaces_VsPlainLabels)->Unit(benchmark::kMicrosecond);

void BM_HundredChatLinesWithFaces_VsTextGenerator(benchmark::State& state)
{
    BM_HundredChatLinesWithFaces(state, Peer::TextGenerator);
}
BENCHMARK(BM_HundredChatLinesWithFaces_VsTextGenerator)->Unit(benchmark::kMicrosecond);

void BM_HundredChatLinesWithFaces_VsCanvasText(benchmark::State& state)
{
    BM_HundredChatLinesWithFaces(state, Peer::CanvasText);
}
BENCHMARK(BM_HundredChatLinesWithFaces_VsCanvasText)->Unit(benchmark::kMicrosecond);
}
