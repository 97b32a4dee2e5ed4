// Frames of the battle screen while a lifted rune is dragged a pixel a frame over a lit cell of its
// side, against idle frames of the same battle with the finger resting there: both bars full (7
// runes each, in merged groups of two and one), the rune area's panel, the screen's 40 other
// widgets on a panel of their own, 9 cells a side with their frame sprites, the drag proxy on the
// drag-and-drop root's panel and an orthographic UI camera, under a fighting battle manager. A drag
// frame may cost at most 1.1 idle frames. Both are the player's headless frame (updates, the
// panels' rebuild, the draw); the press and the release are no frame of either.

#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/WarFuwenBase.tav.h"
#include "Game/Battle/WarFuwenMove.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Managed/UIKit/UICamera.tav.h"
#include "Managed/UIKit/UIDragDropRoot.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"
#include "bench/Game/BattleScreen/BattleScreenStart.h"
#include "bench/Game/BenchObjects.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/KitBenchStart.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

namespace
{
namespace engine = ovrinengine;
using gamebattle::FuwenCell;
using gamebattle::WarFuwenBase;
using gamebattle::WarFuwenMove;
using gamebattle::WarMainUI;
using gamebattle::ZemmoManager;
using gamebench::AddTo;
using gamebench::Child;
using tavrec::vm::ListOf;
using tavrec::vm::New;
using tavrec::vm::Ref;

constexpr float kFrameSeconds = 1.0f / 30.0f;
constexpr int kFrames = 60;
constexpr int kBarRunes = 7;
constexpr int kCellsASide = 9;
constexpr int kScreenWidgets = 40;
constexpr uint32_t kRune = 101;

struct BattleScene
{
    tavrec::gc::ScannedVector<engine::Object*> made;
    tavrec::gc::Root<ZemmoManager> battle;
    tavrec::gc::Root<WarMainUI> screen;
    tavrec::gc::Root<FuwenCell> target;

    Ref<engine::GameObject> Root(const char* name)
    {
        auto go = New<engine::GameObject>(tavrec::vm::String::New(name));
        made.push_back(go.Get());
        return go;
    }

    BattleScene()
    {
        battle = StartBattleScreenBench(OVRIN_SHADER_FOLDER, made, kFrameSeconds).Get();
        Ref<uikit::UIAtlas> atlas = KitBenchAtlas(made, {"rune_101", "ui_frame", "ui_lktb_hong"}, 16);
        auto row = New<gamedata::ConfigsData::TxtRuneSkill>();
        row->runeId = kRune;
        row->target = 1;
        row->lv = 1;
        row->icon = tavrec::vm::String::New("rune_101");
        gamedata::ConfigsData::cfg_runeSkill->Set(kRune, row);
        gamedata::LocalData::get_instance()->m_IaAIplay = false;

        auto sprite = [&](const char* name, Ref<engine::GameObject> parent, const char* spriteName, int size) {
            Ref<uikit::UISprite> widget = AddTo<uikit::UISprite>(Child(name, parent));
            widget->set_atlas(atlas);
            widget->set_spriteName(tavrec::vm::String::New(spriteName));
            widget->set_width(size), widget->set_height(size);
            return widget;
        };

        // The battle scene's cells, lit for the left side's rune as a drag lights them.
        Ref<engine::GameObject> cells = Root("WarScene");
        Ref<gamebattle::WarScene> scene = AddTo<gamebattle::WarScene>(cells);
        AddTo<uikit::UIPanel>(cells);
        battle->warscene = scene;
        for (int team = 1; team <= 2; ++team)
            for (int i = 0; i < kCellsASide; ++i)
            {
                Ref<uikit::UISprite> frame = sprite("Cell", cells, "ui_lktb_hong", 60);
                frame->get_transform()->set_localPosition(engine::Vector3{(team == 1 ? -1.0f : 1.0f) * float(100 + 70 * (i / 3)), float(100 * (i % 3) - 100), 0.0f});
                Ref<FuwenCell> cell = AddTo<FuwenCell>(frame->get_gameObject());
                cell->ID = i + 1;
                cell->TeamID = team;
                cell->sprite = frame;
                frame->set_alpha(team == 1 ? 0.8f : 0.0f);
                (team == 1 ? scene->CellLeft : scene->CellRight)->Add(frame->get_gameObject());
                if (team == 1 && i == 4)
                    target = cell.Get();
            }

        // The screen: its other widgets on a panel of their own, the rune area's panel with both bars.
        Ref<engine::GameObject> hud = Root("WarMainUI");
        AddTo<uikit::UIPanel>(hud);
        for (int i = 0; i < kScreenWidgets; ++i)
            sprite("w", hud, "ui_frame", 32)->get_transform()->set_localPosition(engine::Vector3{float(i % 10) * 90.0f - 450.0f, 280.0f - float(i / 10) * 40.0f, 0.0f});
        Ref<engine::GameObject> area = Root("fuwen");
        AddTo<uikit::UIPanel>(area)->set_depth(2);
        Ref<engine::GameObject> bars = Child("bars", area);
        // The proxy's template stays active under a hidden holder, as the screen's prefab keeps it,
        // so the proxy made from it is shown and drawn as in the game.
        Ref<engine::GameObject> templates = Root("templates");
        templates->SetActive(false);
        Ref<engine::GameObject> proxyPrefab = Child("fuwen_move", templates);
        Ref<uikit::UISprite> proxyIcon = AddTo<uikit::UISprite>(proxyPrefab);
        proxyIcon->set_atlas(atlas);
        proxyIcon->set_width(80), proxyIcon->set_height(80);
        AddTo<WarFuwenMove>(proxyPrefab)->Oneself = proxyIcon;
        screen = AddTo<WarMainUI>(hud).Get();
        screen->m_UI_fuwen = AddTo<uikit::UIWidget>(area);
        screen->m_Fuwenparent = bars;
        battle->mainui = screen.Get();
        for (int side = 1; side <= 2; ++side)
        {
            auto bar = side == 1 ? screen->m_ObjectFuwenLeft : screen->m_ObjectFuwenRight;
            ListOf<WarFuwenBase> group;
            for (int i = 0; i < kBarRunes; ++i)
            {
                // Groups of two and a single rune at the end, as the rune board merges them.
                if (i % 2 == 0)
                    group = New<tavrec::vm::corlib::List<Ref<WarFuwenBase>>>();
                Ref<uikit::UISprite> icon = sprite("rune", bars, "rune_101", 80);
                icon->get_transform()->set_localPosition(engine::Vector3{float((screen->m_initPos_fuwen + screen->m_initjiange * i) * (side == 2 ? -1 : 1)), -15.0f, 0.0f});
                Ref<WarFuwenBase> item = AddTo<WarFuwenBase>(icon->get_gameObject());
                item->setData(kRune);
                item->target = uint32_t(side);
                item->mfx = side;
                item->Useid = kRune;
                item->prefab_move = proxyPrefab;
                item->m_ObjectFuwen2 = group;
                group->Add(item);
                bar->Add(item);
            }
        }
        // A dragged rune rides on the drag-and-drop root's panel, as on the screen's prefab.
        Ref<engine::GameObject> dragRoot = Root("DragDropRoot");
        AddTo<uikit::UIPanel>(dragRoot)->set_depth(10);
        AddTo<uikit::UIDragDropRoot>(dragRoot);
        for (int i = 0; i < 4; ++i)
            KitBenchPlayerFrame();
    }
    ~BattleScene()
    {
        uikit::UICamera::hoveredObject = nullptr;
        WarFuwenMove::_inst = nullptr;
        ZemmoManager::_instance = nullptr;
        for (size_t i = made.size(); i > 0; --i)
            engine::Object::DestroyImmediate(made[i - 1]);
        // What the screen's scripts destroyed or invoked as they went: left, the next benchmark's
        // first frame would run it.
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
    }
};

[[gnu::noinline]] void DragFrames(Ref<WarFuwenMove> proxy)
{
    for (int i = 0; i < kFrames; ++i)
    {
        proxy->OnDragDropMove(engine::Vector3{i % 2 == 0 ? 1.0f : -1.0f, 0.0f, 0.0f});
        KitBenchPlayerFrame();
    }
}

[[gnu::noinline]] void IdleFrames()
{
    for (int i = 0; i < kFrames; ++i)
        KitBenchPlayerFrame();
}

void BM_BattleRuneDragFrames_VsIdleBattleFrames(benchmark::State& state)
{
    BattleScene scene;
    scene.screen->m_ObjectFuwenLeft->Get(2)->OnPressRune(true);
    tavrec::gc::Root<WarFuwenMove> proxy;
    proxy = WarFuwenMove::_inst.Get();
    if (proxy.Get() == nullptr || !proxy->m_dianji)
    {
        state.SkipWithError("the press made no drag");
        return;
    }
    if (!proxy->get_gameObject()->get_activeInHierarchy())
    {
        state.SkipWithError("the drag proxy is hidden");
        return;
    }
    uikit::UICamera::hoveredObject = scene.target->get_gameObject();
    PairedSideBySide(state, 5, kFrames, 1.1, [&] { DragFrames(proxy.Get()); }, [] { IdleFrames(); });
    uikit::UICamera::hoveredObject = nullptr;
    proxy->OnDragDropRelease(nullptr);
}
BENCHMARK(BM_BattleRuneDragFrames_VsIdleBattleFrames)->Unit(benchmark::kMillisecond);
}
