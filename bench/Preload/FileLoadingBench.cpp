// A serialized file of game objects with transforms read whole through the persistent manager and
// integrated (registered, woken, hierarchy repaired), against reading the same file into memory and
// allocating and constructing the same objects on glibc memory. Two shapes: a tree (four children
// per transform) and one parent with every other object as its child, which must load as fast.
// Destroying the loaded objects, as quitting does, is timed beside against destructing and freeing
// the peer's. The peer's objects are the engine's own classes, registered nowhere; plain stand-ins
// of their sizes are timed too (over_plain), the cost of allocation alone.

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "bench/Preload/LoadPeer.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/RemovedAtExit.h"
#include "tools/ContentWriter/ContentFileSet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const std::string& BenchFolder()
{
    static const std::string folder = []
    {
        const std::string path =
            (std::filesystem::temp_directory_path() / ("ovrin-file-bench-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(path);
        static const RemovedAtExit s_Removal{path};
        InitEngineRuntimeOnce();
        InitializeEngine();
        CreatePersistentManager();
        return path;
    }();
    return folder;
}

// Game object i at local ID 2i + 1, its transform at 2i + 2; node i's parent is node 0 (one
// parent) or (i - 1) / 4 (tree). Written once per shape and count.
std::string LevelFile(LoadShape shape, int count)
{
    static std::map<std::pair<int, int>, std::string> s_Files;
    std::string& path = s_Files[{shape, count}];
    if (!path.empty())
        return path;
    const std::string name = (shape == kTreeShape ? "tree-" : "one-parent-") + std::to_string(count) + ".assets";
    path = BenchFolder() + "/" + name;
    std::vector<GameObject*> gameObjects;
    std::vector<Transform*> transforms;
    {
        ContentFileSet files;
        files.AddFile(name, name);
        for (int i = 0; i < count; ++i)
        {
            GameObject* gameObject =
                CreateActiveGameObjectWithComponents("Object " + std::to_string(i), "Transform", nullptr);
            Transform* transform = gameObject->QueryComponent<Transform>();
            if (i > 0)
                transform->SetParent(transforms[size_t(ParentIndexOf(shape, i))]);
            transform->SetLocalPosition(Vector3f(float(i % 7), 1.0f, float(i % 5)));
            files.Place(*gameObject, name, 2 * i + 1);
            files.Place(*transform, name, 2 * i + 2);
            gameObjects.push_back(gameObject);
            transforms.push_back(transform);
        }
        files.WriteAll(BenchFolder());
    }
    DestroyObjectImmediate(gameObjects[0]);
    return path;
}

// Destroys the loaded file's objects, adding the time to destroySeconds, and forgets the file so
// that the next load reads it afresh; false (the benchmark skipped) when its root did not load.
bool DestroyLoadedFile(benchmark::State& state, PersistentManager& manager, const std::string& path,
                       double& destroySeconds)
{
    Object* root = Object::FindByInstanceIDUnlocked(manager.InstanceIDFromPathAndLocalID(path, 1));
    if (root == nullptr)
    {
        state.SkipWithError("the file's root did not load");
        return false;
    }
    destroySeconds += SecondsOf([&] { DestroyObjectImmediate(root); });
    manager.CloseSerializedFile(path);
    manager.ForgetFileObjects(path);
    return true;
}

// Arg 0: game objects in the file; arg 1: the shape.
void EveryCountAndShape(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"objects", "oneParent"})->Unit(benchmark::kMillisecond);
    for (LoadShape shape : {kTreeShape, kOneParentShape})
        for (int count : {1000, 10000, 100000, 1000000})
            benchmark->Args({count, shape});
}

// A brief run's figures stand on at least this many pairs.
constexpr size_t kLeastPairs = 7;
// Ours may hold this much more memory at its peak than the peer. Smaller files are not measured:
// their peaks are a few pages, and the figure would be the page size's.
constexpr double kPeakMemoryGoal = 1.2;
// The time goal tightens with the file: per-file costs (opening, the table, the type trees) weigh
// on small files, and a large one is all per-object work, where a level's load time goes.
double LoadTimeGoal(int count)
{
    return count >= 1000000 ? 2.0 : count >= 100000 ? 2.5 : 3.0;
}
constexpr int kLeastObjectsForPeakMemory = 100000;

// The growth of the peak resident size while one side (ours or peer) loads the file, measured in a
// process of its own (LoadPeakMemory, beside this benchmark); -1 when it fails.
double PeakBytesOfSide(const char* side, const std::string& path, int count, LoadShape shape)
{
    const std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "LoadPeakMemory").string();
    const std::string command = "'" + program + "' " + side + " '" + path + "' " + std::to_string(count) +
                                (shape == kTreeShape ? " tree" : " one-parent");
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr)
        return -1;
    long long bytes = -1;
    if (std::fscanf(output, "%lld", &bytes) != 1)
        bytes = -1;
    return pclose(output) == 0 ? double(bytes) : -1;
}

// Ours and the peers in pairs, every other pair with the peers first, each side run once per pair
// and its objects then destroyed or freed (timed apart, for the destroy figures). Each figure is
// the median of the pairs' ratios: the runs of a pair share the machine's moment. The peak memory
// of each side is measured once, apart, for the large files (peak_ratio, against peak_goal).
void BM_ReadAndIntegrateFile_VsReadAndConstruct(benchmark::State& state)
{
    const int count = int(state.range(0));
    const LoadShape shape = LoadShape(state.range(1));
    const std::string path = LevelFile(shape, count);
    PersistentManager& manager = *GetPersistentManager();
    GlibcPeerObjects peer(count);
    PeerObjects<Plain<sizeof(GameObject)>, Plain<sizeof(Transform)>> plain(count);
    double loaded = 0, destroyed = 0, built = 0, freed = 0, plainBuilt = 0;
    bool peerRead = true;
    const auto runOurs = [&] {
        loaded = SecondsOf([&] {
            manager.LoadWholeFileThreaded(path, nullptr, nullptr, -1, false, nullptr);
            manager.IntegrateAllQueuedObjects();
        });
        destroyed = 0;
        return DestroyLoadedFile(state, manager, path, destroyed);
    };
    const auto runPeers = [&] {
        built = SecondsOf([&] { peerRead = peer.ReadAndConstruct(path, shape) && peerRead; });
        freed = SecondsOf([&] { peer.Free(); });
        plainBuilt = SecondsOf([&] { peerRead = plain.ReadAndConstruct(path, shape) && peerRead; });
        plain.Free();
        if (!peerRead)
            state.SkipWithError("the peer could not read the file");
        return peerRead;
    };
    // One untimed run of each first, so that both start on warm data and a grown heap.
    if (!runOurs() || !runPeers())
        return;
    std::vector<double> ours, peers, destroys, ratios, overPlain, destroyOverFree;
    bool peersFirst = false;
    const auto runPair = [&]
    {
        if (peersFirst && !runPeers())
            return false;
        if (!runOurs())
            return false;
        if (!peersFirst && !runPeers())
            return false;
        peersFirst = !peersFirst;
        ours.push_back(loaded);
        peers.push_back(built);
        destroys.push_back(destroyed);
        ratios.push_back(loaded / built);
        overPlain.push_back(loaded / plainBuilt);
        destroyOverFree.push_back(destroyed / freed);
        return true;
    };
    bool loadedEach = true;
    for (auto _ : state)
    {
        loadedEach = runPair();
        if (!loadedEach)
            break;
    }
// A brief run gives the largest file one pair or two: the median of a few more stands for it.
    while (loadedEach && ratios.size() < kLeastPairs)
        loadedEach = runPair();
    ReportRatio(state, MedianOf(ours), MedianOf(peers), count, LoadTimeGoal(count));
    state.counters["ratio"] = MedianOf(ratios);
    state.counters["over_plain"] = MedianOf(overPlain);
    state.counters["destroy_ns"] = MedianOf(destroys) * 1e9 / count;
    state.counters["destroy_over_free"] = MedianOf(destroyOverFree);
    if (!loadedEach || count < kLeastObjectsForPeakMemory)
        return;
    const double oursPeak = PeakBytesOfSide("ours", path, count, shape);
    const double peerPeak = PeakBytesOfSide("peer", path, count, shape);
    if (oursPeak <= 0 || peerPeak <= 0)
    {
        state.SkipWithError("a side's peak memory could not be measured");
        return;
    }
    state.counters["peak_mb"] = oursPeak / 1e6;
    state.counters["peer_peak_mb"] = peerPeak / 1e6;
    state.counters["peak_ratio"] = oursPeak / peerPeak;
    state.counters["peak_goal"] = kPeakMemoryGoal;
}
BENCHMARK(BM_ReadAndIntegrateFile_VsReadAndConstruct)->Apply(EveryCountAndShape);

// The two halves of ours apart, each the quickest of the iterations (per object pair): the read on
// the loading path and the integration. For comparing builds of one half on a loaded machine.
void BM_ReadThenIntegrateFile_Halves(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string path = LevelFile(LoadShape(state.range(1)), count);
    PersistentManager& manager = *GetPersistentManager();
    double bestRead = 0, bestIntegrate = 0;
    int iterations = 0;
    for (auto _ : state)
    {
        const double read =
            SecondsOf([&] { manager.LoadWholeFileThreaded(path, nullptr, nullptr, -1, false, nullptr); });
        const double integrated = SecondsOf([&] { manager.IntegrateAllQueuedObjects(); });
        bestRead = iterations == 0 ? read : std::min(bestRead, read);
        bestIntegrate = iterations == 0 ? integrated : std::min(bestIntegrate, integrated);
        ++iterations;
        double destroySeconds = 0;
        if (!DestroyLoadedFile(state, manager, path, destroySeconds))
            break;
    }
    state.counters["read_ns"] = bestRead * 1e9 / count;
    state.counters["integrate_ns"] = bestIntegrate * 1e9 / count;
}
BENCHMARK(BM_ReadThenIntegrateFile_Halves)->Apply(EveryCountAndShape);
}
