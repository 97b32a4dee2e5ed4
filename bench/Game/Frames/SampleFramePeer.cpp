/*
 * Times runs of the game's frames against runs of the sample level's frames, which a forked child
 * draws with an engine of its own. The parent asks for a run with one byte on a pipe and blocks
 * until the child answers with a double of seconds, so the two do not draw at once while timing. A
 * SamplePlayer has to be constructed before StartGame, or the child would inherit an engine
 * already started. Both processes go through the same StartDrawing and TimedFrames, which keeps
 * size and frame count equal.
 */
#include "bench/Game/Frames/SampleFramePeer.h"

#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Rendering/RenderManager.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/RemovedAtExit.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace gameframes
{
namespace
{
// The sample's player: started in the child, then a run of frames for each request on `runs`,
// its seconds written to `times`; a closed pipe ends it.
void ServeSampleFrames(int runs, int times)
{
    Started started;
    const std::string bundle = (std::filesystem::temp_directory_path() / ("ovrin-sample-frame-bench-" + std::to_string(getpid()))).string();
    RemovedAtExit removal{bundle};
    InitEngineRuntimeOnce();
    // Stays at -1 when any step of the start fails; the loop below still answers requests with it,
    // so the parent reads a failure instead of waiting.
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
}

bool StartDrawing(Started& started)
{
    // Set before the device is made, as the driver reads them while starting. The 0 keeps a value
    // already in the environment; the thread count is overwritten.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("LP_NUM_THREADS", "1", 1);
    started.target = new ES3Target(kGLESPlatformHeadless, kWidth, kHeight);
    if (started.target->device == nullptr || !PlayerInitEngineGraphics())
        return false;
    RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kWidth), float(kHeight)));
    return true;
}

bool StartGame(Started& started, const std::string& game)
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

double TimedFrames(const Started& started)
{
    return SecondsOf([&] {
        for (int i = 0; i < kTimedFrames; ++i)
            Frame(started);
    });
}

bool LoadLevel(const std::string& name)
{
    std::string path, shared;
    int index = -1;
    if (!ResolveLevelToLoad(name, -1, path, shared, index))
        return false;
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(path, shared, index, kLoadReplacingLevel, false);
    PreloadManager::Get().WaitForAllOperations();
    operation->Release();
    return true;
}

SamplePlayer::SamplePlayer()
{
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        return;
    pid = fork();
    if (pid == 0)
    {
        // If the child kept this write end, its own read would never see the pipe closed and its
        // loop would not end.
        close(toChild[1]);
        close(fromChild[0]);
        ServeSampleFrames(toChild[0], fromChild[1]);
        // Leaves without running the exit handlers and static destructors inherited from the
        // parent.
        _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    runs = toChild[1];
    times = fromChild[0];
}

SamplePlayer::~SamplePlayer()
{
    // Closed before the wait: the child's read then returns 0 and it exits, while waiting first
    // would block forever.
    close(runs);
    close(times);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
}

double SamplePlayer::Run() const
{
    const char request = 'r';
    double seconds = -1;
    if (write(runs, &request, 1) != 1)
        return -1;
    // A pipe may deliver the double in pieces: after 3 of 8 bytes, the next read asks for the
    // remaining 5.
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

void FramesAgainstTheSample(benchmark::State& state, const Started& game, const SamplePlayer& sample)
{
    // This untimed run also waits out the child's start and settling frames, keeping them out of
    // the first pair.
    if (sample.Run() < 0)
    {
        state.SkipWithError("the sample's player did not start on an OpenGL ES 3.0 device");
        return;
    }
    std::vector<double> gameRuns, sampleRuns, ratios;
    for (auto _ : state)
    {
        const double ours = TimedFrames(game);
        const double peer = sample.Run();
        gameRuns.push_back(ours);
        sampleRuns.push_back(peer);
        // Paired within the iteration: 0.030 s against 0.020 s gives 1.5.
        ratios.push_back(peer > 0 ? ours / peer : 0);
    }
    ReportRatio(state, MedianOf(gameRuns), MedianOf(sampleRuns), kTimedFrames, 1.5);
    state.counters["ratio"] = MedianOf(ratios);
}
}
