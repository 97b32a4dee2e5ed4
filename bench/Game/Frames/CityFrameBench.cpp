// A frame of the main city as the player runs it (the "MainUI" level of the game's content as
// WriteGameContent writes it: the city map and the heads-up display over a player with its
// counters, mails and tasks, nothing changing) against a frame of the sample writer's level
// (SampleFramePeer.h). Both are whole player frames at the same size, finished on the device.
// The goal is at most 1.5. Then the same city frame with the tutorial's guide layer up (a button
// lifted onto it, the finger and its particle frame around it) against the frame without the
// guide, at most 1.2; and the frame whose tutorial dispatch runs with 30 pending ids, none due,
// against the frame whose dispatch finds none pending, at most 1.05.

#include "Game/Data/LocalData.tav.h"
#include "Game/Msg/Classes/Email.tav.h"
#include "Game/Msg/Classes/EmailData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Task.tav.h"
#include "Game/Msg/Classes/TaskData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/UI/Guide/UIGuide.tav.h"
#include "Game/UI/Main/UIEnterButton.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "bench/Game/Frames/SampleFramePeer.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/LevelUnloadedAtEnd.h"
#include "bench/Support/RemovedAtExit.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace engine = ovrinengine;
using tavrec::vm::New;
using tavrec::vm::Ref;
using namespace gameframes;

tavrec::vm::StringRef Text(const char* text)
{
    return tavrec::vm::String::New(text);
}

// The player the heads-up display shows, as the sign-in leaves it: the counters, five mails in
// states 1 to 3 and ten tasks in progress.
void FillPlayer()
{
    gameui::UIGlobal::Reset();
    auto player = New<msg::PlayerData>();
    player->set_Nickname(Text("Rook"));
    player->set_Lv(20);
    player->set_Gold(880);
    player->set_Silver(52000);
    player->set_Power(64);
    player->set_Faction(1);
    auto vip = New<msg::VipInfo>();
    vip->set_Lv(2);
    player->set_Vip(vip);
    gameui::UIGlobal::playerdata = player;
    auto mails = New<msg::EmailData>();
    mails->set_Emails(New<tavrec::vm::corlib::List<Ref<msg::Email>>>());
    for (uint32_t i = 0; i < 5; ++i)
    {
        auto mail = New<msg::Email>();
        mail->set_EmailId(9000 + i);
        mail->set_State(1 + i % 3);
        mails->get_Emails()->Add(mail);
    }
    gameui::UIGlobal::emailData = mails;
    auto tasks = New<msg::TaskData>();
    tasks->set_Tasks(New<tavrec::vm::corlib::List<Ref<msg::Task>>>());
    for (uint32_t i = 0; i < 10; ++i)
    {
        auto task = New<msg::Task>();
        task->set_TaskId(1000 + i);
        task->set_Num(1);
        tasks->get_Tasks()->Add(task);
    }
    gameui::UIGlobal::taskData = tasks;
}

// The main city in place of whatever ran before, settled.
bool EnterCity(const Started& started)
{
    if (!LoadLevel("MainUI"))
        return false;
    // The loading screen's end, which the heads-up display waits for before it shows.
    gamedata::LocalData::get_instance()->LoadRun = true;
    for (int i = 0; i < kSettlingFrames; ++i)
        Frame(started);
    return true;
}

std::string LabelText(const char* path)
{
    Ref<engine::GameObject> go = engine::GameObject::Find(Text(path));
    Ref<uikit::UILabel> label = engine::Object::op_Implicit(go) ? go->GetComponent<uikit::UILabel>() : nullptr;
    return engine::Object::op_Implicit(label) ? tavrec::vm::String::ToUtf8(label->get_text().Get()) : std::string();
}

// The game's player started on its data folder, once for the process; null when it did not start.
const Started* GamePlayer()
{
    static RemovedAtExit s_Game;
    static Started s_City;
    static const bool s_CityStarted = [] {
        s_Game.path = (std::filesystem::temp_directory_path() / ("ovrin-city-frame-bench-" + std::to_string(getpid()))).string();
        return StartGame(s_City, s_Game.path);
    }();
    return s_CityStarted ? &s_City : nullptr;
}

// The main city showing the player: the frame timed is the heads-up display's, not an empty root's.
const Started* CityShowingThePlayer(benchmark::State& state)
{
    const Started* city = GamePlayer();
    if (city == nullptr)
    {
        state.SkipWithError("the game's data folder was not written or its player did not start on an OpenGL ES 3.0 device");
        return nullptr;
    }
    FillPlayer();
    if (!EnterCity(*city) || LabelText("UI Root/Main/Main/top/lb_name") != "Rook" || LabelText("UI Root/Main/Main/top/lb_gold") != "880")
    {
        state.SkipWithError("the main city does not show the player");
        return nullptr;
    }
    return city;
}

void BM_MainCityFrame_VsSampleLevelFrame(benchmark::State& state)
{
    const LevelUnloadedAtEnd unloaded;
    // Forked before this process starts anything of the engine's.
    static const SamplePlayer s_Sample;
    if (s_Sample.pid < 0)
    {
        state.SkipWithError("the sample's player did not fork");
        return;
    }
    const Started* city = CityShowingThePlayer(state);
    if (city == nullptr)
        return;
    FramesAgainstTheSample(state, *city, s_Sample);
    // What the city's frame drew: its panels' batches, not an empty screen.
    state.counters["city_draw_calls"] = GetLastFrameDrawCalls();
}
BENCHMARK(BM_MainCityFrame_VsSampleLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// The city's runs of frames in two states, taking turns (every other pair the second first), each
// state set up and settled untimed before its run, beforeEachFrame run before every frame of both;
// the ratio is the median of the pairs' own.
template <class First, class Second, class BeforeEachFrame>
void CityFramesInTwoStates(benchmark::State& state, const Started& city, double goal, First&& first, Second&& second,
                           BeforeEachFrame&& beforeEachFrame)
{
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i)
        {
            beforeEachFrame();
            Frame(city);
        }
    };
    auto run = [&](auto& enter) {
        enter();
        frames(3);
        return SecondsOf([&] { frames(kTimedFrames); });
    };
    std::vector<double> firstRuns, secondRuns, ratios;
    bool secondFirst = false;
    for (auto _ : state)
    {
        const double before = secondFirst ? run(second) : 0;
        const double ours = run(first);
        const double peer = secondFirst ? before : run(second);
        secondFirst = !secondFirst;
        firstRuns.push_back(ours);
        secondRuns.push_back(peer);
        ratios.push_back(peer > 0 ? ours / peer : 0);
    }
    ReportRatio(state, MedianOf(firstRuns), MedianOf(secondRuns), kTimedFrames, goal);
    state.counters["ratio"] = MedianOf(ratios);
}

tavrec::vm::Ref<uikit::EventDelegate::Callback> CityRelay(tavrec::vm::Ref<gameui::UIGuide> guide)
{
    return uikit::EventDelegate::Callback::New<&gameui::UIGuide::OnCity>(guide);
}

// The guide up as the city step leaves it waiting for its tap: the city button lifted onto the
// layer, the finger and its particle frame around it; against the same city with the guide down.
void BM_MainCityFrameWithTheGuideUp_VsWithout(benchmark::State& state)
{
    const LevelUnloadedAtEnd unloaded;
    const Started* city = CityShowingThePlayer(state);
    if (city == nullptr)
        return;
    tavrec::vm::Ref<gameui::UIGuide> guide = gameui::UIGuide::instance;
    tavrec::vm::Ref<gameui::UIEnterButton> buttons = engine::Object::op_Implicit(guide) ? guide->buttons : nullptr;
    tavrec::vm::Ref<uikit::UIButton> target = engine::Object::op_Implicit(buttons) ? buttons->bt_city : nullptr;
    if (!engine::Object::op_Implicit(target) || !engine::Object::op_Implicit(guide->go_group))
    {
        state.SkipWithError("the city has no guide or no city button");
        return;
    }
    auto up = [&] {
        guide->go_group->SetActive(true);
        guide->SetButtonPanel(target, CityRelay(guide), engine::Vector3{0.0f, 0.0f, 0.0f}, engine::Vector3{40.0f, 40.0f, 0.0f});
    };
    auto down = [&] {
        guide->SetButtonBack(target, CityRelay(guide));
        guide->HideFinger();
        guide->go_group->SetActive(false);
    };
    CityFramesInTwoStates(state, *city, 1.2, up, down, [] {});
    down();
    // The guide's frame was drawn: its layer's batches on top of the city's.
    state.counters["city_draw_calls"] = GetLastFrameDrawCalls();
}
BENCHMARK(BM_MainCityFrameWithTheGuideUp_VsWithout)->Unit(benchmark::kMillisecond)->Iterations(20);

std::string ContentTable(const char* name)
{
    std::ifstream file(std::string(OVRIN_GAME_CONTENT) + "/Tables/" + name + ".csv");
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The city asks for the tutorial's dispatch every frame: with 30 pending ids, each with its
// GuideTask row and none due (Rook at level 20 lacks what each needs: a level, a gem, runes,
// heroes, a section, souls, or its own screen), against a dispatch that finds none pending.
void BM_MainCityFrameDispatchingThirtyPendingIds_VsNone(benchmark::State& state)
{
    const LevelUnloadedAtEnd unloaded;
    const Started* city = CityShowingThePlayer(state);
    if (city == nullptr)
        return;
    // The dispatch reads the guide steps' rows and the features' opening levels; ids past the
    // steps', as a later server may list, have rows of their own.
    std::string guideTasks = ContentTable("GuideTask");
    const uint32_t notDue[] = {1, 2, 3, 3011, 3015, 3017, 3018, 3019, 3021, 3022, 3023, 3024, 3028, 3029, 3034, 3035};
    tavrec::vm::Ref<tavrec::vm::corlib::List<uint32_t>> thirty = New<tavrec::vm::corlib::List<uint32_t>>();
    for (uint32_t id : notDue)
        thirty->Add(id);
    for (uint32_t id = 3036; thirty->Count() < 30; ++id)
    {
        thirty->Add(id);
        guideTasks += "\n" + std::to_string(id) + ",Later step,1,0,A step a later server lists";
    }
    gamedata::ConfigsData::ReadConfigText(Text("GuideTask"), Text(guideTasks.c_str()));
    gamedata::ConfigsData::ReadConfigText(Text("OpenLv"), Text(ContentTable("OpenLv").c_str()));
    tavrec::vm::Ref<tavrec::vm::corlib::List<uint32_t>> none = New<tavrec::vm::corlib::List<uint32_t>>();
    // The city clears its request after each dispatch: asked again before every frame, both sides.
    CityFramesInTwoStates(
        state, *city, 1.05, [&] { gameui::UIGlobal::UIGuideId = thirty; }, [&] { gameui::UIGlobal::UIGuideId = none; },
        [] { gameui::UIGlobal::isChechGuide = true; });
    gameui::UIGlobal::UIGuideId = none;
    if (gameui::UIGlobal::curGuideId != 0)
        state.SkipWithError("a step started: a pending id was due");
}
BENCHMARK(BM_MainCityFrameDispatchingThirtyPendingIds_VsNone)->Unit(benchmark::kMillisecond)->Iterations(20);
}
