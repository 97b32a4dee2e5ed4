// A frame of the main city as the player runs it (the "MainUI" level of the game's content as
// WriteGameContent writes it: the city map and the heads-up display over a player with its
// counters, mails and tasks, nothing changing) against a frame of the sample writer's level (its
// rendered scene: a camera, two lights, a cube, a sphere and a plane). Both are whole player frames
// (PlayerLoop: the behaviours, the panels' upkeep, culling and drawing on the OpenGL ES 3.0 device
// at the same size), finished on the device. The two players cannot share a process (each has its
// data folder's global managers), so the sample's runs in a child forked before either starts;
// the two take turns over pipes, a run of frames each, so that both share the machine's moment.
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
#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Rendering/RenderManager.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/ES3BenchTarget.h"
#include "bench/Support/RemovedAtExit.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace engine = ovrinengine;
using tavrec::vm::New;
using tavrec::vm::Ref;

constexpr int kWidth = 640, kHeight = 360;
// Frames run after a load before the timing, so that the screens' Start and first layout are done.
constexpr int kSettlingFrames = 30;
constexpr int kTimedFrames = 20;

struct Started
{
    ES3Target* target = nullptr;
};

// The sample's player: started in the child, then a run of frames for each request on `runs`,
// its seconds written to `times`; a closed pipe ends it.
void ServeSampleFrames(int runs, int times);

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

// The headless device at the frames' size.
bool StartDrawing(Started& started)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "1", 1);
    started.target = new ES3Target(kGLESPlatformHeadless, kWidth, kHeight);
    if (started.target->device == nullptr || !PlayerInitEngineGraphics())
        return false;
    RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kWidth), float(kHeight)));
    return true;
}

// The game's data folder written by the content writer, the player started on it.
bool StartCity(Started& started, const std::string& game)
{
    const std::string data = game + "/Data";
    const std::string writer = std::string(OVRIN_WRITE_GAME_CONTENT) + " '" + OVRIN_GAME_CONTENT + "' '" + data + "' > /dev/null";
    if (std::system(writer.c_str()) != 0)
        return false;
    InitEngineRuntimeOnce();
    StartScriptingRuntime();
    return PlayerInitEngineNoGraphics(data, game) && StartDrawing(started);
}

void Frame(const Started& started)
{
    PlayerLoop();
    started.target->device->FinishRendering();
}

// The main city in place of whatever ran before, settled.
bool EnterCity(const Started& started)
{
    std::string path, shared;
    int index = -1;
    if (!ResolveLevelToLoad("MainUI", -1, path, shared, index))
        return false;
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(path, shared, index, kLoadReplacingLevel, false);
    PreloadManager::Get().WaitForAllOperations();
    operation->Release();
    // The loading screen's end, which the heads-up display waits for before it shows.
    gamedata::LocalData::get_instance()->LoadRun = true;
    for (int i = 0; i < kSettlingFrames; ++i)
        Frame(started);
    return true;
}

double TimedFrames(const Started& started)
{
    return SecondsOf([&] {
        for (int i = 0; i < kTimedFrames; ++i)
            Frame(started);
    });
}

void ServeSampleFrames(int runs, int times)
{
    Started started;
    const std::string bundle = (std::filesystem::temp_directory_path() / ("ovrin-sample-frame-bench-" + std::to_string(getpid()))).string();
    RemovedAtExit removal{bundle};
    InitEngineRuntimeOnce();
    double seconds = -1;
    if (InitializeEngine() && WriteSampleDataFolder(bundle) && PlayerInitEngineNoGraphics(JoinPath(bundle, "Data"), bundle) &&
        StartDrawing(started))
    {
        PlayerLoadFirstScene();
        for (int i = 0; i < kSettlingFrames; ++i)
            Frame(started);
        seconds = 0;
    }
    for (char request = 0; read(runs, &request, 1) == 1;)
    {
        if (seconds >= 0)
            seconds = TimedFrames(started);
        if (write(times, &seconds, sizeof(seconds)) != ssize_t(sizeof(seconds)))
            break;
    }
}

// The sample's player in a child process, asked for one run at a time.
struct SamplePlayer
{
    pid_t pid = -1;
    int runs = -1, times = -1;

    SamplePlayer()
    {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            close(toChild[1]);
            close(fromChild[0]);
            ServeSampleFrames(toChild[0], fromChild[1]);
            _exit(0);
        }
        close(toChild[0]);
        close(fromChild[1]);
        runs = toChild[1];
        times = fromChild[0];
    }
    ~SamplePlayer()
    {
        close(runs);
        close(times);
        if (pid > 0)
            waitpid(pid, nullptr, 0);
    }
    // The seconds of one run of frames; negative when the sample did not start.
    double Run() const
    {
        const char request = 'r';
        double seconds = -1;
        if (write(runs, &request, 1) != 1)
            return -1;
        for (size_t got = 0; got < sizeof(seconds);)
        {
            const ssize_t n = read(times, reinterpret_cast<char*>(&seconds) + got, sizeof(seconds) - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return -1;
            got += size_t(n);
        }
        return seconds;
    }
};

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
        return StartCity(s_City, s_Game.path);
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
    if (s_Sample.Run() < 0)
    {
        state.SkipWithError("the sample's player did not start on an OpenGL ES 3.0 device");
        return;
    }
    std::vector<double> cityRuns, sampleRuns, ratios;
    for (auto _ : state)
    {
        const double city = TimedFrames(s_City);
        const double sample = s_Sample.Run();
        cityRuns.push_back(city);
        sampleRuns.push_back(sample);
        ratios.push_back(sample > 0 ? city / sample : 0);
    }
    ReportRatio(state, MedianOf(cityRuns), MedianOf(sampleRuns), kTimedFrames, 1.5);
    state.counters["ratio"] = MedianOf(ratios);
    // What the city's frame drew: its panels' batches, not an empty screen.
    state.counters["city_draw_calls"] = GetLastFrameDrawCalls();
}
BENCHMARK(BM_MainCityFrame_VsSampleLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
}
