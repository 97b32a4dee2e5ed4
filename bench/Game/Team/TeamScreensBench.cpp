// Opening the team screen (6 slot items) with its replacement panel's bench of 200 hero cards
// (each card's level and name labels, head and frame sprites, filled from the tables and laid out
// by the panels) against the same widgets built by script on the engine's canvas path with the
// same lookups (goal: at most 1.5); and frames of the formation screen (five cells, three hero cards of sprites and labels, the screen's
// 60 other sprites on a panel of their own, the drag-and-drop root's panel, an orthographic UI
// camera) while one card is dragged a
// pixel a frame against idle frames of the same screen: a drag may cost at most 10% of an idle
// frame. Both are the player's headless frame (updates, the panels' rebuild, the draw).

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/FormatSlot.tav.h"
#include "Game/Msg/Classes/Formation.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Team/UIFormatHoreCard.tav.h"
#include "Game/UI/Team/UIFormatSlot.tav.h"
#include "Game/UI/Team/UIReplaceHero.tav.h"
#include "Game/UI/Team/UITeamHeroMsg.tav.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Game/UI/Team/UITeamFormat.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UIDragDropRoot.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "bench/Game/BenchObjects.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/KitBenchStart.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <string>

namespace
{
namespace engine = ovrinengine;
using gamebattle::CHeroData;
using gamebattle::HeroProperty;
using gamebench::AddTo;
using gamebench::Child;
using gamedata::ConfigsData;
using tavrec::vm::New;
using tavrec::vm::Ref;

// Passed to the time manager as a fixed step, so each frame advances game time by the same 1/30 s
// however long it takes to compute.
constexpr float kFrameSeconds = 1.0f / 30.0f;
// An even count matters: DragFrames alternates its offsets, and only an even number of them adds
// up to zero.
constexpr int kFrames = 60;
// More cells than heroes, so the screen has both kinds: cells 1 to 3 hold a hero and cells 4 and 5
// stay empty.
constexpr int kCells = 5;
constexpr uint32_t kHeroes = 3;
constexpr int kScreenSprites = 60;

// Builds the whole formation screen in its constructor and takes it down in its destructor. The
// order inside is fixed: runtime start, static tables and player data, camera and widgets, the
// format panel's fields, and its Init last.
struct FormationScene
{
    // The scene's top-level objects in order of creation. Children are not entered, since they go
    // with their parents; a new object without a parent must be added here or it outlives the
    // scene.
    tavrec::gc::ScannedVector<engine::Object*> made;
    tavrec::gc::Root<engine::GameObject> panel;
    tavrec::gc::Root<gameui::UITeamFormat> format;

    FormationScene()
    {
        StartKitForBench(OVRIN_SHADER_FOLDER, {"UIKit.dll", "BoneKit.dll", "TweenKit.dll", "Game.dll"});
        GetTimeManager().SetFixedFrameStep(kFrameSeconds);
        gamelogin::Debuger::EnableLog = false;
        Ref<engine::Font> font = KitBenchFont(made);
        Ref<uikit::UIAtlas> atlas = KitBenchAtlas(made, {"icon_1", "ui_txk_k_lan"}, 16);
        auto atlases = New<engine::GameObject>(tavrec::vm::String::New("Atlases"));
        made.push_back(atlases.Get());
        atlases->SetActive(false);
        // Set by hand, as the atlases' object is inactive. TeamScreenScene later reads the atlas
        // back through this static.
        gameui::UIAtlasManager::instance = AddTo<gameui::UIAtlasManager>(atlases).Get();
        gameui::UIAtlasManager::instance->heroAtlas = atlas.Get();
        auto rows = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>>();
        auto row = New<ConfigsData::Hero>();
        // The only row of the hero table. Every hero made in these scenes has ActorId 1, so each
        // lookup finds it, and its icon is one of the names the atlas was built with.
        row->id = 1, row->quality = 4, row->color = 3, row->stype = 1;
        row->name = tavrec::vm::String::New("英雄");
        row->icon = tavrec::vm::String::New("icon_1");
        rows->Set(1u, row);
        ConfigsData::cfg_hero = rows;
        CHeroData::heros = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>>();
        auto cells = New<tavrec::vm::corlib::List<Ref<msg::FormatSlot>>>();
        for (uint32_t i = 1; i <= kCells; ++i)
        {
            auto cell = New<msg::FormatSlot>();
            cell->set_Slot(i);
            // Cells 1 to 3 get the ids 101 to 103; cells 4 and 5 get 0, which stands for an empty
            // cell.
            cell->set_Id(i <= kHeroes ? 100 + i : 0);
            cells->Add(cell);
            if (i > kHeroes)
                continue;
            auto hero = New<msg::Hero>();
            hero->set_Cid(100 + i), hero->set_ActorId(1), hero->set_Lv(10);
            auto record = New<HeroProperty>();
            record->hero = hero;
            // The same number serves as the cell's Id, the hero's Cid and the key here, so a
            // cell's Id leads straight to its hero record.
            CHeroData::heros->Set(100 + i, record);
        }
        auto formation = New<msg::Formation>();
        formation->set_Slot(cells);
        auto team = New<msg::HeroTeam>();
        team->set_Formation(formation);
        // Has to be set before a derived scene's constructor body runs: FillTeamAndBench fetches
        // this team and adds the members to it.
        gameui::UIGlobal::heroTeam = team;

        // The render manager is global and is not torn down with the scene, so a later scene in
        // the same process finds it present and reuses it.
        if (GetRenderManagerPtr() == nullptr)
            InitRenderManager();
        RenderManagerInstance().SetWindowRect(Rectf(0, 0, 960, 640));
        auto eye = New<engine::GameObject>(tavrec::vm::String::New("UI Camera"));
        made.push_back(eye.Get());
        Ref<engine::Camera> camera = AddTo<engine::Camera>(eye);
        camera->set_orthographic(true);
        // Half the view's height in units: 2 * 320 = 640 units over a 640 pixel window, so one
        // world unit is one pixel and a drag offset of 1 moves the card by a pixel.
        camera->set_orthographicSize(320.0f);
        // x = 300 is the middle of the five cells, which stand at 0, 150, 300, 450 and 600. The
        // view is 960 wide and so covers -180 to 780, which holds them all.
        eye->get_transform()->set_position(engine::Vector3{300.0f, 0.0f, -10.0f});
        auto screen = New<engine::GameObject>(tavrec::vm::String::New("TeamScreen"));
        made.push_back(screen.Get());
        AddTo<uikit::UIPanel>(screen);
        for (int i = 0; i < kScreenSprites; ++i)
        {
            Ref<uikit::UISprite> widget = AddTo<uikit::UISprite>(Child("w", screen));
            widget->set_atlas(atlas);
            widget->set_spriteName(tavrec::vm::String::New("ui_txk_k_lan"));
            widget->set_width(32), widget->set_height(32);
            widget->set_depth(i);
            // Twelve columns and five rows, 50 apart. Sprite 59 has column 11 and row 4 (integer
            // division), so it stands at x = 550, y = 200 - 250 = -50.
            widget->get_transform()->set_localPosition(engine::Vector3{float(i % 12) * 50.0f, float(i / 12) * 50.0f - 250.0f, 0.0f});
        }
        panel = New<engine::GameObject>(tavrec::vm::String::New("FormationPanel")).Get();
        made.push_back(panel.Get());
        AddTo<uikit::UIPanel>(panel.Get());
        // The card prefab, out of the scene as a loaded prefab is: active itself, below an inactive
        // holder, so the cards made from it are shown.
        auto prefabs = New<engine::GameObject>(tavrec::vm::String::New("Prefabs"));
        made.push_back(prefabs.Get());
        prefabs->SetActive(false);
        auto prefab = Child("Card", prefabs);
        Ref<gameui::UIFormatHoreCard> card = AddTo<gameui::UIFormatHoreCard>(prefab);
        // Captures the prefab and the atlas, so each widget becomes a child of the card. No sprite
        // name is given here, unlike for the screen's own sprites.
        auto sprite = [&](const char* name) {
            Ref<uikit::UISprite> widget = AddTo<uikit::UISprite>(Child(name, prefab));
            widget->set_atlas(atlas);
            widget->set_width(64), widget->set_height(64);
            return widget;
        };
        auto label = [&](const char* name) {
            Ref<uikit::UILabel> widget = AddTo<uikit::UILabel>(Child(name, prefab));
            widget->set_trueTypeFont(font);
            widget->set_fontSize(20);
            widget->set_width(120), widget->set_height(24);
            return widget;
        };
        card->sp_heroIcon = sprite("Head").Get();
        card->sp_quality = sprite("Quality").Get();
        card->sp_color = sprite("Frame").Get();
        card->lb_name = label("Name").Get();
        card->lb_lv = label("Lv").Get();
        auto go = Child("Format", panel.Get());
        format = AddTo<gameui::UITeamFormat>(go).Get();
        // The prefab, the cards' parent and the slot list are all filled in before Init below,
        // which makes the cards; a field added to the setup belongs above that call too.
        format->go_hero = prefab;
        format->pTrans = Child("Cards", go)->get_transform();
        for (int i = 0; i < kCells; ++i)
        {
            auto cellGo = Child("Cell", go);
            cellGo->get_transform()->set_localPosition(engine::Vector3{float(i) * 150.0f, 0.0f, 0.0f});
            Ref<uikit::UISprite> frame = AddTo<uikit::UISprite>(Child("CellFrame", cellGo));
            frame->set_atlas(atlas);
            frame->set_spriteName(tavrec::vm::String::New("ui_txk_k_lan"));
            frame->set_width(96), frame->set_height(96);
            // Slots are added from left to right, so list index i is the cell at x = 150 * i and
            // belongs to the message cell with Slot i + 1.
            format->formSlot->Add(AddTo<gameui::UIFormatSlot>(cellGo));
        }
        format->Init();
        // A dragged card rides on the drag-and-drop root's panel, as on the screen's prefab.
        auto dragRoot = New<engine::GameObject>(tavrec::vm::String::New("DragDropRoot"));
        made.push_back(dragRoot.Get());
        AddTo<uikit::UIPanel>(dragRoot)->set_depth(10);
        AddTo<uikit::UIDragDropRoot>(dragRoot);
        // Lets the new objects go through their first updates and panel rebuilds here, so that
        // this one-time work does not fall into the measured frames.
        for (int i = 0; i < 4; ++i)
            KitBenchPlayerFrame();
    }
    ~FormationScene()
    {
        // Newest first, so objects go before the older ones they were built on. The index runs
        // from size down to 1 and is used as i - 1, because an unsigned i >= 0 test would never
        // end; an empty list skips the loop.
        for (size_t i = made.size(); i > 0; --i)
            engine::Object::DestroyImmediate(made[i - 1]);
        // What the screens' scripts destroyed goes at the delayed calls' next pass: this one, not a
        // later benchmark's frame.
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
        gameui::UIGlobal::Reset();
    }
};

// Needs a card on which OnDragDropStart has been called. The offsets +1 and -1 alternate, so 60
// frames make 30 steps each way and the card ends where it began, however often the batch is
// repeated, while still having moved before every frame.
[[gnu::noinline]] void DragFrames(Ref<gameui::UIFormatHoreCard> card)
{
    for (int i = 0; i < kFrames; ++i)
    {
        card->OnDragDropMove(engine::Vector3{i % 2 == 0 ? 1.0f : -1.0f, 0.0f, 0.0f});
        KitBenchPlayerFrame();
    }
}

// Runs as many frames as DragFrames, so the ratio of the two batches is also the ratio per frame.
[[gnu::noinline]] void IdleFrames()
{
    for (int i = 0; i < kFrames; ++i)
        KitBenchPlayerFrame();
}

// Serves three purposes: the number of bench heroes to create, the card count the benchmark checks
// for, and the item count handed to the measurement.
constexpr int kBench = 200;
constexpr int kTeamSlots = 6;

// The team of six open slots (the first three filled) and 203 owned heroes, 200 on the bench.
void FillTeamAndBench()
{
    auto owned = New<tavrec::vm::corlib::List<Ref<msg::Hero>>>();
    CHeroData::heros = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<HeroProperty>>>();
    for (uint32_t i = 0; i < kBench + 3; ++i)
    {
        auto hero = New<msg::Hero>();
        // The values cycle so that the cards differ: hero 95 has Cid 1095, level 95 % 90 + 1 = 6
        // and quality 95 % 6 + 1 = 6. ActorId stays 1, the only id in the table.
        hero->set_Cid(1000 + i), hero->set_ActorId(1), hero->set_Lv(i % 90 + 1), hero->set_Quality(i % 6 + 1);
        // Fight is 1 for the three team heroes, which keeps them off the bench. The product is
        // taken before the remainder: hero 100 gets 1000 + 700 % 500 = 1200. As 7 and 500 share no
        // factor, all 203 values differ, and they are not in list order.
        hero->set_Fight(i < 3 ? 1 : 0), hero->set_FightCapability(1000 + i * 7 % 500);
        owned->Add(hero);
        auto record = New<HeroProperty>();
        record->hero = hero;
        CHeroData::heros->Set(hero->get_Cid(), record);
    }
    auto data = New<msg::HeroData>();
    data->set_Hero(owned);
    gameui::UIGlobal::heroData = data;
    auto members = New<tavrec::vm::corlib::List<Ref<msg::TeamData>>>();
    for (uint32_t slot = 1; slot <= kTeamSlots; ++slot)
    {
        auto member = New<msg::TeamData>();
        // Slots 1 to 3 get the ids 1000 to 1002, the Cids of the three heroes marked with Fight
        // above; the two rules must change together. Slots 4 to 6 get 0, no hero.
        member->set_Slot(slot), member->set_Lock(1), member->set_HeroId(slot <= 3 ? 999 + slot : 0);
        members->Add(member);
    }
    // Extends the team that FormationScene's constructor stored, so its formation is kept. Called
    // without such a scene, this would find no team.
    Ref<msg::HeroTeam> team = gameui::UIGlobal::heroTeam;
    team->set_Team(members);
}

// Adds the team screen and an empty canvas to the finished formation screen. The base constructor
// runs first and supplies the panel, the atlas and the team this one builds on; the base
// destructor runs last and destroys the managed objects.
struct TeamScreenScene : FormationScene
{
    tavrec::gc::Root<gameui::UITeamManager> screen;
    tavrec::gc::Root<gameui::UIReplaceHero> replace;
    tavrec::gc::Root<engine::Font> font;
    tavrec::gc::Root<uikit::UIAtlas> atlas;
    // A native object outside the list of made objects, so this struct owns it and its destructor
    // has to destroy it.
    GameObject* canvasRoot = nullptr;

    TeamScreenScene()
    {
        FillTeamAndBench();
        // Font and atlas come before any widget, because Label and Sprite read these two members.
        font = KitBenchFont(made).Get();
        atlas = Ref<uikit::UIAtlas>(gameui::UIAtlasManager::instance->heroAtlas).Get();
        auto root = Child("Team", panel.Get());
        // Builds one card for both uses, the bench template and the six slot cards. The head hangs
        // below the frame sprite, not directly below the card.
        auto card = [&](Ref<engine::GameObject> go) {
            Ref<gameui::UIReplaceHeroMsg> msg = AddTo<gameui::UIReplaceHeroMsg>(go);
            msg->lb_lv = Label(go, "Lv").Get();
            msg->lb_name = Label(go, "Name").Get();
            msg->sp_heroColor = Sprite(go, "Frame").Get();
            msg->sp_icon = Sprite(msg->sp_heroColor->get_gameObject(), "Head").Get();
            return msg;
        };
        auto prefab = Child("BenchCard", root);
        // The template sits under the shown panel, so it is switched off itself; left active, it
        // would be drawn as one more card.
        prefab->SetActive(false);
        card(prefab);
        replace = AddTo<gameui::UIReplaceHero>(root).Get();
        replace->go_heroMsg = prefab;
        replace->grid = AddTo<uikit::UIGrid>(Child("Bench", root)).Get();
        // Five cards to a line, as in BuildCanvasCards, so both sides lay out the same number of
        // columns.
        replace->grid->maxPerLine = 5;
        screen = AddTo<gameui::UITeamManager>(Child("Screen", root)).Get();
        for (int i = 1; i <= kTeamSlots; ++i)
        {
            auto slotGo = Child("Slot", root);
            replace->battleHeroMsgList->Add(card(Child("SlotCard", root)));
            Ref<gameui::UITeamHeroMsg> item = AddTo<gameui::UITeamHeroMsg>(slotGo);
            // Slots count from 1, matching the Slot values that FillTeamAndBench gives the team
            // members.
            item->slot = i;
            item->sp_icon = Sprite(slotGo, "Icon").Get();
            item->sp_quality = Sprite(slotGo, "Quality").Get();
            item->lb_openLv = Label(slotGo, "OpenLv").Get();
            screen->heroList->Add(item);
        }
        canvasRoot = CreateGameObjectWithComponentList("Canvas", 0, 0, "RectTransform", "Canvas", nullptr);
        canvasRoot->Activate();
        KitBenchPlayerFrame();
    }
    // Runs before the base destructor, so the canvas is gone before the font and the other shared
    // objects are destroyed.
    ~TeamScreenScene() { DestroyObjectImmediate(canvasRoot); }
    Ref<uikit::UILabel> Label(Ref<engine::GameObject> parent, const char* name)
    {
        Ref<uikit::UILabel> widget = AddTo<uikit::UILabel>(Child(name, parent));
        widget->set_trueTypeFont(font.Get());
        widget->set_fontSize(20);
        widget->set_width(120), widget->set_height(24);
        return widget;
    }
    Ref<uikit::UISprite> Sprite(Ref<engine::GameObject> parent, const char* name)
    {
        Ref<uikit::UISprite> widget = AddTo<uikit::UISprite>(Child(name, parent));
        widget->set_atlas(atlas.Get());
        widget->set_width(64), widget->set_height(64);
        return widget;
    }
    // A canvas element under parent (the canvas when null): a rect transform and a renderer.
    Ref<engine::CanvasRenderer> Element(const char* name, Ref<engine::Transform> parent = nullptr)
    {
        return CanvasElement(canvasRoot, name, parent);
    }
    // Dereferenced without a check: the constructor creates the root with a Canvas component, and
    // it stays until the destructor.
    Canvas& canvas() { return *canvasRoot->QueryComponent<Canvas>(); }
};

// The frame belongs to the measured work: the two Init calls fill the widgets, while the panels'
// rebuild and the draw happen in the frame. Closing is not done here; the benchmark passes OnExit
// separately.
[[gnu::noinline]] void OpenTeamScreen(TeamScreenScene& scene)
{
    scene.screen->Init();
    scene.replace->Init();
    KitBenchPlayerFrame();
}

// What a user writes on the canvas path for the same cards: an element per widget, the same table
// lookups, the texts laid out by the text generator and the quads set.
[[gnu::noinline]] void BuildCanvasCards(TeamScreenScene& scene, engine::TextGenerator* generator, engine::Material* material,
                                        tavrec::vm::corlib::List<engine::UIVertex>* quad)
{
    // Parent of every card below, so destroying this one element at the end removes them all.
    Ref<engine::CanvasRenderer> list = scene.Element("bench");
    Ref<msg::HeroData> data = gameui::UIGlobal::heroData;
    tavrec::vm::ListOf<msg::Hero> owned = data->get_Hero();
    // One generator serves all texts, so each text's vertices must go to its renderer before the
    // next text is populated.
    auto text = [&](Ref<engine::CanvasRenderer> renderer, tavrec::vm::StringRef value) {
        generator->PopulateAlways(value, KitBenchTextSettings(scene.font.Get(), engine::Vector2{120.0f, 24.0f}));
        renderer->SetVertices(generator->get_verts());
        Ref<engine::Material> fontMaterial = scene.font->get_material();
        renderer->SetMaterial(fontMaterial, fontMaterial->get_mainTexture());
    };
    auto quadOf = [&](Ref<engine::CanvasRenderer> renderer) {
        renderer->SetVertices(quad);
        renderer->SetMaterial(material, nullptr);
    };
    int shown = 0;
    // Walks all owned heroes and skips none, so the three team heroes get a card as well: 203
    // cards of four elements each.
    for (int32_t i = 0; i < owned->Count(); ++i)
    {
        Ref<msg::Hero> hero = owned->Get(i);
        Ref<ConfigsData::Hero> row;
        // The result is not tested, and row stays null for an unknown id, which would break the
        // icon lookup below. It relies on every hero's ActorId being in the table.
        ConfigsData::cfg_hero->TryGetValue(hero->get_ActorId(), &row);
        Ref<engine::CanvasRenderer> frame = scene.Element("card", list->get_transform());
        Ref<engine::RectTransform> rect = engine::ComponentAs<engine::RectTransform>(frame->get_transform().Get());
        // Column is the remainder and row the quotient by 5: card 7 goes to column 2, row 1, at x
        // = 260, y = -100. y is negative because rows grow downwards.
        rect->set_anchoredPosition(engine::Vector2{float(shown % 5) * 130.0f, -float(shown / 5) * 100.0f});
        ++shown;
        quadOf(frame);
        Ref<engine::CanvasRenderer> head = scene.Element("head", rect);
        quadOf(head);
        // The atlas search only picks the tint, white when the icon is found and grey otherwise;
        // the quad is the same either way.
        head->SetColor(gameui::UIMethod::SearchAtlas(scene.atlas.Get(), row->icon) ? engine::Color{1, 1, 1, 1} : engine::Color{0.5f, 0.5f, 0.5f, 1});
        text(scene.Element("lv", rect), tavrec::vm::String::New(std::to_string(hero->get_Lv()).c_str()));
        text(scene.Element("name", rect), gameui::UIMethod::SetHeroNameAndColor(hero->get_ActorId()));
    }
    // Has to run while the elements still exist, since it is the canvas's own work on them that is
    // being compared. The removal after it is part of this side's time and leaves the canvas empty
    // for the next run.
    scene.canvas().Prepare();
    engine::Object::DestroyImmediate(list->get_gameObject());
}

void BM_TeamScreenOpenedWith200BenchHeroes_VsCanvasCards(benchmark::State& state)
{
    TeamScreenScene scene;
    // The roots keep the generator, material and quad alive across the runs. Declared after the
    // scene, they are released before it is taken down.
    tavrec::gc::Root<engine::TextGenerator> generator;
    generator = New<engine::TextGenerator>().Get();
    tavrec::gc::Root<engine::Material> material;
    material = KitBenchMaterial().Get();
    tavrec::gc::Root<tavrec::vm::corlib::List<engine::UIVertex>> quad;
    quad = KitBenchCanvasQuad(32.0f).Get();
    OpenTeamScreen(scene);
    // One untimed opening proves that the screen does the expected work: 203 owned heroes less 3
    // in the team must give 200 cards. A bench that stayed empty would otherwise pass as very
    // fast.
    if (scene.replace->heroMsgList->Count() != kBench)
    {
        state.SkipWithError("the bench did not show one card per bench hero");
        return;
    }
    PairedSideBySide(
        state, 5, kBench, 1.5, [&] { OpenTeamScreen(scene); },
        [&] { BuildCanvasCards(scene, generator.Get(), material.Get(), quad.Get()); },
        [&] { scene.replace->OnExit(); });
}
BENCHMARK(BM_TeamScreenOpenedWith200BenchHeroes_VsCanvasCards)->Unit(benchmark::kMillisecond);

void BM_FormationCardDragFrames_VsIdleFrames(benchmark::State& state)
{
    FormationScene scene;
    // Also guards the Get(0) below, which needs at least one card.
    if (scene.format->formHeroList->Count() != int32_t(kHeroes))
    {
        state.SkipWithError("the panel did not make its cards");
        return;
    }
    tavrec::gc::Root<gameui::UIFormatHoreCard> card;
    card = scene.format->formHeroList->Get(0).Get();
    // Moving a hidden card would cost the panels next to nothing, and the ratio would pass without
    // measuring a drag.
    if (!card->get_gameObject()->get_activeInHierarchy())
    {
        state.SkipWithError("the dragged card is not shown");
        return;
    }
    // The drag starts once, before both sides, so the idle frames also run with the card picked up
    // and the two differ only in its movement.
    card->OnDragDropStart();
    // The limit of 1.1 is the allowed 10%: if 60 idle frames take 100 ms, 60 drag frames may take
    // 110 ms.
    PairedSideBySide(state, 5, kFrames, 1.1, [&] { DragFrames(card.Get()); }, [] { IdleFrames(); });
    // Ends the drag over no target, while the scene and its drag-and-drop root still exist.
    card->OnDragDropRelease(nullptr);
}
BENCHMARK(BM_FormationCardDragFrames_VsIdleFrames)->Unit(benchmark::kMillisecond);
}
