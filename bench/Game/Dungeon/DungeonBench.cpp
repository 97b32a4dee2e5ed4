// The dungeon's screens beside what a user of the engine would otherwise write:
// - the section list of 30 unlocked sections opened (UIDungeonSection.Init of the chapter: each
//   entry a copy of its prefab, its name, stamina, leader icon, attempts and stars filled, the grid
//   laid out, the panel drawn) and scrolled a frame (the panel moved, drawn again), against the
//   same 30 entries on the canvas path (an entry's background, leader icon, star and mark quads and
//   its three texts through the text generator, built through the canvas scripting API, the canvas
//   prepared), then the list moved through its rect transform and the canvas prepared again; the
//   same table rows and records looked up; the goal is at most 1.5;
// - a second of the player's frames (30, the whole frame: updates, panels, renderers, the camera's
//   draws) over the world boss screen and a screen of 300 sprites under it, with the boss screen's
//   refresh of that second in its first frame (a ranking of 10 whose damages changed sorted and
//   shown, the health and the revive countdown), against the same 30 frames with nothing changed;
//   the goal is at most 1.1.
// Both sides make and destroy their objects in every run, outside the timing for the first (ours
// through the delayed destroys a frame would run).

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Chapter.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/PlayerBoss.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/UI/BattleMode/UIBoss.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Dungeon/UIDungeonSection.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Text/TextGenerator.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIDrawCall.tav.h"
#include "Managed/UIKit/UIGrid.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "bench/Game/BenchObjects.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "bench/Support/KitBenchStart.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
namespace engine = ovrinengine;
using gamebench::AddTo;
using gamedata::ConfigsData;
using tavrec::vm::Ref;

constexpr float kFrameSeconds = 1.0f / 30.0f;
constexpr int kEntries = 30;
constexpr float kEntryStep = 125.0f;
constexpr int kRanks = 10;
constexpr int kScreenSprites = 300;
constexpr int kFramesASecond = 30;
const char* const kSprites[] = {"ui_fbzml_gqd", "mon_wolf", "ui_fbzml_xx", "ui_fbzml_tg"};

tavrec::vm::StringRef Text(const char* text)
{
    return tavrec::vm::String::New(text);
}

Ref<engine::GameObject> ChildOf(Ref<engine::GameObject> parent, const char* name)
{
    auto go = tavrec::vm::New<engine::GameObject>(Text(name));
    go->get_transform()->SetParent(parent->get_transform(), false);
    return go;
}

// What both sides draw with: the atlas of the entries' sprites (the hero atlas of the atlas
// manager too), the font, and the canvas the engine's side draws on.
struct DungeonScene
{
    tavrec::gc::ScannedVector<engine::Object*> made;
    tavrec::gc::Root<engine::Font> font;
    tavrec::gc::Root<uikit::UIAtlas> atlas;
    GameObject* canvasRoot = nullptr;

    DungeonScene()
    {
        StartKitForBench(OVRIN_SHADER_FOLDER, {"UIKit.dll", "BoneKit.dll", "Game.dll"});
        GetTimeManager().SetFixedFrameStep(kFrameSeconds);
        gamelogin::Debuger::EnableLog = false;
        font = KitBenchFont(made).Get();
        atlas = KitBenchAtlas(made, {kSprites[0], kSprites[1], kSprites[2], kSprites[3]}, 16).Get();
        auto atlases = tavrec::vm::New<engine::GameObject>(Text("Atlases"));
        made.push_back(atlases.Get());
        atlases->SetActive(false);
        Ref<gameui::UIAtlasManager> manager = AddTo<gameui::UIAtlasManager>(atlases);
        manager->heroAtlas = atlas.Get();
        gameui::UIAtlasManager::instance = manager.Get();
        canvasRoot = CreateGameObjectWithComponentList("Canvas", 0, 0, "RectTransform", "Canvas", nullptr);
        canvasRoot->Activate();
    }
    ~DungeonScene()
    {
        gameui::UIAtlasManager::instance = nullptr;
        DestroyObjectImmediate(canvasRoot);
        for (size_t i = made.size(); i > 0; --i)
            engine::Object::DestroyImmediate(made[i - 1]);
        uikit::UIPanel::UpdateAll();
        // What the screens' scripts destroyed or invoked as they went: left, the next benchmark's
        // first frame would run it.
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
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
    Ref<uikit::UISprite> Sprite(Ref<engine::GameObject> go, const char* name, int size)
    {
        Ref<uikit::UISprite> sprite = AddTo<uikit::UISprite>(go);
        sprite->set_atlas(atlas.Get());
        sprite->set_spriteName(Text(name));
        sprite->set_width(size);
        sprite->set_height(size);
        return sprite;
    }
    // A canvas element under parent (the canvas when null): a rect transform and a canvas renderer.
    Ref<engine::CanvasRenderer> Element(const char* name, Ref<engine::Transform> parent = nullptr)
    {
        return CanvasElement(canvasRoot, name, parent);
    }
};

// The chapter of kEntries sections, all unlocked, each of one monster team whose leader has the
// icon; every third section won with three stars.
void FillDungeon()
{
    gameui::UIGlobal::Reset();
    auto chapters = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::FB_Chapter>>>();
    auto chapterRow = tavrec::vm::New<ConfigsData::FB_Chapter>();
    chapterRow->name = Text("Forest");
    chapterRow->type = 1;
    chapterRow->group = 1;
    chapters->Add(1u, chapterRow);
    ConfigsData::cfg_FB_Chapter = chapters;
    auto teams = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::MonsterTeam>>>();
    auto team = tavrec::vm::New<ConfigsData::MonsterTeam>();
    team->id = 7;
    team->leader = 1;
    auto slot = tavrec::vm::New<ConfigsData::Team>();
    slot->id = 1002;
    team->team->Add(slot);
    teams->Add(7u, team);
    ConfigsData::cfg_MonsterTeam = teams;
    auto monsters = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::Monster>>>();
    auto monster = tavrec::vm::New<ConfigsData::Monster>();
    monster->id = 1002;
    monster->icon = Text(kSprites[1]);
    monsters->Add(1002u, monster);
    ConfigsData::cfg_Monster = monsters;
    ConfigsData::cfg_openRune = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtOpenRune>>>();
    auto sections = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::FB_Section>>>();
    auto unlocked = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Section>>>();
    for (uint32_t i = 0; i < uint32_t(kEntries); ++i)
    {
        auto row = tavrec::vm::New<ConfigsData::FB_Section>();
        row->id = 10001 + i;
        row->id_Chapter = 1;
        row->name = Text(("1-" + std::to_string(i + 1) + " Forest Edge").c_str());
        row->challenge_num = 5;
        row->power = 6;
        row->MonsterTeam->Add(7);
        sections->Add(row->id, row);
        auto section = tavrec::vm::New<msg::Section>();
        section->set_SectionId(row->id);
        section->set_Score(i % 3 == 0 ? 3 : 0);
        section->set_Time(4);
        unlocked->Add(section);
    }
    ConfigsData::cfg_FB_Section = sections;
    auto dungeon = tavrec::vm::New<msg::DungeonData>();
    auto owned = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Chapter>>>();
    auto chapter = tavrec::vm::New<msg::Chapter>();
    chapter->set_ChapterId(1);
    chapter->set_State(2);
    owned->Add(chapter);
    dungeon->set_Chapters(owned);
    dungeon->set_Sections(unlocked);
    gameui::UIGlobal::dungeronData = dungeon;
    auto player = tavrec::vm::New<msg::PlayerData>();
    player->set_PlayerId(10001);
    player->set_Power(60);
    player->set_Gold(320);
    gameui::UIGlobal::playerdata = player;
}

// The section screen as its prefab holds it: the list's clipped panel and grid, and the entry
// template (its background button, name, stamina and attempts, the leader's icon, three stars and
// the new and passed marks).
Ref<gameui::UIDungeonSection> SectionScreen(DungeonScene& scene)
{
    auto go = tavrec::vm::New<engine::GameObject>(Text("Section"));
    scene.made.push_back(go.Get());
    Ref<gameui::UIDungeonSection> screen = AddTo<gameui::UIDungeonSection>(go);
    Ref<engine::GameObject> list = ChildOf(go, "sectionPanel");
    // Unclipped: the benchmark device has no clipping variant of the kit's shader.
    screen->sectionPanel = AddTo<uikit::UIPanel>(list);
    screen->grid = AddTo<uikit::UIGrid>(ChildOf(list, "grid"));
    screen->grid->arrangement = uikit::UIGrid::Arrangement::Vertical;
    screen->grid->cellHeight = kEntryStep;
    Ref<engine::GameObject> entryGo = ChildOf(go, "go_section");
    Ref<gameui::UISectionMsg> entry = AddTo<gameui::UISectionMsg>(entryGo);
    scene.Sprite(entryGo, kSprites[0], 96)->set_depth(0);
    entry->button = AddTo<uikit::UIButton>(entryGo);
    entry->lb_name = scene.Label(ChildOf(entryGo, "lb_name"), 240);
    entry->lb_vitality = scene.Label(ChildOf(entryGo, "lb_vitality"), 160);
    entry->lb_times = scene.Label(ChildOf(entryGo, "lb_times"), 160);
    entry->sp_icon = scene.Sprite(ChildOf(entryGo, "sp_icon"), kSprites[1], 64);
    entry->go_star1 = scene.Sprite(ChildOf(entryGo, "go_star1"), kSprites[2], 24)->get_gameObject();
    entry->go_star2 = scene.Sprite(ChildOf(entryGo, "go_star2"), kSprites[2], 24)->get_gameObject();
    entry->go_star3 = scene.Sprite(ChildOf(entryGo, "go_star3"), kSprites[2], 24)->get_gameObject();
    entry->go_new = scene.Sprite(ChildOf(entryGo, "go_new"), kSprites[3], 32)->get_gameObject();
    entry->go_pass = scene.Sprite(ChildOf(entryGo, "go_pass"), kSprites[3], 32)->get_gameObject();
    entry->go_new->SetActive(false);
    entry->go_pass->SetActive(false);
    entryGo->SetActive(false);
    screen->go_section = entryGo;
    return screen;
}

void BM_SectionListOpenedAndScrolled_VsCanvasEntries(benchmark::State& state)
{
    DungeonScene scene;
    FillDungeon();
    tavrec::gc::Root<gameui::UIDungeonSection> screen;
    screen = SectionScreen(scene).Get();
    tavrec::gc::Root<msg::Chapter> chapter;
    chapter = Ref<msg::Chapter>(gameui::UIGlobal::dungeronData->get_Chapters()->Get(0)).Get();
    tavrec::gc::Root<engine::TextGenerator> generator;
    generator = tavrec::vm::New<engine::TextGenerator>().Get();
    tavrec::gc::Root<tavrec::vm::corlib::List<engine::UIVertex>> quad;
    quad = KitBenchCanvasQuad(8.0f).Get();
    tavrec::gc::Root<engine::Material> material;
    material = KitBenchMaterial().Get();
    tavrec::gc::Root<engine::GameObject> canvasList;
    long written = 0;
    int entries = 0;
    auto text = [&](Ref<engine::CanvasRenderer> renderer, tavrec::vm::StringRef line, float width) {
        generator->PopulateAlways(line, KitBenchTextSettings(scene.font.Get(), engine::Vector2{width, 40.0f}));
        renderer->SetVertices(generator->get_verts());
        Ref<engine::Material> fontMaterial = scene.font->get_material();
        renderer->SetMaterial(fontMaterial, fontMaterial->get_mainTexture());
    };
    auto image = [&](Ref<engine::CanvasRenderer> renderer) {
        renderer->SetVertices(quad.Get());
        renderer->SetMaterial(material.Get(), nullptr);
    };
    PairedSideBySide(
        state, 10, kEntries, 1.5,
        [&] {
            screen->Init(Ref<msg::Chapter>(chapter.Get()));
            const long before = uikit::UIDrawCall::verticesWritten;
            uikit::UIPanel::UpdateAll();
            // A frame's scroll: the panel moved up and its clip following.
            Ref<uikit::UIPanel> panel = screen->sectionPanel;
            panel->get_transform()->set_localPosition(engine::Vector3{0.0f, 40.0f, 0.0f});
            panel->set_clipOffset(engine::Vector2{0.0f, -40.0f});
            uikit::UIPanel::UpdateAll();
            written = uikit::UIDrawCall::verticesWritten - before;
            entries = screen->sectionMsgList->Count();
        },
        [&] {
            Ref<engine::CanvasRenderer> list = scene.Element("sections");
            tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::FB_Section>>* rows = ConfigsData::cfg_FB_Section.Get();
            tavrec::vm::ListOf<msg::Section> sections = gameui::UIGlobal::dungeronData->get_Sections();
            for (int i = 0; i < kEntries; ++i)
            {
                Ref<msg::Section> section = sections->Get(i);
                Ref<ConfigsData::FB_Section> row;
                rows->TryGetValue(section->get_SectionId(), &row);
                Ref<engine::CanvasRenderer> background = scene.Element("entry", list->get_transform());
                Ref<engine::RectTransform> rect = engine::ComponentAs<engine::RectTransform>(background->get_transform().Get());
                rect->set_anchoredPosition(engine::Vector2{0.0f, -kEntryStep * float(i)});
                rect->set_sizeDelta(engine::Vector2{96.0f, 96.0f});
                image(background);
                image(scene.Element("sp_icon", rect));
                for (uint32_t star = 0; star < section->get_Score(); ++star)
                    image(scene.Element("star", rect));
                image(scene.Element(section->get_Score() == 0 ? "go_new" : "go_pass", rect));
                text(scene.Element("lb_name", rect), row->name, 240.0f);
                text(scene.Element("lb_vitality", rect), Text((GlibcString("所需体力 ") + std::to_string(row->power).c_str()).c_str()), 160.0f);
                text(scene.Element("lb_times", rect),
                     Text((GlibcString("剩余次数:") + std::to_string(section->get_Time()).c_str() + "/" +
                           std::to_string(row->challenge_num).c_str())
                              .c_str()), 160.0f);
            }
            scene.canvas().Prepare();
            engine::ComponentAs<engine::RectTransform>(list->get_transform().Get())->set_anchoredPosition(engine::Vector2{0.0f, 40.0f});
            scene.canvas().Prepare();
            canvasList = list->get_gameObject().Get();
        },
        [&] {
            screen->Del();
            // The frame after a close frees the rows Del destroyed; without it they pile up under
            // the grid and every later open pays for moving and walking all of them.
            GetDelayedCallManager().Update(kRunDynamicFrameRate);
            uikit::UIPanel::UpdateAll();
            if (engine::Object::op_Implicit(canvasList.Get()))
            {
                engine::Object::DestroyImmediate(canvasList.Get());
                canvasList = nullptr;
                scene.canvas().Prepare();
            }
        });
    state.counters["entries"] = double(entries);
    if (entries != kEntries || written <= 8 * kEntries)
        state.SkipWithError(("the list held " + std::to_string(entries) + " entries and wrote " + std::to_string(written) + " vertices").c_str());
    gameui::ClearRecordedCalls();
}
BENCHMARK(BM_SectionListOpenedAndScrolled_VsCanvasEntries)->Unit(benchmark::kMicrosecond);

// The world boss screen in its fighting state: the labels the refresh writes, the health bar and
// the attack and revive buttons.
Ref<gameui::UIBoss> BossScreen(DungeonScene& scene)
{
    auto go = tavrec::vm::New<engine::GameObject>(Text("Boss"));
    scene.made.push_back(go.Get());
    AddTo<uikit::UIPanel>(go);
    Ref<gameui::UIBoss> screen = AddTo<gameui::UIBoss>(go);
    float y = 0.0f;
    auto label = [&](const char* name, int width) {
        Ref<uikit::UILabel> made = scene.Label(ChildOf(go, name), width);
        made->get_transform()->set_localPosition(engine::Vector3{0.0f, y -= 30.0f, 0.0f});
        return made;
    };
    screen->lb_top_ten = label("lb_top_ten", 400);
    screen->lb_myHurt = label("lb_myHurt", 120);
    screen->lb_myRank = label("lb_myRank", 120);
    screen->lb_bossHP = label("lb_bossHP", 200);
    screen->lb_bossName = label("lb_bossName", 200);
    screen->lb_bossName2 = label("lb_bossName2", 200);
    screen->lb_reviveTime = label("lb_reviveTime", 120);
    screen->lb_gold = label("lb_gold", 120);
    Ref<engine::GameObject> bar = ChildOf(go, "sl_bossHP");
    screen->sl_bossHP = AddTo<uikit::UISlider>(bar);
    screen->sl_bossHP->foregroundWidget = scene.Sprite(ChildOf(bar, "fg"), kSprites[0], 200).Get();
    screen->bt_attack = AddTo<uikit::UIButton>(scene.Sprite(ChildOf(go, "bt_attack"), kSprites[0], 64)->get_gameObject());
    screen->bt_revive = AddTo<uikit::UIButton>(scene.Sprite(ChildOf(go, "bt_revive"), kSprites[0], 64)->get_gameObject());
    return screen;
}

void BM_BossSecondWithItsRefresh_VsStillSecond(benchmark::State& state)
{
    DungeonScene scene;
    FillDungeon();
    if (GetRenderManagerPtr() == nullptr)
        InitRenderManager();
    RenderManagerInstance().SetWindowRect(Rectf(0, 0, 800, 600));
    auto eye = tavrec::vm::New<engine::GameObject>(Text("UI Camera"));
    scene.made.push_back(eye.Get());
    Ref<engine::Camera> camera = AddTo<engine::Camera>(eye);
    camera->set_orthographic(true);
    camera->set_orthographicSize(300.0f);
    eye->get_transform()->set_position(engine::Vector3{0.0f, -150.0f, -10.0f});
    auto bosses = tavrec::vm::New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtBossData>>>();
    auto boss = tavrec::vm::New<ConfigsData::TxtBossData>();
    boss->name = Text("Dragon");
    boss->property = tavrec::vm::New<ConfigsData::TxtProperty>();
    boss->property->con = 20000;
    bosses->Add(7u, boss);
    ConfigsData::cfg_bossData = bosses;
    // The screen under the boss screen: its own panel of 300 sprites in rows of 20.
    auto under = tavrec::vm::New<engine::GameObject>(Text("Screen"));
    scene.made.push_back(under.Get());
    AddTo<uikit::UIPanel>(under);
    for (int i = 0; i < kScreenSprites; ++i)
    {
        Ref<uikit::UISprite> sprite = scene.Sprite(ChildOf(under, "w"), kSprites[0], 16);
        sprite->get_transform()->set_localPosition(engine::Vector3{float(i % 20) * 20.0f - 200.0f, -float(i / 20) * 20.0f, 0.0f});
        sprite->set_depth(i);
    }
    tavrec::gc::Root<gameui::UIBoss> screen;
    screen = BossScreen(scene).Get();
    auto ranking = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::PlayerBoss>>>();
    for (uint32_t i = 0; i < uint32_t(kRanks); ++i)
    {
        auto player = tavrec::vm::New<msg::PlayerBoss>();
        player->set_PlayerId(i == 4 ? 10001 : 20000 + i);
        player->set_Name(Text(("Player " + std::to_string(i)).c_str()));
        player->set_Damage(1000 + 37 * i);
        ranking->Add(player);
    }
    screen->rank = ranking.Get();
    gameui::UITimer::second = 1798790400;
    gameui::UIGlobal::playerdata->set_ReliveTime(1798790400 + 600);
    uint32_t tick = 0;
    // A second of the fight: the damages changed (the order with them), the health down, the
    // clock on a second, the ranking shown again and the countdown ticked.
    auto refresh = [&] {
        ++tick;
        tavrec::vm::ListOf<msg::PlayerBoss> standings = screen->rank;
        for (int32_t i = 0; i < standings->Count(); ++i)
        {
            Ref<msg::PlayerBoss> player = standings->Get(i);
            player->set_Damage(player->get_Damage() + (uint32_t(i) * 7 + tick) % 50);
        }
        gameui::UITimer::second = gameui::UITimer::second + 1;
        screen->InitFight(7, 20000 - tick % 20000);
        screen->UpdateTime();
    };
    refresh();
    for (int frame = 0; frame < 3; ++frame)
        KitBenchPlayerFrame();
    double ours = 0, peer = 0;
    long changed = 0, still = 0;
    for (auto _ : state)
    {
        long before = uikit::UIDrawCall::verticesWritten;
        ours += SecondsOf([&] {
            refresh();
            for (int frame = 0; frame < kFramesASecond; ++frame)
                KeepValue(KitBenchPlayerFrame());
        });
        changed += uikit::UIDrawCall::verticesWritten - before;
        gameui::ClearRecordedCalls();
        before = uikit::UIDrawCall::verticesWritten;
        peer += SecondsOf([] {
            for (int frame = 0; frame < kFramesASecond; ++frame)
                KeepValue(KitBenchPlayerFrame());
        });
        still += uikit::UIDrawCall::verticesWritten - before;
    }
    ReportRatio(state, ours, peer, double(state.iterations()), 1.1);
    // The refreshed frames redrew the screen's panel; the still ones nothing.
    if (changed == 0 || still != 0)
        state.SkipWithError(("the refreshed frames wrote " + std::to_string(changed) + " vertices, the still ones " +
                             std::to_string(still)).c_str());
    gameui::ClearRecordedCalls();
}
BENCHMARK(BM_BossSecondWithItsRefresh_VsStillSecond)->Unit(benchmark::kMicrosecond);
}
