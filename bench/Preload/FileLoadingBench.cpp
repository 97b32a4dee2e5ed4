// A serialized file of game objects with transforms read whole through the persistent manager and
// integrated (registered, woken, hierarchy repaired), against reading the same file into memory and
// allocating and constructing the same objects on glibc memory. Two shapes: a tree (four children
// per transform) and one parent with every other object as its child, which must load as fast.
// Destroying the loaded objects, as quitting does, is timed beside against destructing and freeing
// the peer's. The peer's objects are the engine's own classes, registered nowhere; plain stand-ins
// of their sizes are timed too (over_plain), the cost of allocation alone.

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/RemovedAtExit.h"
#include "tools/ContentWriter/ContentFileSet.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
enum Shape
{
    kTree,
    kOneParent
};
const int kTreeBranching = 4;

// Engine objects constructed on glibc memory: no instance ID, no map, no engine allocator.
template <class T>
struct OnGlibc
{
    using Object = T;
    static T* Make() { return new (std::malloc(sizeof(T))) T(kMemBaseObject, kCreateObjectFromNonMainThread); }
    static void Free(T* object)
    {
        object->~T();
        std::free(object);
    }
};

// Plain stand-ins of the engine classes' sizes, allocated with glibc as a user would.
template <size_t Size>
struct PlainObject
{
    static void* operator new(size_t size) { return std::malloc(size); }
    static void operator delete(void* pointer) { std::free(pointer); }
    virtual ~PlainObject() = default;
    char payload[Size - sizeof(void*)] = {};
};
template <size_t Size>
struct Plain
{
    using Object = PlainObject<Size>;
    static Object* Make() { return new Object(); }
    static void Free(Object* object) { delete object; }
};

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
std::string LevelFile(Shape shape, int count)
{
    static std::map<std::pair<int, int>, std::string> s_Files;
    std::string& path = s_Files[{shape, count}];
    if (!path.empty())
        return path;
    const std::string name = (shape == kTree ? "tree-" : "one-parent-") + std::to_string(count) + ".assets";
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
                transform->SetParent(transforms[size_t(shape == kTree ? (i - 1) / kTreeBranching : 0)]);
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

// The peer: the file's bytes in memory, then every object allocated and constructed, each
// transform given its parent's index as the file gives it.
template <class GameObjects, class Transforms>
struct PeerObjects
{
    std::vector<typename GameObjects::Object*> gameObjects;
    std::vector<typename Transforms::Object*> transforms;
    std::vector<int> parents;

    explicit PeerObjects(int count)
        : gameObjects(size_t(count)), transforms(size_t(count)), parents(size_t(count))
    {
    }

    void ReadAndConstruct(const std::string& path, Shape shape)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        char* bytes = static_cast<char*>(std::malloc(size_t(size)));
        if (std::fread(bytes, 1, size_t(size), file) != size_t(size))
            std::abort();
        std::fclose(file);
        benchmark::DoNotOptimize(bytes);
        for (size_t i = 0; i < gameObjects.size(); ++i)
        {
            gameObjects[i] = GameObjects::Make();
            transforms[i] = Transforms::Make();
            parents[i] = i == 0 ? -1 : shape == kTree ? int(i - 1) / kTreeBranching : 0;
        }
        benchmark::DoNotOptimize(transforms.data());
        benchmark::DoNotOptimize(parents.data());
        std::free(bytes);
    }

    void Free()
    {
        for (size_t i = 0; i < gameObjects.size(); ++i)
        {
            Transforms::Free(transforms[i]);
            GameObjects::Free(gameObjects[i]);
        }
    }
};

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
    for (Shape shape : {kTree, kOneParent})
        for (int count : {1000, 10000, 100000})
            benchmark->Args({count, shape});
}

// A brief run's figures stand on at least this many pairs.
constexpr size_t kLeastPairs = 7;

// Ours and the peers in pairs, every other pair with the peers first, each side run once per pair
// and its objects then destroyed or freed (timed apart, for the destroy figures). Each figure is
// the median of the pairs' ratios: the runs of a pair share the machine's moment.
void BM_ReadAndIntegrateFile_VsReadAndConstruct(benchmark::State& state)
{
    const int count = int(state.range(0));
    const Shape shape = Shape(state.range(1));
    const std::string path = LevelFile(shape, count);
    PersistentManager& manager = *GetPersistentManager();
    PeerObjects<OnGlibc<GameObject>, OnGlibc<Transform>> peer(count);
    PeerObjects<Plain<sizeof(GameObject)>, Plain<sizeof(Transform)>> plain(count);
    double loaded = 0, destroyed = 0, built = 0, freed = 0, plainBuilt = 0;
    const auto runOurs = [&] {
        loaded = SecondsOf([&] {
            manager.LoadWholeFileThreaded(path, nullptr, nullptr, -1, false, nullptr);
            manager.IntegrateAllQueuedObjects();
        });
        destroyed = 0;
        return DestroyLoadedFile(state, manager, path, destroyed);
    };
    const auto runPeers = [&] {
        built = SecondsOf([&] { peer.ReadAndConstruct(path, shape); });
        freed = SecondsOf([&] { peer.Free(); });
        plainBuilt = SecondsOf([&] { plain.ReadAndConstruct(path, shape); });
        plain.Free();
    };
    // One untimed run of each first, so that both start on warm data and a grown heap.
    if (!runOurs())
        return;
    runPeers();
    std::vector<double> ours, peers, destroys, ratios, overPlain, destroyOverFree;
    bool peersFirst = false;
    const auto runPair = [&]
    {
        if (peersFirst)
            runPeers();
        if (!runOurs())
            return false;
        if (!peersFirst)
            runPeers();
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
    ReportRatio(state, MedianOf(ours), MedianOf(peers), count, 3.0);
    state.counters["ratio"] = MedianOf(ratios);
    state.counters["over_plain"] = MedianOf(overPlain);
    state.counters["destroy_ns"] = MedianOf(destroys) * 1e9 / count;
    state.counters["destroy_over_free"] = MedianOf(destroyOverFree);
}
BENCHMARK(BM_ReadAndIntegrateFile_VsReadAndConstruct)->Apply(EveryCountAndShape);

// The two halves of ours apart, each the quickest of the iterations (per object pair): the read on
// the loading path and the integration. For comparing builds of one half on a loaded machine.
void BM_ReadThenIntegrateFile_Halves(benchmark::State& state)
{
    const int count = int(state.range(0));
    const std::string path = LevelFile(Shape(state.range(1)), count);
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
