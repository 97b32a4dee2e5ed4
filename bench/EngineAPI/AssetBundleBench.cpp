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

// A bundle of count text assets named EntryName(i); its directory read as the engine reads one
// without file conversion (a reference is the instance ID and an unused word).
AssetBundle* MakeBundle(int count, std::map<std::string, Object*>& byName)
{
    bundlewriter::BundleDirectory directory;
    directory.name = "bench";
    for (int i = 0; i < count; ++i)
    {
        auto* asset = CreateObjectFromCode<TextAsset>();
        asset->SetName(EntryName(i).c_str());
        asset->SetScriptText("text");
        directory.container.push_back({EntryName(i), 0, 0, {asset->GetInstanceID(), 0}});
        byName[EntryName(i)] = asset;
    }
    const std::vector<uint8_t> bytes = bundlewriter::WriteBundleDirectory(directory);
    auto* bundle = CreateObjectFromCode<AssetBundle>();
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().InitRead(cacher, 0, bytes.size());
    bundle->VirtualTransfer(transfer);
    transfer.GetCachedReader().End();
    return bundle;
}

engine::AssetBundle* WrapperOf(AssetBundle* bundle)
{
    return static_cast<engine::AssetBundle*>(ToManagedObject(ObjectToScriptingWrapper(bundle)));
}

void BM_AssetBundleLoad_VsLoadNamed(benchmark::State& state)
{
    StartScriptingForBench({"OvrinEngine.dll"});
    static std::map<std::string, Object*> s_ByName;
    static AssetBundle* s_Bundle = MakeBundle(100, s_ByName);
    tavrec::vm::Ref<engine::AssetBundle> bundle = WrapperOf(s_Bundle);
    tavrec::vm::Ref<TavrecString> name = ScriptingStringNew(EntryName(57).c_str());
    auto* type = engine::TypeObjectOf<engine::TextAsset>();
    SideBySide(
        state, 1000, 1.2, [&] { benchmark::DoNotOptimize(bundle->Load(name, type).Get()); },
        [&] { benchmark::DoNotOptimize(s_Bundle->LoadNamed(tavrec::vm::String::ToUtf8(name.Get()), TextAsset::kClassID)); });
}
BENCHMARK(BM_AssetBundleLoad_VsLoadNamed);

// No goal: the bundle's lower-casing, type test and reference resolution against a bare find.
void BM_AssetBundleLoad10000Entries_VsMapFind(benchmark::State& state)
{
    StartScriptingForBench({"OvrinEngine.dll"});
    static std::map<std::string, Object*> s_ByName;
    static AssetBundle* s_Bundle = MakeBundle(10000, s_ByName);
    tavrec::vm::Ref<engine::AssetBundle> bundle = WrapperOf(s_Bundle);
    tavrec::vm::Ref<TavrecString> name = ScriptingStringNew(EntryName(6421).c_str());
    auto* type = engine::TypeObjectOf<engine::TextAsset>();
    const std::string key = EntryName(6421);
    SideBySide(
        state, 1000, 0, [&] { benchmark::DoNotOptimize(bundle->Load(name, type).Get()); },
        [&] {
            benchmark::DoNotOptimize(key.data());
            auto found = s_ByName.find(key);
            benchmark::DoNotOptimize(found != s_ByName.end() ? found->second : nullptr);
        });
}
BENCHMARK(BM_AssetBundleLoad10000Entries_VsMapFind);
}
