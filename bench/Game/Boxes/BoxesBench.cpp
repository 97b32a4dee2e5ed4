// The game's boxes beside what a user of the engine's canvas would write for the same thing:
// - a floating tip shown and floated for its second (a label with its position and fade tweeners,
//   each frame the tweens' steps and the panel's redraw), against the same text as a canvas label
//   (the text generator's vertices on a canvas renderer) moved up and faded by a script through the
//   rect transform and the renderer's colour each frame, the canvas prepared each frame; the goal is
//   at most 1.5;
// - 30 item source rows built (each a copy of the row, its section's name and open state looked up
//   by UIGetItemGuide.Init, the panel drawn), against the same 30 rows on the canvas path (a
//   background, a label and a button quad each, built through the canvas scripting API, the canvas
//   prepared); the goal is at most 1.5;
// - the player's whole frame (the clock, the updates with the tweeners' steps, the panels' redraw,
//   the renderers and the UI camera's draws finished on the OpenGL ES 3.0 device) with 20 tips
//   floating up and fading over a screen of 300 sprites (the tips' panel above it), against the same frame with the tips hidden: the
//   still frame of that screen; each side's timed frame follows an untimed one, so both are frames
//   of a steady state; the goal is at most 1.2.
// Both sides make and destroy their objects in every run; nothing is kept between runs but the
// templates, the atlas, the font and the canvas.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/Common/UIBubblingTips.tav.h"
#include "Game/UI/Common/UIGetItemGuide.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Text/TextGenerator.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/TweenAlpha.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIDrawCall.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "bench/Game/BenchObjects.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/ES3BenchTarget.h"
#include "bench/Support/KitBenchStart.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
namespace engine = ovrinengine;
using gamebench::AddTo;
using tavrec::vm::Ref;

constexpr float kFrameSeconds = 1.0f / 30.0f;
// A tip rises 200 units in 1 s: 30 frames.
constexpr int kTipFrames = 30;
constexpr float kTipRise = 200.0f;
constexpr int kRows = 30;
constexpr float kRowStep = 84.0f;
const char* const kTipText = "Not enough silver";
// The tip's prefab fades its label out over the last 0.3 s of the rise.
constexpr float kTipFadeDelay = 0.7f, kTipFadeSeconds = 0.3f;
const char* const kRowSprites[] = {"ui_input_frame", "ui_hqlj_wphq_wkq", "ui_hqlj_wphq_ykq_zc"};

tavrec::vm::StringRef Text(const char* text)
{
    return tavrec::vm::String::New(text);
}

void StartBoxes()
{
    StartKitForBench(OVRIN_SHADER_FOLDER, {"UIKit.dll", "BoneKit.dll", "Game.dll"});
    GetTimeManager().SetFixedFrameStep(kFrameSeconds);
    gamelogin::Debuger::EnableLog = false;
}

Ref<engine::GameObject> ChildOf(Ref<engine::GameObject> parent, const char* name)
{
    auto go = tavrec::vm::New<engine::GameObject>(Text(name));
    go->get_transform()->SetParent(parent->get_transform(), false);
    return go;
}

// What both sides draw with: the kit's atlas of the row's sprites and the font, and the canvas the
// engine's side draws on.
struct BoxesScene
{
    tavrec::gc::ScannedVector<engine::Object*> made;
    tavrec::gc::Root<engine::Font> font;
    tavrec::gc::Root<uikit::UIAtlas> atlas;
    tavrec::gc::Root<engine::GameObject> panel;
    GameObject* canvasRoot = nullptr;

    BoxesScene()
    {
        StartBoxes();
        font = KitBenchFont(made).Get();
        atlas = KitBenchAtlas(made, {kRowSprites[0], kRowSprites[1], kRowSprites[2]}, 16).Get();
        panel = tavrec::vm::New<engine::GameObject>(Text("BoxPanel")).Get();
        made.push_back(panel.Get());
        AddTo<uikit::UIPanel>(panel.Get());
        canvasRoot = CreateGameObjectWithComponentList("Canvas", 0, 0, "RectTransform", "Canvas", nullptr);
        canvasRoot->Activate();
        uikit::UIPanel::UpdateAll();
    }
    ~BoxesScene()
    {
        DestroyObjectImmediate(canvasRoot);
        for (size_t i = made.size(); i > 0; --i)
            engine::Object::DestroyImmediate(made[i - 1]);
        uikit::UIPanel::UpdateAll();
    }
    Canvas& canvas() { return *canvasRoot->QueryComponent<Canvas>(); }

    Ref<uikit::UILabel> Label(Ref<engine::GameObject> go, int width)
    {
        Ref<uikit::UILabel> label = AddTo<uikit::UILabel>(go);
        label->set_trueTypeFont(font.Get());
        label->set_fontSize(20);
        label->set_width(width);
        return label;
    }
    Ref<uikit::UISprite> Sprite(Ref<engine::GameObject> go, const char* name, int width, int height)
    {
        Ref<uikit::UISprite> sprite = AddTo<uikit::UISprite>(go);
        sprite->set_atlas(atlas.Get());
        sprite->set_spriteName(Text(name));
        sprite->set_width(width);
        sprite->set_height(height);
        return sprite;
    }
    // A canvas element of the engine's side under parent (the canvas when null): a rect transform
    // and a canvas renderer, parented through the scripting API.
    Ref<engine::CanvasRenderer> Element(const char* name, Ref<engine::Transform> parent = nullptr)
    {
        return CanvasElement(canvasRoot, name, parent);
    }
};

// The canvas side's text, as a user lays it out: the text generator in the same font and size.
struct CanvasText
{
    tavrec::gc::Root<engine::TextGenerator> generator;
    tavrec::gc::Root<engine::Font> font;
    float width;
    tavrec::gc::Root<tavrec::vm::corlib::List<engine::UIVertex>> quad;

    CanvasText(Ref<engine::Font> textFont, float textWidth) : width(textWidth)
    {
        generator = tavrec::vm::New<engine::TextGenerator>().Get();
        font = textFont.Get();
        quad = KitBenchCanvasQuad(8.0f).Get();
    }
    void Write(Ref<engine::CanvasRenderer> renderer, tavrec::vm::StringRef text)
    {
        generator->PopulateAlways(text, KitBenchTextSettings(font.Get(), engine::Vector2{width, 40.0f}));
        renderer->SetVertices(generator->get_verts());
        Ref<engine::Material> material = font->get_material();
        renderer->SetMaterial(material, material->get_mainTexture());
    }
};

// The kit's frame: the clock, the behaviours' updates (the tweener's step), the panels' redraw.
void KitFrame()
{
    GetTimeManager().Update();
    GetBehaviourManager()->Update();
    uikit::UIPanel::UpdateAll();
}

// The floating tip as the popup service's queue shows it: a copy of the tip's prefab under the
// box panel, Init with the text and the rise, its label fading out over the rise's last 0.3 s. The
// scene destroys the template with itself.
Ref<engine::GameObject> TipTemplate(BoxesScene& scene)
{
    auto tip = tavrec::vm::New<engine::GameObject>(Text("BubblingTips"));
    scene.made.push_back(tip.Get());
    auto label = ChildOf(tip, "lb_tips");
    Ref<gameui::UIBubblingTips> tips = AddTo<gameui::UIBubblingTips>(tip);
    tips->lb_tips = scene.Label(label, 560);
    tips->tw_pos = AddTo<uikit::TweenPosition>(tip);
    Ref<uikit::TweenAlpha> fade = AddTo<uikit::TweenAlpha>(label);
    fade->from = 1.0f;
    fade->to = 0.0f;
    fade->delay = kTipFadeDelay;
    fade->duration = kTipFadeSeconds;
    tip->SetActive(false);
    return tip;
}

// The tip's label at its fade's alpha, t seconds into its rise.
float TipAlpha(float t)
{
    return t <= kTipFadeDelay ? 1.0f : std::max(0.0f, 1.0f - (t - kTipFadeDelay) / kTipFadeSeconds);
}

void BM_TipShownAndFloated_VsCanvasLabelMovedByScript(benchmark::State& state)
{
    BoxesScene scene;
    tavrec::gc::Root<engine::GameObject> tipTemplate;
    tipTemplate = TipTemplate(scene).Get();
    CanvasText canvasText(scene.font.Get(), 560.0f);
    tavrec::gc::Root<TavrecString> text;
    text = Text(kTipText).Get();
    float risen = 0.0f;
    PairedSideBySide(
        state, 10, 1, 1.5,
        [&] {
            Ref<engine::GameObject> tip = uikit::NGUITools::AddChild(scene.panel.Get(), tipTemplate.Get());
            tip->SetActive(true);
            tip->GetComponent<gameui::UIBubblingTips>()->Init(text.Get(), engine::Vector3{0.0f, 0.0f, 0.0f},
                                                              engine::Vector3{0.0f, kTipRise, 0.0f}, 1.0f);
            for (int frame = 0; frame < kTipFrames; ++frame)
                KitFrame();
            risen = tip->get_transform()->get_localPosition().y;
            engine::Object::DestroyImmediate(tip);
            uikit::UIPanel::UpdateAll();
        },
        [&] {
            Ref<engine::CanvasRenderer> label = scene.Element("tip");
            canvasText.Write(label, text.Get());
            Ref<engine::RectTransform> rect = engine::ComponentAs<engine::RectTransform>(label->get_transform().Get());
            for (int frame = 0; frame < kTipFrames; ++frame)
            {
                GetTimeManager().Update();
                const float t = float(frame + 1) / float(kTipFrames);
                rect->set_anchoredPosition(engine::Vector2{0.0f, OpaqueValue(kTipRise) * t});
                label->SetColor(engine::Color{1.0f, 1.0f, 1.0f, TipAlpha(t)});
                scene.canvas().Prepare();
            }
            engine::Object::DestroyImmediate(label->get_gameObject());
            scene.canvas().Prepare();
        });
    if (risen < kTipRise - 1.0f)
        state.SkipWithError(("the tip rose to " + std::to_string(risen) + ", not " + std::to_string(kTipRise)).c_str());
}
BENCHMARK(BM_TipShownAndFloated_VsCanvasLabelMovedByScript)->Unit(benchmark::kMicrosecond);

// The tables and the player's progress the rows read: a chapter, kRows sections, every other one
// cleared.
void FillSourceTables()
{
    using gamedata::ConfigsData;
    auto chapters = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::FB_Chapter>>>();
    auto chapter = tavrec::vm::New<ConfigsData::FB_Chapter>();
    chapter->group = 1;
    chapter->name = Text("Forest");
    chapters->Add(1u, chapter);
    auto sections = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::FB_Section>>>();
    auto cleared = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Section>>>();
    for (uint32_t i = 0; i < uint32_t(kRows); ++i)
    {
        auto section = tavrec::vm::New<ConfigsData::FB_Section>();
        section->id = 10001 + i;
        section->id_Chapter = 1;
        section->name = Text(("1-" + std::to_string(i + 1) + " Forest Edge").c_str());
        sections->Add(section->id, section);
        if (i % 2 == 0)
        {
            auto progress = tavrec::vm::New<msg::Section>();
            progress->set_SectionId(section->id);
            cleared->Add(progress);
        }
    }
    ConfigsData::cfg_FB_Chapter = chapters;
    ConfigsData::cfg_FB_Section = sections;
    auto dungeon = tavrec::vm::New<msg::DungeonData>();
    dungeon->set_Sections(cleared);
    gameui::UIGlobal::dungeronData = dungeon;
}

// The row as its prefab holds it: the row is the button (its first sprite the open or closed
// one), a background and the section's label, at the prefab's depths (the backgrounds, then the
// labels, then the buttons: three draw calls for the list). The scene destroys the template with
// itself.
Ref<engine::GameObject> RowTemplate(BoxesScene& scene)
{
    auto row = tavrec::vm::New<engine::GameObject>(Text("GetItemGuide"));
    scene.made.push_back(row.Get());
    scene.Sprite(ChildOf(row, "sp_get"), kRowSprites[1], 96, 56)->set_depth(2);
    scene.Sprite(ChildOf(row, "bg"), kRowSprites[0], 460, 80)->set_depth(0);
    Ref<gameui::UIGetItemGuide> guide = AddTo<gameui::UIGetItemGuide>(row);
    guide->bt_get = AddTo<uikit::UIButton>(row);
    guide->lb_section = scene.Label(ChildOf(row, "lb_section"), 240);
    guide->lb_section->set_depth(1);
    row->SetActive(false);
    return row;
}

void BM_ThirtySourceRowsBuilt_VsCanvasRows(benchmark::State& state)
{
    BoxesScene scene;
    FillSourceTables();
    tavrec::gc::Root<engine::GameObject> rowTemplate;
    rowTemplate = RowTemplate(scene).Get();
    CanvasText canvasText(scene.font.Get(), 240.0f);
    tavrec::gc::Root<engine::Material> material;
    material = KitBenchMaterial().Get();
    scene.made.push_back(material.Get());
    long written = 0;
    int32_t calls = 0;
    PairedSideBySide(
        state, 10, kRows, 1.5,
        [&] {
            auto list = tavrec::vm::New<engine::GameObject>(Text("sources"));
            list->get_transform()->SetParent(scene.panel->get_transform(), false);
            for (int i = 0; i < kRows; ++i)
            {
                Ref<engine::GameObject> row = uikit::NGUITools::AddChild(list, rowTemplate.Get());
                row->SetActive(true);
                row->get_transform()->set_localPosition(engine::Vector3{0.0f, -kRowStep * float(i), 0.0f});
                row->GetComponent<gameui::UIGetItemGuide>()->Init(10001u + uint32_t(i));
            }
            const long before = uikit::UIDrawCall::verticesWritten;
            uikit::UIPanel::UpdateAll();
            written = uikit::UIDrawCall::verticesWritten - before;
            calls = scene.panel->GetComponent<uikit::UIPanel>()->drawCalls->Count();
            engine::Object::DestroyImmediate(list);
            uikit::UIPanel::UpdateAll();
        },
        [&] {
            Ref<engine::CanvasRenderer> list = scene.Element("sources");
            tavrec::vm::corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::FB_Section>>* sections =
                gamedata::ConfigsData::cfg_FB_Section.Get();
            Ref<msg::DungeonData> dungeon = gameui::UIGlobal::dungeronData;
            tavrec::vm::ListOf<msg::Section> clearedSections = dungeon->get_Sections();
            for (int i = 0; i < kRows; ++i)
            {
                Ref<engine::CanvasRenderer> background = scene.Element("row", list->get_transform());
                Ref<engine::RectTransform> rect = engine::ComponentAs<engine::RectTransform>(background->get_transform().Get());
                rect->set_anchoredPosition(engine::Vector2{0.0f, -kRowStep * float(i)});
                rect->set_sizeDelta(engine::Vector2{460.0f, 80.0f});
                background->SetVertices(canvasText.quad.Get());
                background->SetMaterial(material.Get(), nullptr);
                Ref<engine::CanvasRenderer> button = scene.Element("sp_get", rect);
                button->SetVertices(canvasText.quad.Get());
                button->SetMaterial(material.Get(), nullptr);
                // The same lookups the row makes: its section's row and whether it was cleared.
                Ref<gamedata::ConfigsData::FB_Section> section;
                sections->TryGetValue(10001u + uint32_t(i), &section);
                bool cleared = false;
                for (int32_t k = 0; !cleared && k < clearedSections->Count(); ++k)
                    cleared = Ref<msg::Section>(clearedSections->Get(k))->get_SectionId() == section->id;
                button->SetColor(cleared ? engine::Color{0.2f, 0.7f, 0.3f, 1.0f} : engine::Color{0.5f, 0.5f, 0.5f, 1.0f});
                Ref<engine::CanvasRenderer> label = scene.Element("lb_section", rect);
                canvasText.Write(label, tavrec::vm::corlib::Concat({Text("第1章·"), section->name}));
            }
            scene.canvas().Prepare();
            engine::Object::DestroyImmediate(list->get_gameObject());
            scene.canvas().Prepare();
        });
    // Each row draws its background, its button and its label's quads, in three calls for all.
    state.counters["calls"] = double(calls);
    if (written <= 8 * kRows || calls != 3)
        state.SkipWithError(("the rows wrote " + std::to_string(written) + " vertices in " + std::to_string(calls) + " calls").c_str());
}
BENCHMARK(BM_ThirtySourceRowsBuilt_VsCanvasRows)->Unit(benchmark::kMicrosecond);

constexpr int kFloatingTips = 20;
constexpr int kScreenSprites = 300;
constexpr int kScreenWidth = 800, kScreenHeight = 600;

// The headless OpenGL ES 3.0 device at the screen's size, made once: the frames of a screen are
// the player's drawn frames. While it is current the shaders' programs are its own; the device
// before it comes back, with its programs, when the benchmark is done.
struct DrawingDevice
{
    GfxDevice* before = nullptr;

    static ES3Target& Target()
    {
        static ES3Target* target = [] {
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
            setenv("LP_NUM_THREADS", "1", 1);
            return new ES3Target(kGLESPlatformHeadless, kScreenWidth, kScreenHeight);
        }();
        return *target;
    }
    DrawingDevice()
    {
        StartBoxes();
        before = CurrentGfxDevice();
        if (Target().device == nullptr)
            return;
        Target().MakeCurrent();
        Fragmora::InitializeGlobals();
        Shader::RecreateAllGpuPrograms();
    }
    ~DrawingDevice()
    {
        if (Target().device == nullptr)
            return;
        SetCurrentGfxDevice(before);
        Shader::RecreateAllGpuPrograms();
    }
    bool Ready() const { return Target().device != nullptr; }
    // The player's frame finished on the device; the draws it made.
    int Frame() const
    {
        const int draws = KitBenchPlayerFrame();
        Target().device->FinishRendering();
        return draws;
    }
    // The pixels of the last frame that differ from its corner's, the camera's clear colour.
    size_t DrawnPixels() const
    {
        const std::vector<uint8_t> pixels = Target().ReadFrame();
        size_t drawn = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            drawn += pixels[i] != pixels[0] || pixels[i + 1] != pixels[1] || pixels[i + 2] != pixels[2];
        return drawn;
    }
};

void BM_FrameWithTwentyTipsFloating_VsStillFrame(benchmark::State& state)
{
    DrawingDevice drawing;
    if (!drawing.Ready())
    {
        state.SkipWithError("no OpenGL ES 3.0 device");
        return;
    }
    BoxesScene scene;
    if (GetRenderManagerPtr() == nullptr)
        InitRenderManager();
    RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kScreenWidth), float(kScreenHeight)));
    auto eye = tavrec::vm::New<engine::GameObject>(Text("UI Camera"));
    scene.made.push_back(eye.Get());
    Ref<engine::Camera> camera = AddTo<engine::Camera>(eye);
    camera->set_orthographic(true);
    camera->set_orthographicSize(300.0f);
    eye->get_transform()->set_position(engine::Vector3{200.0f, 100.0f, -10.0f});
    // The screen under the tips: its own panel of 300 sprites in rows of 20.
    auto screen = tavrec::vm::New<engine::GameObject>(Text("Screen"));
    scene.made.push_back(screen.Get());
    AddTo<uikit::UIPanel>(screen);
    for (int i = 0; i < kScreenSprites; ++i)
    {
        Ref<uikit::UISprite> sprite = scene.Sprite(ChildOf(screen, "w"), kRowSprites[0], 16, 16);
        sprite->get_transform()->set_localPosition(engine::Vector3{float(i % 20) * 20.0f, float(i / 20) * 20.0f, 0.0f});
        sprite->set_depth(i);
    }
    // The box panel above the screen, as the popup manager raises it for a tip.
    scene.panel->GetComponent<uikit::UIPanel>()->set_depth(1);
    tavrec::gc::Root<engine::GameObject> tipTemplate;
    tipTemplate = TipTemplate(scene).Get();
    tavrec::gc::Root<TavrecString> text;
    text = Text(kTipText).Get();
    tavrec::gc::ScannedVector<gameui::UIBubblingTips*> tips;
    for (int i = 0; i < kFloatingTips; ++i)
    {
        Ref<engine::GameObject> tip = uikit::NGUITools::AddChild(scene.panel.Get(), tipTemplate.Get());
        tip->SetActive(true);
        tips.push_back(tip->GetComponent<gameui::UIBubblingTips>().Get());
    }
    // Each tip in flight, as a new copy of the prefab would be: started again, its fade too, two
    // frames before its rise ends, so that no timed frame falls on its last one, faded out (which
    // the kit does not draw).
    auto keepFloating = [&](bool restartAll) {
        for (int i = 0; i < kFloatingTips; ++i)
        {
            Ref<gameui::UIBubblingTips> tip = tips[size_t(i)];
            if (restartAll || tip->tw_pos->get_tweenFactor() >= 1.0f - 2.5f / float(kTipFrames))
            {
                const float start = restartAll ? -10.0f * float(i) : 0.0f;
                tip->Init(text.Get(), engine::Vector3{0.0f, start, 0.0f}, engine::Vector3{0.0f, kTipRise, 0.0f}, 1.0f);
                Ref<uikit::TweenAlpha> fade = tip->lb_tips->GetComponent<uikit::TweenAlpha>();
                fade->ResetToBeginning();
                fade->PlayForward();
            }
        }
    };
    auto showTips = [&](bool shown) {
        for (gameui::UIBubblingTips* tip : tips)
            tip->get_gameObject()->SetActive(shown);
    };
    keepFloating(true);
    for (int frame = 0; frame < 3; ++frame)
        drawing.Frame();
    // Before the timing, both sides draw the screen: the still frame its panel, the floating one
    // the tips' panel besides, more pixels than the screen alone.
    showTips(false);
    drawing.Frame();
    const int stillDraws = drawing.Frame();
    const size_t stillPixels = drawing.DrawnPixels();
    showTips(true);
    drawing.Frame();
    const int floatingDraws = drawing.Frame();
    const size_t floatingPixels = drawing.DrawnPixels();
    state.counters["draws"] = double(floatingDraws);
    state.counters["still_draws"] = double(stillDraws);
    state.counters["pixels"] = double(floatingPixels);
    state.counters["still_pixels"] = double(stillPixels);
    if (stillDraws < 1 || floatingDraws <= stillDraws || stillPixels == 0 || floatingPixels <= stillPixels)
    {
        state.SkipWithError(("the still frame drew " + std::to_string(stillPixels) + " pixels in " + std::to_string(stillDraws) +
                             " draws, the floating one " + std::to_string(floatingPixels) + " in " + std::to_string(floatingDraws)).c_str());
        for (gameui::UIBubblingTips* tip : tips)
            engine::Object::DestroyImmediate(tip->get_gameObject());
        return;
    }
    double ours = 0, peer = 0;
    long moving = 0, still = 0;
    for (auto _ : state)
    {
        showTips(true);
        keepFloating(false);
        drawing.Frame();
        long before = uikit::UIDrawCall::verticesWritten;
        ours += SecondsOf([&] { KeepValue(drawing.Frame()); });
        moving += uikit::UIDrawCall::verticesWritten - before;
        showTips(false);
        drawing.Frame();
        before = uikit::UIDrawCall::verticesWritten;
        peer += SecondsOf([&] { KeepValue(drawing.Frame()); });
        still += uikit::UIDrawCall::verticesWritten - before;
    }
    ReportRatio(state, ours, peer, double(state.iterations()), 1.2);
    // The tips' panel is redrawn in each floating frame; nothing is in the still one.
    if (moving == 0 || still != 0)
        state.SkipWithError(("the floating frames wrote " + std::to_string(moving) + " vertices, the still ones " +
                             std::to_string(still)).c_str());
    for (gameui::UIBubblingTips* tip : tips)
        engine::Object::DestroyImmediate(tip->get_gameObject());
}
BENCHMARK(BM_FrameWithTwentyTipsFloating_VsStillFrame)->Unit(benchmark::kMicrosecond);
}
