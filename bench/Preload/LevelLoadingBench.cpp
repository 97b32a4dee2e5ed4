// Level loading speed: a generated level of 10,000 game objects loaded synchronously, and the same
// load run asynchronously one frame step at a time, reporting the main thread's time per frame
// against the integration budget. Start-up to the first frame runs the player executable.

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/LevelUnloadedAtEnd.h"
#include "bench/Support/RemovedAtExit.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
const int kLevelGameObjects = 10000;

// A data folder with the large level as level 1, loaded up to the first scene once per process.
const std::string& PreparedBundle()
{
    static const std::string s_Bundle = [] {
        const std::string bundle =
            (std::filesystem::temp_directory_path() / ("ovrin-level-bench-" + std::to_string(getpid()))).string();
        InitEngineRuntimeOnce();
        InitializeEngine();
        CreatePersistentManager();
        WriteSampleDataFolder(bundle, {.level0GameObjects = 3, .level1GameObjects = kLevelGameObjects});
        SetWorkingDirectoryString(JoinPath(bundle, "Data"));
        RegisterBuiltinResourcePaths(bundle);
        InitializeEngineGraphics();
        PlayerLoadGlobalManagers("mainData");
        PlayerLoadFirstScene();
        static const RemovedAtExit s_Removal{bundle};
        return bundle;
    }();
    return s_Bundle;
}

PreloadLevelOperation* StartLevelLoad(int index)
{
    std::string levelPath, sharedAssetsPath;
    int resolved = -1;
    ResolveLevelToLoad("", index, levelPath, sharedAssetsPath, resolved);
    return PreloadLevelOperation::LoadLevel(levelPath, sharedAssetsPath, resolved, kLoadReplacingLevel, false);
}

// Back to the small level 0 so that each iteration replaces it with the large one.
void ResetToSmallLevel()
{
    PreloadLevelOperation* operation = StartLevelLoad(0);
    PreloadManager::Get().WaitForAllOperations();
    operation->Release();
}

void BM_LoadLargeLevelSynchronously(benchmark::State& state)
{
    const LevelUnloadedAtEnd unloaded;
    PreparedBundle();
    for (auto _ : state)
    {
        state.PauseTiming();
        ResetToSmallLevel();
        state.ResumeTiming();
        PreloadLevelOperation* operation = StartLevelLoad(1);
        PreloadManager::Get().WaitForAllOperations();
        operation->Release();
    }
    state.counters["gameObjects"] = kLevelGameObjects;
}
BENCHMARK(BM_LoadLargeLevelSynchronously)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadLargeLevelAsynchronously(benchmark::State& state)
{
    const LevelUnloadedAtEnd unloaded;
    PreparedBundle();
    using Clock = std::chrono::steady_clock;
    double worstStep = 0.0, totalSteps = 0.0, stepCount = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ResetToSmallLevel();
        state.ResumeTiming();
        PreloadLevelOperation* operation = StartLevelLoad(1);
        // The frames a script would see: one main-thread step each, until the level is in.
        while (!operation->IsDone())
        {
            const Clock::time_point start = Clock::now();
            PreloadManager::Get().UpdateOnMainThread();
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            worstStep = std::max(worstStep, seconds);
            totalSteps += seconds;
            stepCount += 1.0;
        }
        operation->Release();
    }
    state.counters["frames"] = benchmark::Counter(stepCount, benchmark::Counter::kAvgIterations);
    state.counters["meanMainThreadMs"] = stepCount > 0 ? totalSteps / stepCount * 1000.0 : 0.0;
    // The last step integrates the whole level at once; the ones before stay near the budget.
    state.counters["worstMainThreadMs"] = worstStep * 1000.0;
    state.counters["budgetMs"] = PreloadManager::IntegrationBudgetSeconds(PreloadManager::Get().GetThreadPriority()) * 1000.0;
}
BENCHMARK(BM_LoadLargeLevelAsynchronously)->Unit(benchmark::kMillisecond)->Iterations(3);

// The command that starts the named player executable headless on the prepared bundle for one frame.
std::string HeadlessPlayerCommand(const char* executable)
{
    const std::string& bundle = PreparedBundle();
    const std::string player = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / executable).string();
    return "env -u DISPLAY -u WAYLAND_DISPLAY OVRIN_BUNDLE_PATH='" + bundle + "' OVRIN_USER_DATA_PATH='" + bundle +
           "/user' '" + player + "' -frames 1 -headless >/dev/null 2>&1";
}

// Start-up to the first frame and shutdown, as the player executable does them.
void BM_PlayerStartupToFirstFrame(benchmark::State& state)
{
    const std::string command = HeadlessPlayerCommand("OvrinPlayer");
    for (auto _ : state)
    {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("the player failed to start");
    }
}
BENCHMARK(BM_PlayerStartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same start-up against the player built without video decoding: the decoding libraries
// cost nothing until a movie needs them.
void BM_PlayerStartup_VsPlayerWithoutVideo(benchmark::State& state)
{
    const std::string ours = HeadlessPlayerCommand("OvrinPlayer");
    const std::string peer = HeadlessPlayerCommand("OvrinPlayerWithoutVideo");
    bool failed = false;
    auto run = [&](const std::string& command) { failed = std::system(command.c_str()) != 0 || failed; };
    PairedSideBySide(state, 5, 1, 1.1, [&] { run(ours); }, [&] { run(peer); });
    if (failed)
        state.SkipWithError("a player failed to start");
}
BENCHMARK(BM_PlayerStartup_VsPlayerWithoutVideo)->Unit(benchmark::kMillisecond)->Iterations(2);

// Start-up and quit of the player whose first level is one parent with 99,999 children: in
// proportion to loading the same number of objects, not quadratic in the children.
void BM_PlayerStartAndQuitOnOneWideLevel(benchmark::State& state)
{
    PreparedBundle(); // the engine, started once per process
    static const std::string s_Bundle = []
    {
        const std::string bundle =
            (std::filesystem::temp_directory_path() / ("ovrin-wide-level-bench-" + std::to_string(getpid()))).string();
        WriteSampleDataFolder(bundle, {.level0GameObjects = 100000, .level1GameObjects = 3});
        static const RemovedAtExit s_Removal{bundle};
        return bundle;
    }();
    const std::string player = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "OvrinPlayer").string();
    const std::string command = "OVRIN_BUNDLE_PATH='" + s_Bundle + "' OVRIN_USER_DATA_PATH='" + s_Bundle + "/user' '" +
                                player + "' -frames 1 >/dev/null 2>&1";
    for (auto _ : state)
    {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("the player failed to start");
    }
    state.counters["gameObjects"] = 100000;
}
BENCHMARK(BM_PlayerStartAndQuitOnOneWideLevel)->Unit(benchmark::kMillisecond)->Iterations(2);
}
