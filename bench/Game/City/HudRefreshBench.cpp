// The main city's heads-up display refreshed whole, as after a player change: every counter
// (UIMainMessage::Init writes its ten labels) and every red dot (each Set…Sign), over a player with
// a bag of 60 stacks, 5 mails and 20 tasks, against the same ten UILabel.text sets alone, each label
// given a freshly formatted number as a script would write `label.text = gold.ToString()`. Both
// sides write the same labels of the same HUD; the refreshes' call record is emptied outside the
// timing. The goal is at most 1.5.

#include "Game/Msg/Classes/Email.tav.h"
#include "Game/Msg/Classes/EmailData.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Task.tav.h"
#include "Game/Msg/Classes/TaskData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Main/UIMainMessage.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "bench/Game/BenchObjects.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/KitBenchStart.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace
{
namespace engine = ovrinengine;
using gamebench::AddTo;
using gameui::UIGlobal;
using gameui::UIMainMessage;
using tavrec::vm::New;
using tavrec::vm::Ref;

constexpr int kStacks = 60, kMails = 5, kTasks = 20;

tavrec::vm::StringRef Text(const char* text)
{
    return tavrec::vm::String::New(text);
}

Ref<engine::GameObject> ChildOf(Ref<engine::GameObject> parent, const char* name)
{
    auto go = New<engine::GameObject>(Text(name));
    go->get_transform()->SetParent(parent->get_transform(), false);
    return go;
}

// The player the HUD shows: its counters, a bag of stacks (the potions among them), mails in
// states 1 to 3 and tasks in progress.
void FillPlayer()
{
    UIGlobal::Reset();
    auto player = New<msg::PlayerData>();
    player->set_Nickname(Text("Rook"));
    player->set_Lv(20);
    player->set_Gold(880);
    player->set_Silver(52000);
    player->set_Power(64);
    player->set_FightCapability(1800);
    player->set_Faction(1);
    UIGlobal::playerdata = player;
    auto items = New<msg::ItemData>();
    items->set_Items(New<tavrec::vm::corlib::List<Ref<msg::Item>>>());
    for (int i = 0; i < kStacks; ++i)
    {
        auto item = New<msg::Item>();
        item->set_NetId(uint32_t(i + 1));
        item->set_ItemId(i == kStacks - 1 ? 121001u : uint32_t(3000 + i));
        item->set_Num(2);
        items->get_Items()->Add(item);
    }
    UIGlobal::itemData = items;
    auto mails = New<msg::EmailData>();
    mails->set_Emails(New<tavrec::vm::corlib::List<Ref<msg::Email>>>());
    for (int i = 0; i < kMails; ++i)
    {
        auto mail = New<msg::Email>();
        mail->set_EmailId(uint32_t(9000 + i));
        mail->set_State(uint32_t(1 + i % 3));
        mails->get_Emails()->Add(mail);
    }
    UIGlobal::emailData = mails;
    auto tasks = New<msg::TaskData>();
    tasks->set_Tasks(New<tavrec::vm::corlib::List<Ref<msg::Task>>>());
    for (int i = 0; i < kTasks; ++i)
    {
        auto task = New<msg::Task>();
        task->set_TaskId(uint32_t(1000 + i));
        task->set_Num(1);
        tasks->get_Tasks()->Add(task);
    }
    UIGlobal::taskData = tasks;
}

// The HUD with its ten labels and its sign objects, inactive so that only the calls timed run.
struct Hud
{
    tavrec::gc::Root<engine::GameObject> root;
    tavrec::gc::Root<UIMainMessage> hud;
    tavrec::gc::ScannedVector<uikit::UILabel*> labels;
    // The font's objects, destroyed after the HUD that uses them.
    tavrec::gc::ScannedVector<engine::Object*> made;

    Hud()
    {
        root = New<engine::GameObject>(Text("Main")).Get();
        root->SetActive(false);
        AddTo<uikit::UIPanel>(root.Get());
        hud = AddTo<UIMainMessage>(root.Get()).Get();
        Ref<engine::Font> font = KitBenchFont(made);
        auto label = [&](const char* name) {
            Ref<uikit::UILabel> made = AddTo<uikit::UILabel>(ChildOf(root.Get(), name));
            made->set_trueTypeFont(font);
            made->set_fontSize(20);
            made->set_width(200);
            labels.push_back(made.Get());
            return made;
        };
        hud->lb_gold = label("lb_gold");
        hud->lb_power = label("lb_power");
        hud->lb_powerWater = label("lb_powerWater");
        hud->lb_silver = label("lb_silver");
        hud->lb_name = label("lb_name");
        hud->lb_vip = label("lb_vip");
        hud->lb_lv = label("lb_lv");
        hud->lb_fightNum = label("lb_fightNum");
        hud->lb_camp = label("lb_camp");
        hud->lb_newMail = label("lb_newMail");
        auto sign = [&](const char* name) { return ChildOf(root.Get(), name); };
        hud->go_hero_sign = sign("go_hero_sign");
        hud->go_team_sign = sign("go_team_sign");
        hud->go_task_sign = sign("go_task_sign");
        hud->go_achievement_sign = sign("go_achievement_sign");
        hud->go_friend_sign = sign("go_friend_sign");
        hud->go_altar_sign = sign("go_altar_sign");
        hud->go_herosRoad_sign = sign("go_herosRoad_sign");
        hud->go_activity_sign = sign("go_activity_sign");
        hud->go_dungeon_sign = sign("go_dungeon_sign");
        hud->go_city_sign = sign("go_city_sign");
        hud->go_openServices_sign = sign("go_openServices_sign");
    }
    ~Hud()
    {
        engine::Object::DestroyImmediate(root.Get());
        for (engine::Object* object : made)
            engine::Object::DestroyImmediate(object);
    }

    void RefreshAll()
    {
        UIMainMessage* main = hud.Get();
        main->Init();
        main->SetHeroBagSign();
        main->SetTeamSign();
        main->SetTaskSign();
        main->SetAchievementSign();
        main->SetFriendSign();
    }
};

// What a script writes for the same labels: each a number formatted afresh.
void SetLabelsAlone(tavrec::gc::ScannedVector<uikit::UILabel*>& labels, uint32_t value)
{
    for (uikit::UILabel* label : labels)
        label->set_text(tavrec::vm::String::New(std::to_string(OpaqueValue(value)).c_str()));
}

void BM_HudRefreshedWhole_VsTenLabelTextSets(benchmark::State& state)
{
    StartKitForBench(OVRIN_SHADER_FOLDER, {"UIKit.dll", "BoneKit.dll", "Game.dll"});
    gamelogin::Debuger::EnableLog = false;
    FillPlayer();
    Hud hud;
    hud.RefreshAll();
    gameui::ClearRecordedCalls();
    double ours = 0, peer = 0;
    uint32_t value = 0;
    for (auto _ : state)
    {
        ours += SecondsOf([&] { hud.RefreshAll(); });
        gameui::ClearRecordedCalls();
        peer += SecondsOf([&] { SetLabelsAlone(hud.labels, ++value); });
    }
    ReportRatio(state, ours, peer, double(state.iterations()), 1.5);
    // Both sides wrote every label: the refresh shows the player, the peer its last number.
    if (tavrec::vm::String::ToUtf8(hud.hud->lb_name->get_text().Get()) != std::to_string(value))
        state.SkipWithError("the peer did not write the labels");
    hud.RefreshAll();
    if (tavrec::vm::String::ToUtf8(hud.hud->lb_gold->get_text().Get()) != "880" ||
        tavrec::vm::String::ToUtf8(hud.hud->lb_newMail->get_text().Get()) != "4")
        state.SkipWithError("the refresh did not write the player's counters");
    gameui::ClearRecordedCalls();
}
BENCHMARK(BM_HudRefreshedWhole_VsTenLabelTextSets)->Unit(benchmark::kMicrosecond);
}
