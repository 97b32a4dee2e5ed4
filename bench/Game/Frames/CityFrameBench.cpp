// A frame of the main city as the player runs it (the "MainUI" level of the game's content as
// WriteGameContent writes it: the city map and the heads-up display over a player with its
// counters, mails and tasks, nothing changing) against a frame of the sample writer's level
// (SampleFramePeer.h). Both are whole player frames at the same size, finished on the device.
// The goal is at most 1.5.

#include "Game/Data/LocalData.tav.h"
#include "Game/Msg/Classes/Email.tav.h"
#include "Game/Msg/Classes/EmailData.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Task.tav.h"
#include "Game/Msg/Classes/TaskData.tav.h"
#include "Game/Msg/Classes/VipInfo.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "bench/Game/Frames/SampleFramePeer.h"
#include "bench/Support/RemovedAtExit.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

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

void BM_MainCityFrame_VsSampleLevelFrame(benchmark::State& state)
{
    // Forked before this process starts anything of the engine's.
    static const SamplePlayer s_Sample;
    static RemovedAtExit s_Game;
    static Started s_City;
    static const bool s_CityStarted = [] {
        s_Game.path = (std::filesystem::temp_directory_path() / ("ovrin-city-frame-bench-" + std::to_string(getpid()))).string();
        return StartGame(s_City, s_Game.path);
    }();
    if (!s_CityStarted || s_Sample.pid < 0)
    {
        state.SkipWithError("the game's data folder was not written or its player did not start on an OpenGL ES 3.0 device");
        return;
    }
    FillPlayer();
    // The city shows the player: the frame timed is the heads-up display's, not an empty root's.
    if (!EnterCity(s_City) || LabelText("UI Root/Main/Main/top/lb_name") != "Rook" || LabelText("UI Root/Main/Main/top/lb_gold") != "880")
    {
        state.SkipWithError("the main city does not show the player");
        return;
    }
    FramesAgainstTheSample(state, s_City, s_Sample);
    // What the city's frame drew: its panels' batches, not an empty screen.
    state.counters["city_draw_calls"] = GetLastFrameDrawCalls();
}
BENCHMARK(BM_MainCityFrame_VsSampleLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
}
