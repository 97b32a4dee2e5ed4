// The player's load of the game's "MainUI" level (as WriteGameContent writes it: its UI root, the UI
// camera and their behaviours, each field read by the behaviour's own transfer, and the main city's
// screen its root makes from the packaged prefab as it wakes) against the load of
// the sample writer's second level (plain game objects with their transforms), each a replacing load
// to the end, timed per object of the level loaded: the game's script components may cost at most
// 1.5 times the sample's plain objects, object for object.

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/AssetFiles/Preload/PreloadManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tools/ContentWriter/Game/GameContent.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/RemovedAtExit.h"
#include "bench/Support/LevelUnloadedAtEnd.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
struct Folders
{
    std::string game;   // the game's data folder, the player's
    std::string sample; // the sample's, whose second level is loaded by its path
    std::string mainUIPath, mainUIShared;
    int mainUIIndex = -1;
    std::string error;  // empty once both are written and the game's is loaded
};

void LoadAndWait(const std::string& levelPath, const std::string& sharedAssetsPath, int index)
{
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel(levelPath, sharedAssetsPath, index, kLoadReplacingLevel, false);
    PreloadManager::Get().WaitForAllOperations();
    operation->Release();
}

// The loaded level's objects: its game objects (those its behaviours made as it woke among them)
// and their components. The assets it loaded, a screen's prefab among them, are not the level's.
double LevelObjectCount()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfClassID(GameObject::kClassID, &objects, false);
    double count = 0;
    for (Object* object : objects)
        if (!object->IsPersistent())
            count += 1 + static_cast<GameObject*>(object)->GetComponentCount();
    return count;
}

// Whether the level's root made its main city screen as it woke ("Main", the prefab's root). In a
// process where fakes are bound over the engine's script calls (a resource load, the log) the level
// comes up without it: timing that would compare a few dozen bare objects, so the figure is refused.
bool LevelShowsItsScreen()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfClassID(GameObject::kClassID, &objects, false);
    return std::any_of(objects.begin(), objects.end(), [](Object* object) {
        return !object->IsPersistent() && std::string(object->GetName()) == "Main";
    });
}

// The whole of Game/Content written as a build writes it, and the game's folder loaded up to its
// first level, then the sample's with a second level of as many objects as "MainUI" has (a game
// object and its transform each), so that neither side's fixed cost of a load (opening the file,
// the level's managers, unloading what the last level used) is spread thinner. Once per process.
const Folders& Prepared()
{
    static const Folders s_Folders = [] {
        Folders folders;
        const std::string root =
            (std::filesystem::temp_directory_path() / ("ovrin-game-level-bench-" + std::to_string(getpid()))).string();
        static const RemovedAtExit s_Removal{root};
        StartScriptingRuntime();
        InitEngineRuntimeOnce();
        InitializeEngine();
        CreatePersistentManager();
        gamecontent::OutputFiles files;
        folders.game = root + "/game/Data";
        folders.sample = root + "/sample/Data";
        if (!gamecontent::BuildGameContent(OVRIN_GAME_CONTENT, files, folders.error) ||
            !gamecontent::WriteOutputFiles(folders.game, files, folders.error))
            return folders;
        files.Clear();
        SetWorkingDirectoryString(folders.game);
        RegisterBuiltinResourcePaths(root + "/game");
        InitializeEngineGraphics();
        folders.error = PlayerLoadGlobalManagers("mainData");
        if (!folders.error.empty())
            return folders;
        PlayerLoadFirstScene();
        if (!ResolveLevelToLoad("MainUI", -1, folders.mainUIPath, folders.mainUIShared, folders.mainUIIndex))
        {
            folders.error = "no level \"MainUI\"";
            return folders;
        }
        LoadAndWait(folders.mainUIPath, folders.mainUIShared, folders.mainUIIndex);
        if (!LevelShowsItsScreen())
        {
            folders.error = "\"MainUI\" came up without its screen (fakes of the engine's script calls are bound in "
                            "this process): run this benchmark on its own";
            return folders;
        }
        const int gameObjects = std::max(1, int(LevelObjectCount() / 2));
        if (!WriteSampleDataFolder(root + "/sample", {.level0GameObjects = 3, .level1GameObjects = gameObjects}))
            folders.error = "the sample's data folder was not written";
        return folders;
    }();
    return s_Folders;
}

void BM_LoadMainUILevel_VsSampleLevelPerObject(benchmark::State& state)
{
    const LevelUnloadedAtEnd unloaded;
    const Folders& folders = Prepared();
    if (!folders.error.empty())
    {
        state.SkipWithError(folders.error.c_str());
        return;
    }
    const std::string& mainUIPath = folders.mainUIPath;
    const std::string& mainUIShared = folders.mainUIShared;
    const int mainUIIndex = folders.mainUIIndex;
    const std::string samplePath = JoinPath(folders.sample, kSampleLevel1File);
    const std::string sampleShared = JoinPath(folders.sample, "sharedassets1.assets");
    LoadAndWait(mainUIPath, mainUIShared, mainUIIndex);
    const double mainUIObjects = LevelObjectCount();
    LoadAndWait(samplePath, sampleShared, 1);
    const double sampleObjects = LevelObjectCount();
    // Ours over the peer per object: the peer's time scaled to the game level's object count.
    PairedSideBySide(
        state, 20, mainUIObjects, 1.5, [&] { LoadAndWait(mainUIPath, mainUIShared, mainUIIndex); },
        [&] { LoadAndWait(samplePath, sampleShared, 1); });
    // PairedSideBySide reports per run; the per-object figures and the scaled ratio go beside it.
    state.counters["mainUIObjects"] = mainUIObjects;
    state.counters["sampleObjects"] = sampleObjects;
    state.counters["ratio"] = state.counters["ratio"] * sampleObjects / mainUIObjects;
    state.counters["total_ratio"] = state.counters["total_ratio"] * sampleObjects / mainUIObjects;
    state.counters["peer_ns"] = state.counters["peer_ns"] * mainUIObjects / sampleObjects;
}
BENCHMARK(BM_LoadMainUILevel_VsSampleLevelPerObject)->Unit(benchmark::kMillisecond)->Iterations(5);
}
