// Frames of two opening-hub pages while they move, against still frames of the same screen: the
// consecutive-spending board while its marker walks the eight cells (the slow start and the fast
// laps of a claimed day's walk), and the gold roulette while its wheel of eight prizes spins at
// speed. Each screen sits in the hub's window (the header, the ten tabs and the window's other
// sprites on the hub's panel); the board's cells and day rows and the wheel are built as the hub's
// prefab wires them. A moving frame may cost at most 1.3 still frames. Both sides are the player's
// headless frame (the clock, the updates, the coroutines and delayed calls due, the panels'
// rebuild, the draw).

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/SerialCon.tav.h"
#include "Game/UI/Event/UIOpenSerCtsConsume.tav.h"
#include "Game/UI/Event/UIOpenSerLuckyRoller.tav.h"
#include "Game/UI/Items/UIItemBase.tav.h"
#include "Game/UI/Items/UILevelUpItem.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UITimer.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/TweenRotation.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "bench/Game/BenchObjects.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/KitBenchStart.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <cmath>
#include <string>

namespace
{
namespace engine = ovrinengine;
using gamebench::AddTo;
using gamedata::ConfigsData;
using tavrec::vm::New;
using tavrec::vm::Ref;

constexpr float kFrameSeconds = 1.0f / 30.0f;
constexpr int kFrames = 60;
constexpr uint32_t kNow = 1797411600;
constexpr uint32_t kCells = 8, kDays = 3, kWheelPrizes = 8;
// The hub's window, header, tab column and ten tabs with their labels and red dots.
constexpr int kWindowSprites = 40;
// The cell the claimed day's walk is told it won.
constexpr uint32_t kWonCell = 6;

Ref<engine::GameObject> Child(const char* name, Ref<engine::GameObject> parent, float x = 0.0f, float y = 0.0f)
{
    auto go = New<engine::GameObject>(tavrec::vm::String::New(name));
    go->get_transform()->set_parent(parent->get_transform());
    go->get_transform()->set_localPosition(engine::Vector3{x, y, 0.0f});
    return go;
}

// The hub around a page: its panel, the window's sprites and labels, an orthographic UI camera.
struct HubWindow
{
    tavrec::gc::ScannedVector<engine::Object*> made;
    tavrec::gc::Root<uikit::UIAtlas> atlas;
    tavrec::gc::Root<engine::Font> font;
    tavrec::gc::Root<engine::GameObject> root;

    HubWindow()
    {
        StartKitForBench(OVRIN_SHADER_FOLDER, {"UIKit.dll", "BoneKit.dll", "TweenKit.dll", "Game.dll"});
        GetTimeManager().SetFixedFrameStep(kFrameSeconds);
        gamelogin::Debuger::EnableLog = false;
        font = KitBenchFont(made).Get();
        atlas = KitBenchAtlas(made, {"ui_frame", "ui_item", "ui_marker", "ui_wheel"}, 16).Get();
        if (GetRenderManagerPtr() == nullptr)
            InitRenderManager();
        RenderManagerInstance().SetWindowRect(Rectf(0, 0, 1280, 720));
        auto eye = New<engine::GameObject>(tavrec::vm::String::New("UI Camera"));
        made.push_back(eye.Get());
        Ref<engine::Camera> camera = AddTo<engine::Camera>(eye);
        camera->set_orthographic(true);
        camera->set_orthographicSize(360.0f);
        eye->get_transform()->set_position(engine::Vector3{0.0f, 0.0f, -10.0f});
        root = New<engine::GameObject>(tavrec::vm::String::New("OpenServiceActivities")).Get();
        made.push_back(root.Get());
        AddTo<uikit::UIPanel>(root.Get());
        for (int i = 0; i < kWindowSprites; ++i)
        {
            Ref<engine::GameObject> part = Child("tab", root.Get(), -500.0f + float(i % 4) * 40.0f, 300.0f - float(i / 4) * 62.0f);
            Sprite(part, "ui_frame", 140, 52, i);
            if (i % 4 == 0)
                Label(Child("Label", part), "每日充值", i + 1);
        }
        Label(Child("lb_title", root.Get(), 0.0f, 320.0f), "开服活动", 50);
    }
    ~HubWindow()
    {
        for (size_t i = made.size(); i > 0; --i)
            engine::Object::DestroyImmediate(made[i - 1]);
        gameui::UIGlobal::Reset();
    }

    Ref<uikit::UISprite> Sprite(Ref<engine::GameObject> go, const char* name, int width, int height, int depth)
    {
        Ref<uikit::UISprite> widget = AddTo<uikit::UISprite>(go);
        widget->set_atlas(atlas.Get());
        widget->set_spriteName(tavrec::vm::String::New(name));
        widget->set_width(width), widget->set_height(height);
        widget->set_depth(depth);
        return widget;
    }
    Ref<uikit::UILabel> Label(Ref<engine::GameObject> go, const char* text, int depth)
    {
        Ref<uikit::UILabel> label = AddTo<uikit::UILabel>(go);
        label->set_trueTypeFont(font.Get());
        label->set_fontSize(18);
        label->set_width(160), label->set_height(26);
        label->set_depth(depth);
        label->set_text(tavrec::vm::String::New(text));
        return label;
    }
    // An item cell as the hub's pages have them: the frame, the icon and the count.
    template <class Item>
    Ref<Item> ItemCell(Ref<engine::GameObject> go, int size, const char* count)
    {
        Sprite(go, "ui_frame", size, size, 4);
        Ref<Item> item = AddTo<Item>(go);
        item->sp_icon = Sprite(Child("icon", go), "ui_item", size - 10, size - 10, 5);
        item->lb_num = Label(Child("lb_num", go, 20.0f, -25.0f), count, 6);
        return item;
    }
    static void Frame()
    {
        KitBenchPlayerFrame();
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
    }
};

// The spending board: eight cells with their won marks, the marker, three day rows (day 1 spent
// past its goal), the line of what is left to spend; registered today.
struct BoardScreen : HubWindow
{
    tavrec::gc::Root<gameui::UIOpenSerCtsConsume> page;

    BoardScreen()
    {
        auto goals = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtCtsConsume>>>();
        for (uint32_t day = 1; day <= kDays; ++day)
        {
            auto goal = New<ConfigsData::TxtCtsConsume>();
            goal->day = day;
            goal->num = day * 100;
            goals->Set(day, goal);
        }
        ConfigsData::cfg_open_ctsConsume = goals;
        auto prizes = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtCtsConsumeReward>>>();
        for (uint32_t id = 1; id <= kCells; ++id)
        {
            auto prize = New<ConfigsData::TxtCtsConsumeReward>();
            prize->id = id;
            prize->itemId = 5000 + id;
            prize->itemNum = id;
            prizes->Set(id, prize);
        }
        ConfigsData::cfg_open_ctsConsumeReward = prizes;
        gameui::UITimer::GetServerTime(kNow);
        auto player = New<msg::PlayerData>();
        player->set_RegTime(kNow);
        gameui::UIGlobal::playerdata = player;
        auto info = New<msg::ActivityInfo>();
        auto days = New<tavrec::vm::corlib::List<Ref<msg::SerialCon>>>();
        for (uint32_t day = 1; day <= kDays; ++day)
        {
            auto entry = New<msg::SerialCon>();
            entry->set_Id(day);
            entry->set_Gold(day == 1 ? 150 : 0);
            days->Add(entry);
        }
        info->set_SerialPrize(days);
        gameui::UIGlobal::activityInfo = info;

        Ref<engine::GameObject> go = Child("ctsConsume", root.Get(), 80.0f, 0.0f);
        page = AddTo<gameui::UIOpenSerCtsConsume>(go).Get();
        Label(Child("lb_title", go, 0.0f, 220.0f), "连续消费", 3);
        Ref<engine::GameObject> board = Child("board", go);
        page->animPan = AddTo<uikit::UIPanel>(board).Get();
        page->animPan->set_depth(1);
        for (uint32_t i = 0; i < kCells; ++i)
        {
            const float x = -240.0f + float(i % 4) * 135.0f, y = 170.0f - float(i / 4) * 112.0f;
            page->items->Add(ItemCell<gameui::UIItemBase>(Child("cell", board, x, y), 80, std::to_string(i + 1).c_str()));
            Ref<engine::GameObject> mark = Child("select", board, x, y);
            Sprite(mark, "ui_frame", 60, 60, 7);
            mark->SetActive(false);
            page->go_select->Add(mark);
        }
        Ref<engine::GameObject> marker = Child("go_move", board);
        Sprite(marker, "ui_marker", 84, 84, 8);
        page->go_move = marker.Get();
        page->go_collider = Child("go_collider", go).Get();
        page->lb_payNum = Label(Child("lb_payNum", go, 0.0f, -300.0f), "", 3).Get();
        for (uint32_t day = 1; day <= kDays; ++day)
        {
            Ref<engine::GameObject> row = Child("day", go, -225.0f + float(day - 1) * 225.0f, -110.0f);
            Ref<gameui::UIOpenSerCtsConsumeMsg> item = AddTo<gameui::UIOpenSerCtsConsumeMsg>(row);
            item->day = int32_t(day);
            Ref<engine::GameObject> pan = Child("pan", row);
            item->pan = AddTo<uikit::UIPanel>(pan).Get();
            item->pan->set_depth(2);
            item->tw = AddTo<uikit::TweenPosition>(pan).Get();
            item->tw->set_enabled(false);
            item->sp_bg = Sprite(Child("sp_bg", pan), "ui_frame", 180, 150, 3).Get();
            item->sp_needItem = Sprite(Child("sp_needItem", pan, -50.0f, 40.0f), "ui_item", 40, 40, 4).Get();
            item->lb_needNum = Label(Child("lb_needNum", pan, 30.0f, 40.0f), "", 4).Get();
            item->sp_qi = Sprite(Child("sp_qi", pan, 60.0f, 60.0f), "ui_frame", 30, 30, 5).Get();
            Ref<engine::GameObject> prize = Child("item", pan, 0.0f, -10.0f);
            Ref<gameui::UILevelUpItem> won = ItemCell<gameui::UILevelUpItem>(prize, 60, "");
            won->sp_color = Sprite(Child("frame", prize), "ui_frame", 60, 60, 6).Get();
            item->item = won.Get();
            Ref<engine::GameObject> get = Child("bt_get", pan, 0.0f, -55.0f);
            Sprite(get, "ui_frame", 110, 40, 5);
            item->bt_get = AddTo<uikit::UIButton>(get).Get();
            page->msgList->Add(item);
        }
        for (int i = 0; i < 2; ++i)
            Frame();
        page->Init();
        for (int i = 0; i < 4; ++i)
            Frame();
    }
};

// The gold roulette: the wheel of eight prizes with its spin tween, the pointer, the bonus item, the
// hero's bubble, the button and the currency labels.
struct WheelScreen : HubWindow
{
    tavrec::gc::Root<gameui::UIOpenSerLuckyRoller> page;

    WheelScreen()
    {
        auto rows = New<tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtLuckyRoller>>>();
        for (uint32_t id = 1; id <= kWheelPrizes; ++id)
        {
            auto row = New<ConfigsData::TxtLuckyRoller>();
            row->id = id;
            row->itemId = 6002;
            row->itemNum = id * 10;
            row->minAngle = float(id - 1) * 45.0f;
            row->maxAngle = float(id) * 45.0f;
            rows->Set(id, row);
        }
        ConfigsData::cfg_open_goldRoller = rows;
        auto player = New<msg::PlayerData>();
        player->set_Gold(180);
        player->set_Silver(52000);
        gameui::UIGlobal::playerdata = player;
        auto info = New<msg::ActivityInfo>();
        info->set_CycleNum(3);
        gameui::UIGlobal::activityInfo = info;

        Ref<engine::GameObject> go = Child("luckyRoller", root.Get(), 80.0f, 0.0f);
        page = AddTo<gameui::UIOpenSerLuckyRoller>(go).Get();
        Label(Child("lb_title", go, 0.0f, 220.0f), "黄金轮盘", 3);
        // The wheel turns on a panel of its own, the pointer, the button and the bubble on theirs
        // above it, as on the hub's prefab.
        Ref<engine::GameObject> wheel = Child("wheel", go, -100.0f, -20.0f);
        AddTo<uikit::UIPanel>(wheel)->set_depth(1);
        Sprite(wheel, "ui_wheel", 420, 420, 2);
        page->rollerAnim = AddTo<gameui::UIRoller_GoldAnim>(wheel).Get();
        page->rollerAnim->msg = page.Get();
        Ref<uikit::TweenRotation> spin = AddTo<uikit::TweenRotation>(wheel);
        spin->from = engine::Vector3{0.0f, 0.0f, 0.0f};
        spin->to = engine::Vector3{0.0f, 0.0f, -360.0f};
        spin->duration = 0.5f;
        spin->style = uikit::UITweener::Style::Loop;
        spin->set_enabled(false);
        page->rollerAnim->tw = spin.Get();
        for (uint32_t i = 0; i < kWheelPrizes; ++i)
        {
            const float angle = float(i) * 0.785398f;
            Ref<engine::GameObject> cell = Child("item", wheel, 140.0f * std::sin(angle), 140.0f * std::cos(angle));
            cell->get_transform()->set_localRotation(engine::Quaternion::Euler(0.0f, 0.0f, -float(i) * 45.0f));
            page->items->Add(ItemCell<gameui::UIItemBase>(cell, 80, std::to_string((i + 1) * 10).c_str()));
        }
        Ref<engine::GameObject> pointer = Child("pointer", go, -100.0f, 20.0f);
        AddTo<uikit::UIPanel>(pointer)->set_depth(2);
        Sprite(pointer, "ui_marker", 24, 140, 9);
        Ref<engine::GameObject> begin = Child("bt_begin", go, -100.0f, -270.0f);
        AddTo<uikit::UIPanel>(begin)->set_depth(2);
        Sprite(begin, "ui_frame", 130, 48, 5);
        page->bt_begin = AddTo<uikit::UIButton>(begin).Get();
        page->lb_needSilver = Label(Child("lb_needSilver", begin, 0.0f, -40.0f), "50金币", 6).Get();
        Ref<engine::GameObject> bubble = Child("go_dialogue", go, 260.0f, 160.0f);
        AddTo<uikit::UIPanel>(bubble)->set_depth(2);
        Sprite(bubble, "ui_frame", 220, 76, 3);
        page->lb_dialogue = Label(Child("lb_dialogue", bubble), "", 4).Get();
        page->item = ItemCell<gameui::UIItemBase>(Child("bonus", go, 260.0f, -100.0f), 80, "").Get();
        Ref<engine::GameObject> get = Child("bt_get", go, 260.0f, -180.0f);
        Sprite(get, "ui_frame", 110, 40, 5);
        page->bt_get = AddTo<uikit::UIButton>(get).Get();
        page->lb_gold = Label(Child("lb_gold", go, 200.0f, -300.0f), "", 4).Get();
        page->lb_silver = Label(Child("lb_silver", go, 320.0f, -300.0f), "", 4).Get();
        for (int i = 0; i < 2; ++i)
            Frame();
        page->Init();
        for (int i = 0; i < 4; ++i)
            Frame();
    }
};

[[gnu::noinline]] void StillFrames(int frames)
{
    for (int i = 0; i < frames; ++i)
        HubWindow::Frame();
}

// A claimed day's whole walk: the marker's slow start, its laps, the slow-down onto the won cell,
// the prize's rise and the page's rebuild after it (which leaves the board as it was, the day's
// record unchanged), in the frames the walk takes.
[[gnu::noinline]] void WalkFrames(gameui::UIOpenSerCtsConsume* page, int frames)
{
    page->GetItem(kWonCell);
    for (int i = 0; i < frames; ++i)
        HubWindow::Frame();
}

// The wheel at speed, as the wind-up leaves it, then stopped where it is.
[[gnu::noinline]] void SpinFrames(gameui::UIOpenSerLuckyRoller* page)
{
    page->rollerAnim->OnComplete();
    for (int i = 0; i < kFrames; ++i)
        HubWindow::Frame();
    page->rollerAnim->Halt();
}

void BM_SpendingBoardWalkFrames_VsStillFrames(benchmark::State& state)
{
    BoardScreen screen;
    gameui::UIOpenSerCtsConsume* page = screen.page.Get();
    if (page->ids.Get() == nullptr || page->ids->Count() != int32_t(kCells))
    {
        state.SkipWithError("the board did not take its cells");
        return;
    }
    // The walk's frames: until the page has rebuilt after the prize's rise (its collider hidden),
    // the marker having left its place of rest.
    const float atRest = page->go_move->get_transform()->get_localPosition().x;
    page->GetItem(kWonCell);
    int frames = 0;
    bool walked = false;
    for (; frames < 600 && (frames == 0 || page->go_collider->get_activeSelf()); ++frames)
    {
        HubWindow::Frame();
        walked = walked || page->go_move->get_transform()->get_localPosition().x != atRest;
    }
    if (!walked || page->go_collider->get_activeSelf())
    {
        state.SkipWithError("the marker did not walk to its end");
        return;
    }
    frames += 2;
    PairedSideBySide(state, 5, frames, 1.3, [&] { WalkFrames(page, frames); }, [&] { StillFrames(frames); });
    state.counters["frames"] = frames;
}
BENCHMARK(BM_SpendingBoardWalkFrames_VsStillFrames)->Unit(benchmark::kMillisecond);

void BM_GoldRouletteSpinFrames_VsStillFrames(benchmark::State& state)
{
    WheelScreen screen;
    gameui::UIOpenSerLuckyRoller* page = screen.page.Get();
    const engine::Quaternion before = page->rollerAnim->get_transform()->get_localRotation();
    SpinFrames(page);
    const engine::Quaternion after = page->rollerAnim->get_transform()->get_localRotation();
    if (before.z == after.z && before.w == after.w)
    {
        state.SkipWithError("the wheel did not turn");
        return;
    }
    PairedSideBySide(state, 5, kFrames, 1.3, [&] { SpinFrames(page); }, [] { StillFrames(kFrames); });
}
BENCHMARK(BM_GoldRouletteSpinFrames_VsStillFrames)->Unit(benchmark::kMillisecond);
}
