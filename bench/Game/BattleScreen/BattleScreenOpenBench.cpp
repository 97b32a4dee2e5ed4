// The battle screen opened as the battle level opens it: its layout as the content's
// "GameScene/UI/WarMainUI" lays it out (46 drawn widgets: the play, pause overlay, continue and
// leave buttons, the wave and round labels, the rune area with its 14 bar frames and the rune
// item's template, the rune frame's five flying items, bar and count, the speed button, the skill
// banner and the two chain markers, each with the script the screen binds), built here as an
// inactive template (the kit's benchmark start cannot load the writer's bundle) and instantiated, set up for a chapter battle and its first frame drawn;
// against the same widgets made by script on the engine's canvas path (a canvas element a widget,
// sprites as quads, labels' texts laid out by the text generator) and drawn. The goal: at most 1.5.
// Both copies are destroyed after each run, untimed.

#include "Game/Battle/CAIButton.tav.h"
#include "Game/Battle/CUIFuwenkuang.tav.h"
#include "Game/Battle/CUIJinengeff.tav.h"
#include "Game/Battle/CUIboshu.tav.h"
#include "Game/Battle/CUIliansuo.tav.h"
#include "Game/Battle/WarFuwenBase.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Managed/Engine/Physics/Physics.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/UICanvas/Canvas.h"
#include "bench/Game/BattleScreen/BattleScreenStart.h"
#include "bench/Game/BenchObjects.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/KitBenchStart.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <string>
#include <vector>

namespace
{
namespace engine = ovrinengine;
using gamebattle::WarMainUI;
using gamebattle::ZemmoManager;
using gamebench::AddTo;
using gamebench::Child;
using tavrec::vm::New;
using tavrec::vm::Ref;

// Compares opening a prepared screen with building its widgets one by one on a canvas.
// OpeningScene lays the template out once, and the helpers that make its widgets also note each in
// a list, which the canvas side later walks to make one element per entry. Each timed run leaves
// one copy or one canvas screen behind, and the cleanup destroys both before the next pair. One
// checked opening comes first, so that a copy still bound to the template's widgets ends the
// benchmark instead of being timed.
constexpr float kFrameSeconds = 1.0f / 30.0f;
// Two bars of seven; the slot loop's i % 7 and i < 7 depend on this split.
constexpr int kBarFrames = 14;
constexpr int kFlyingItems = 5;

// What the canvas side makes for one widget of the layout.
struct CanvasWidget
{
    // Chooses the branch in OpenCanvasWidgets: a text to lay out, or a quad.
    bool label;
    std::string text;
    // Half the widget's width, from which the quad is made. The label branch does not read it, as
    // it lays its text out in a fixed 120 by 28 box, the size Label gives its widgets.
    float half;
};

struct OpeningScene
{
    // Holds the top objects, which the destructor destroys; children go with their parents and are
    // not listed.
    tavrec::gc::ScannedVector<engine::Object*> made;
    tavrec::gc::Root<ZemmoManager> battle;
    tavrec::gc::Root<engine::GameObject> uiRoot;
    tavrec::gc::Root<engine::GameObject> layout;
    tavrec::gc::Root<engine::Font> font;
    tavrec::gc::Root<uikit::UIAtlas> atlas;
    std::vector<CanvasWidget> widgets;
    // Made through the engine's native call, so it is not in made and the destructor destroys it
    // separately.
    GameObject* canvasRoot = nullptr;

    Ref<engine::GameObject> Root(const char* name)
    {
        auto go = New<engine::GameObject>(tavrec::vm::String::New(name));
        made.push_back(go.Get());
        return go;
    }

    // Adds the widget to the layout and to the canvas list in one step, which keeps the two sides
    // equal. A sprite that should not count for the canvas has to be made without this helper. The
    // atlas must be loaded before the first call.
    Ref<uikit::UISprite> Sprite(const char* name, Ref<engine::GameObject> parent, int width, int height, engine::Vector3 at)
    {
        Ref<uikit::UISprite> widget = AddTo<uikit::UISprite>(Child(name, parent));
        widget->set_atlas(atlas.Get());
        widget->set_spriteName(tavrec::vm::String::New("ui_frame"));
        widget->set_width(width), widget->set_height(height);
        widget->get_transform()->set_localPosition(at);
        widgets.push_back({false, "", float(width) / 2.0f});
        return widget;
    }

    // The text counterpart of Sprite: it needs the font loaded, and keeps the text so the canvas
    // side can lay out the same string.
    Ref<uikit::UILabel> Label(const char* name, Ref<engine::GameObject> parent, const char* text, engine::Vector3 at)
    {
        Ref<uikit::UILabel> widget = AddTo<uikit::UILabel>(Child(name, parent));
        widget->set_trueTypeFont(font.Get());
        widget->set_fontSize(20);
        widget->set_width(120), widget->set_height(28);
        widget->set_text(tavrec::vm::String::New(text));
        widget->get_transform()->set_localPosition(at);
        widgets.push_back({true, text, 60.0f});
        return widget;
    }

    // A button: its sprite with a collider and the kit's button, and its text.
    Ref<uikit::UIButton> Button(const char* name, Ref<engine::GameObject> parent, const char* text, engine::Vector3 at)
    {
        // A button puts two entries in the canvas list, one for the face and one for the text.
        Ref<uikit::UISprite> face = Sprite(name, parent, 120, 52, at);
        Ref<engine::BoxCollider> box = AddTo<engine::BoxCollider>(face->get_gameObject());
        // The collider covers exactly the 120 by 52 face.
        box->set_size(engine::Vector3{120.0f, 52.0f, 0.0f});
        Label("Label", face->get_gameObject(), text, engine::Vector3{});
        return AddTo<uikit::UIButton>(face->get_gameObject());
    }

    OpeningScene()
    {
        // The start comes before the font, the atlas and the objects, all of which go into made
        // after whatever it adds there. The destructor relies on that order when it walks the list
        // backwards.
        battle = StartBattleScreenBench(OVRIN_SHADER_FOLDER, made, kFrameSeconds).Get();
        font = KitBenchFont(made).Get();
        atlas = KitBenchAtlas(made, {"ui_frame"}, 16).Get();
        uiRoot = Root("UI Root").Get();

        // A chapter battle of three waves, as the screen finds it when the level opens.
        battle->wartype = gamebattle::WarType::Chapter;
        // These figures agree with the texts of the wave and round labels below: wave 1 of 3, and
        // 30 rounds.
        battle->m_monwar_num = 3;
        battle->m_Curwar_num = 1;
        battle->m_Zhonbout = 30;

        Ref<engine::GameObject> root = Root("WarMainUI");
        // The template stays inactive for good, so it is never drawn beside a copy; OpenTheScreen
        // activates the copy alone.
        root->SetActive(false);
        layout = root.Get();
        AddTo<uikit::UIPanel>(root);
        Ref<WarMainUI> screen = AddTo<WarMainUI>(root);
        screen->MainUI = Child("MainUI", root);

        Ref<engine::GameObject> running = Child("zanting", root);
        screen->m_uizanting = AddTo<uikit::UIPanel>(running);
        screen->m_uizanting->set_depth(2);
        screen->m_button_Play = Button("bt_play", running, "暂停", engine::Vector3{420.0f, 280.0f, 0.0f});
        AddTo<gamebattle::CButtonStop>(screen->m_button_Play->get_gameObject());
        // The overlay starts at alpha zero and carries the continue and leave buttons as children.
        // It is still in the canvas list with them, so the canvas side builds five elements for
        // this group.
        Ref<uikit::UISprite> paused = Sprite("pazanting", root, 960, 640, engine::Vector3{});
        paused->set_alpha(0.0f);
        screen->m_UIPazanting = paused;
        screen->m_button_continue = Button("bt_continue", paused->get_gameObject(), "继续", engine::Vector3{-100.0f, 0.0f, 0.0f});
        screen->m_button_esc = Button("bt_esc", paused->get_gameObject(), "离开", engine::Vector3{100.0f, 0.0f, 0.0f});

        Ref<engine::GameObject> waves = Child("boshu", root);
        screen->uiboshu = AddTo<gamebattle::CUIboshu>(waves);
        screen->uiboshu->ShowUI_boshu = AddTo<uikit::UIPanel>(waves);
        Sprite("bg", waves, 160, 40, engine::Vector3{0.0f, 290.0f, 0.0f});
        screen->ge_boshu = Label("ge_boshu", waves, "1", engine::Vector3{-30.0f, 290.0f, 0.0f});
        screen->zon_boshu = Label("zon_boshu", waves, "3", engine::Vector3{30.0f, 290.0f, 0.0f});
        Sprite("slash", waves, 16, 24, engine::Vector3{0.0f, 290.0f, 0.0f});
        Ref<engine::GameObject> rounds = Child("huihe", root);
        Sprite("bg", rounds, 160, 40, engine::Vector3{0.0f, 250.0f, 0.0f});
        screen->UI_huihe = Label("UI_huihe", rounds, "1", engine::Vector3{-30.0f, 250.0f, 0.0f});
        screen->UI_zhonhuihe = Label("UI_zhonhuihe", rounds, "30", engine::Vector3{30.0f, 250.0f, 0.0f});

        Ref<uikit::UISprite> area = Sprite("fuwen", root, 960, 110, engine::Vector3{0.0f, -265.0f, 0.0f});
        screen->m_UI_fuwen = area;
        for (int i = 0; i < kBarFrames; ++i)
        {
            // Frames 0 to 6 fill one side and 7 to 13 mirror them: i = 9 gives slot 2 again, at
            // the same distance with the sign turned. The spacing comes from the screen's own
            // fields, so the frames follow if those change.
            const int slot = i % 7;
            const float x = float((screen->m_initPos_fuwen + screen->m_initjiange * slot) * (i < 7 ? 1 : -1)) / 2.0f;
            Sprite("slot", area->get_gameObject(), 90, 90, engine::Vector3{x, 0.0f, 0.0f});
        }
        screen->m_Fuwenparent = Child("fuwenparent", area->get_gameObject());
        Ref<engine::GameObject> item = Child("fuwen_item", root);
        // The rune template is hidden and draws nothing, which is why its sprite is added directly
        // and gets no entry in the canvas list.
        item->SetActive(false);
        AddTo<uikit::UISprite>(item)->set_atlas(atlas.Get());
        AddTo<gamebattle::WarFuwenBase>(item);
        AddTo<engine::BoxCollider>(item)->set_size(engine::Vector3{90.0f, 90.0f, 0.0f});
        screen->m_Fuwen = item;

        Ref<engine::GameObject> frame = Child("fuwenkuang", root);
        screen->cuiFuwenkuang = AddTo<gamebattle::CUIFuwenkuang>(frame);
        for (int i = 0; i < kFlyingItems; ++i)
        {
            auto flying = New<gamebattle::CUIFuwenkuang::UIluen>();
            // The starts lie 20 apart and the ends 90 apart, both centred on zero, so the items
            // fan out on their way down: the first goes from x -40 to -180, the last from 40 to
            // 180. Each sprite is placed at its start.
            flying->v_posstari = engine::Vector3{float(i) * 20.0f - 40.0f, -200.0f, 0.0f};
            flying->v_posend = engine::Vector3{float(i) * 90.0f - 180.0f, -265.0f, 0.0f};
            flying->sprite = Sprite("luen", frame, 24, 24, flying->v_posstari);
            screen->cuiFuwenkuang->UIzhuangluan->Add(flying);
        }
        screen->cuiFuwenkuang->UI_luang = Sprite("UI_luang", frame, 200, 16, engine::Vector3{0.0f, -200.0f, 0.0f});
        screen->cuiFuwenkuang->C_Bout = Label("C_Bout", frame, "5", engine::Vector3{120.0f, -200.0f, 0.0f});

        Ref<uikit::UISprite> speed = Sprite("bt_ai", root, 100, 52, engine::Vector3{-420.0f, 280.0f, 0.0f});
        AddTo<engine::BoxCollider>(speed->get_gameObject())->set_size(engine::Vector3{100.0f, 52.0f, 0.0f});
        Ref<gamebattle::CAIButton> ai = AddTo<gamebattle::CAIButton>(speed->get_gameObject());
        // The script sits on the same object as the sprite it uses for its background, while its
        // label and guide are children.
        ai->S_SpriteBG = speed;
        ai->label = Label("label", speed->get_gameObject(), "x1", engine::Vector3{});
        ai->go_guide = Sprite("guide", speed->get_gameObject(), 40, 40, engine::Vector3{40.0f, 20.0f, 0.0f})->get_gameObject();

        Ref<engine::GameObject> banner = Child("jineng", root);
        Ref<gamebattle::CUIJinengeff> skill = AddTo<gamebattle::CUIJinengeff>(banner);
        skill->uiwindget = Sprite("bg", banner, 600, 120, engine::Vector3{0.0f, 100.0f, 0.0f});
        // Hidden at the start like the pause overlay, yet counted for the canvas as well.
        skill->uiwindget->set_alpha(0.0f);
        skill->m_jinengname = Label("name", banner, "技能", engine::Vector3{0.0f, 100.0f, 0.0f});
        skill->m_Texture = AddTo<uikit::UITexture>(Child("portrait", banner));
        // The portrait is a texture and does not pass through Sprite, so its entry is written by
        // hand, as a quad 120 wide. Without it the canvas side would make one widget fewer than
        // the screen has.
        widgets.push_back({false, "", 60.0f});
        skill->TOnject = Sprite("top", banner, 300, 40, engine::Vector3{-300.0f, 140.0f, 0.0f})->get_gameObject();
        skill->LOnject = Sprite("low", banner, 300, 40, engine::Vector3{300.0f, 60.0f, 0.0f})->get_gameObject();

        Ref<engine::GameObject> chains = Child("liansuo", root);
        Ref<gamebattle::CUIliansuo> markers = AddTo<gamebattle::CUIliansuo>(chains);
        // The markers wait outside the 960 wide layout: at x 550 and 90 wide, one spans 505 to
        // 595, past the edge at 480. Object has to be the transform of the same sprite, so it is
        // set after the sprite.
        markers->m_liansuoL->sprite = Sprite("left", chains, 90, 20, engine::Vector3{-550.0f, -220.0f, 0.0f});
        markers->m_liansuoL->Object = markers->m_liansuoL->sprite->get_transform();
        markers->m_liansuoR->sprite = Sprite("right", chains, 90, 20, engine::Vector3{550.0f, -220.0f, 0.0f});
        markers->m_liansuoR->Object = markers->m_liansuoR->sprite->get_transform();

        canvasRoot = CreateGameObjectWithComponentList("Canvas", 0, 0, "RectTransform", "Canvas", nullptr);
        canvasRoot->Activate();
        // Lets the new objects run their first frames here, so that this work is not charged to
        // the first opening.
        for (int i = 0; i < 4; ++i)
            KitBenchPlayerFrame();
    }
    ~OpeningScene()
    {
        // Cleared before the manager is destroyed, so the static does not outlive it.
        ZemmoManager::_instance = nullptr;
        DestroyObjectImmediate(canvasRoot);
        // Backwards, so the layout and the UI root go before the atlas and the font their widgets
        // use.
        for (size_t i = made.size(); i > 0; --i)
            engine::Object::DestroyImmediate(made[i - 1]);
    }
    // The canvas root is created with this component, so the lookup finds it as long as the root
    // lives.
    Canvas& canvas() { return *canvasRoot->QueryComponent<Canvas>(); }
};

// The layout's copy under the UI root, shown, set up and drawn: the opened screen.
[[gnu::noinline]] Ref<engine::GameObject> OpenTheScreen(OpeningScene& scene)
{
    // The copy of an inactive template is inactive too. It is therefore hung under the UI root
    // first and activated there, and Init runs on the active screen before the frame that draws
    // it. Parenting it later would wake its widgets outside the root they belong to.
    Ref<engine::GameObject> shown = tavrec::vm::As<engine::GameObject>(engine::Object::Instantiate(scene.layout.Get()));
    shown->get_transform()->set_parent(scene.uiRoot->get_transform());
    shown->SetActive(true);
    engine::ComponentAs<WarMainUI>(shown->GetComponent(engine::TypeObjectOf<WarMainUI>()).Get())->Init();
    KitBenchPlayerFrame();
    return shown;
}

// What a user writes on the canvas path for the same widgets: an element each, the quads and the
// laid-out texts set, the canvas prepared and the frame drawn.
[[gnu::noinline]] Ref<engine::CanvasRenderer> OpenCanvasWidgets(OpeningScene& scene, engine::TextGenerator* generator,
                                                                 engine::Material* material)
{
    // The parent of all the elements, returned so that destroying its object removes the whole
    // canvas screen.
    Ref<engine::CanvasRenderer> screen = CanvasElement(scene.canvasRoot, "WarMainUI");
    for (const CanvasWidget& widget : scene.widgets)
    {
        Ref<engine::CanvasRenderer> element = CanvasElement(scene.canvasRoot, "widget", screen->get_transform());
        if (widget.label)
        {
            // One generator serves all the labels, so the vertices are handed to the element
            // before the next label's text replaces them.
            generator->PopulateAlways(tavrec::vm::String::New(widget.text.c_str()), KitBenchTextSettings(scene.font.Get(), engine::Vector2{120.0f, 28.0f}));
            element->SetVertices(generator->get_verts());
            Ref<engine::Material> fontMaterial = scene.font->get_material();
            element->SetMaterial(fontMaterial, fontMaterial->get_mainTexture());
        }
        else
        {
            element->SetVertices(KitBenchCanvasQuad(widget.half));
            element->SetMaterial(material, nullptr);
        }
    }
    // Comes after the last element is filled and before the frame, so that the frame draws the
    // complete set.
    scene.canvas().Prepare();
    KitBenchPlayerFrame();
    return screen;
}

void BM_BattleScreenOpened_VsCanvasWidgets(benchmark::State& state)
{
    OpeningScene scene;
    // The generator and the material are made once and shared by the runs; the canvas side is
    // timed for its elements and texts, not for these.
    tavrec::gc::Root<engine::TextGenerator> generator;
    generator = New<engine::TextGenerator>().Get();
    tavrec::gc::Root<engine::Material> material;
    material = KitBenchMaterial().Get();
    tavrec::gc::Root<engine::GameObject> opened;
    {
        Ref<engine::GameObject> shown = OpenTheScreen(scene);
        Ref<WarMainUI> screen = engine::ComponentAs<WarMainUI>(shown->GetComponent(engine::TypeObjectOf<WarMainUI>()).Get());
        // The copy's fields name the copy's widgets, not the template's.
        Ref<engine::Transform> up = engine::Object::op_Implicit(screen->m_button_Play) ? screen->m_button_Play->get_transform() : nullptr;
        // Climbs from the copy's play button to the copy's root. A field still naming the
        // template's button would lead to the template's root instead, which has no parent, so the
        // walk would end on null and bound would be false.
        while (engine::Object::op_Implicit(up) && up.Get() != shown->get_transform().Get())
            up = up->get_parent();
        const bool bound = engine::Object::op_Implicit(up);
        const bool labelled = engine::Object::op_Implicit(screen->zon_boshu) && tavrec::vm::String::ToUtf8(screen->zon_boshu->get_text()) == "3";
        // Both answers are taken before this line, as the widgets they read go with the copy. It
        // also precedes the early return, so a failed check leaves no copy behind.
        engine::Object::DestroyImmediate(shown);
        if (!bound || !labelled)
        {
            state.SkipWithError("the opened screen's fields are not its own widgets, or Init did not label the waves");
            return;
        }
    }
    tavrec::gc::Root<engine::CanvasRenderer> canvasScreen;
    // Each call opens one screen, hence the count of 1. The results are stored in roots outside
    // the lambdas, where the collector sees them and the cleanup can reach them.
    PairedSideBySide(
        state, 5, 1, 1.5, [&] { opened = OpenTheScreen(scene).Get(); },
        [&] { canvasScreen = OpenCanvasWidgets(scene, generator.Get(), material.Get()).Get(); },
        [&] {
            // Either root may be empty when the cleanup runs, so each is tested before its object
            // is destroyed.
            if (opened.Get() != nullptr)
                engine::Object::DestroyImmediate(opened.Get());
            if (canvasScreen.Get() != nullptr)
                engine::Object::DestroyImmediate(canvasScreen->get_gameObject());
            // Emptied so that a later cleanup cannot destroy the same screen twice, and so the
            // roots do not keep dead objects reachable.
            opened = nullptr;
            canvasScreen = nullptr;
        });
}
BENCHMARK(BM_BattleScreenOpened_VsCanvasWidgets)->Unit(benchmark::kMillisecond);
}
