// AssetBundle.Load by name through its stub and binding, against AssetBundle::LoadNamed called from
// C++ with the name converted from the script's string as the binding converts it; and the same
// load in a bundle of 10,000 entries against a std::map find over the same names. The bundle's
// directory is read from the bundle writer's bytes with references to live text assets, so the
// lookup is measured, not file reads.

#include "Managed/Engine/Assets/AssetBundle.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/CacherRead.h"
#include "libtavrec/vm/String.h"
#include "tools/ContentWriter/AssetBundleWriter.h"

#include "bench/Support/BenchRatio.h"
#include "bench/Support/BenchScene.h"
#include "bench/Support/ScriptingStart.h"

#include <cstdio>
#include <map>
#include <string>

namespace
{
namespace engine = ovrinengine;

std::string EntryName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "asset%05d", index);
    return name;
}

// A bundle of Count text assets named EntryName(i), its directory read as the engine reads one
// without file conversion (a reference is the instance ID and an unused word); made by the
// benchmark's first run and destroyed with its assets after its last.
template <int Count> struct BenchBundle
{
    MadeAssets assets;
    std::map<std::string, Object*> byName;
    AssetBundle* bundle = nullptr;

    BenchBundle()
    {
        bundlewriter::BundleDirectory directory;
        directory.name = "bench";
        for (int i = 0; i < Count; ++i)
        {
            auto* asset = assets.Add(CreateObjectFromCode<TextAsset>());
            asset->SetName(EntryName(i).c_str());
            asset->SetScriptText("text");
            directory.container.push_back({EntryName(i), 0, 0, {asset->GetInstanceID(), 0}});
            byName[EntryName(i)] = asset;
        }
        const std::vector<uint8_t> bytes = bundlewriter::WriteBundleDirectory(directory);
        bundle = assets.Add(CreateObjectFromCode<AssetBundle>());
        MemoryCacheReader cacher(bytes.data(), bytes.size());
        BinaryReadTransfer transfer(0);
        transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
        bundle->VirtualTransfer(transfer);
        transfer.GetCachedReader().End();
    }

    static BenchBundle& KeptForThisBenchmark()
    {
        static BenchBundle* kept = nullptr;
        if (kept == nullptr)
        {
            kept = new BenchBundle();
            AfterThisBenchmark([] {
                delete kept;
                kept = nullptr;
            });
        }
        return *kept;
    }
};

engine::AssetBundle* WrapperOf(AssetBundle* bundle)
{
    return static_cast<engine::AssetBundle*>(ToManagedObject(ObjectToScriptingWrapper(bundle)));
}

void BM_AssetBundleLoad_VsLoadNamed(benchmark::State& state)
{
    StartScriptingForBench({"OvrinEngine.dll"});
    BenchBundle<100>& kept = BenchBundle<100>::KeptForThisBenchmark();
    AssetBundle* const nativeBundle = kept.bundle;
    tavrec::vm::Ref<engine::AssetBundle> bundle = WrapperOf(nativeBundle);
    tavrec::vm::Ref<TavrecString> name = ScriptingStringNew(EntryName(57).c_str());
    auto* type = engine::TypeObjectOf<engine::TextAsset>();
    SideBySide(
        state, 1000, 1.2, [&] { benchmark::DoNotOptimize(bundle->Load(name, type).Get()); },
        [&] { benchmark::DoNotOptimize(nativeBundle->LoadNamed(tavrec::vm::String::ToUtf8(name.Get()), TextAsset::kClassID)); });
}
BENCHMARK(BM_AssetBundleLoad_VsLoadNamed);

// No goal: the bundle's lower-casing, type test and reference resolution against a bare find.
void BM_AssetBundleLoad10000Entries_VsMapFind(benchmark::State& state)
{
    StartScriptingForBench({"OvrinEngine.dll"});
    BenchBundle<10000>& kept = BenchBundle<10000>::KeptForThisBenchmark();
    AssetBundle* const nativeBundle = kept.bundle;
    const std::map<std::string, Object*>& byName = kept.byName;
    tavrec::vm::Ref<engine::AssetBundle> bundle = WrapperOf(nativeBundle);
    tavrec::vm::Ref<TavrecString> name = ScriptingStringNew(EntryName(6421).c_str());
    auto* type = engine::TypeObjectOf<engine::TextAsset>();
    const std::string key = EntryName(6421);
    SideBySide(
        state, 1000, 0, [&] { benchmark::DoNotOptimize(bundle->Load(name, type).Get()); },
        [&] {
            benchmark::DoNotOptimize(key.data());
            auto found = byName.find(key);
            benchmark::DoNotOptimize(found != byName.end() ? found->second : nullptr);
        });
}
BENCHMARK(BM_AssetBundleLoad10000Entries_VsMapFind);
}
