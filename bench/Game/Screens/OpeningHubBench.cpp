// Opening the opening activities hub (the content's OpenServiceActivities prefab, its ten tabs and
// the ten pages under it) against opening each page alone ten times over: each page cut out of the
// same source as a prefab of its own, under a panel as a screen of its own would be. Both are
// loaded from the writer's bundle and instantiated, then destroyed in the same iteration. The hub
// may cost at most 1.2 times its ten pages opened one by one.

#include "Managed/Engine/EngineAssembly.tav.h"
#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "bench/Support/BenchCensus.h"
#include "bench/Support/BenchRatio.h"
#include "libtavrec/gc/Root.h"
#include "tools/ContentWriter/Game/UiContent.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
namespace engine = ovrinengine;
using tavrec::vm::Ref;

constexpr int kPages = 10;
constexpr const char* kPagesPath = "window/pages/";

std::string ReadText(const std::string& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every reference below the page's path made relative to the page (the page's own object is "").
void Rebase(nlohmann::json& value, const std::string& page)
{
    if (value.is_object())
    {
        if (auto path = value.find("path"); path != value.end() && path->is_string() && value.size() == 1)
        {
            const std::string text = path->get<std::string>();
            if (text == page)
                *path = "";
            else if (text.rfind(page + "/", 0) == 0)
                *path = text.substr(page.size() + 1);
            return;
        }
        for (auto& [key, inner] : value.items())
            Rebase(inner, page);
    }
    else if (value.is_array())
        for (auto& inner : value)
            Rebase(inner, page);
}

// The page of the hub's source as a prefab of its own: shown, at the origin, under its own panel.
std::string PagePrefab(const nlohmann::json& page)
{
    const std::string name = page.at("name").get<std::string>();
    nlohmann::json root = page;
    root.erase("active");
    root.erase("position");
    root["components"].insert(root["components"].begin(), nlohmann::json{{"class", "UIPanel"}});
    Rebase(root, kPagesPath + name);
    return nlohmann::json{{"resource", "UIPrefabs/Page_" + name}, {"root", root}}.dump();
}

struct LoadedHub
{
    tavrec::gc::Root<engine::GameObject> hub;
    std::array<tavrec::gc::Root<engine::GameObject>, kPages> pages;
    bool loaded = false;
    AssetBundle* bundle = nullptr;
    WebStreamDownload* download = nullptr;
};

Ref<engine::GameObject> LoadPrefab(AssetBundle* bundle, const std::string& path)
{
    auto* prefab = static_cast<GameObject*>(bundle->LoadNamed(path, GameObject::kClassID));
    return prefab == nullptr ? nullptr
                             : Ref<engine::GameObject>(reinterpret_cast<engine::GameObject*>(
                                   ToManagedObject(ObjectToScriptingWrapper(prefab))));
}

// Loaded by the benchmark's first run; after its last the bundle goes with every prefab loaded from
// it (left, their 2,700 objects would outlive the benchmark).
LoadedHub& Loaded()
{
    static LoadedHub s_Loaded;
    static bool s_Started = false;
    if (s_Started)
        return s_Loaded;
    s_Started = true;
    AfterThisBenchmark([] {
        LoadedHub& loaded = s_Loaded;
        loaded.hub = nullptr;
        for (auto& page : loaded.pages)
            page = nullptr;
        if (loaded.bundle != nullptr)
            AssetBundle::Unload(loaded.bundle, true);
        if (loaded.download != nullptr)
            loaded.download->Release();
        loaded = LoadedHub();
        s_Started = false;
    });
    const std::string content = OVRIN_GAME_CONTENT;
    const std::string hubFile = content + "/UI/OpenServiceActivities.json";
    gamecontent::UiSourceTexts sources;
    for (const auto& entry : std::filesystem::directory_iterator(content + "/Atlases"))
        sources.atlases.emplace_back(entry.path().string(), ReadText(entry.path().string()));
    const std::string hubText = ReadText(hubFile);
    sources.screens.emplace_back(hubFile, hubText);
    const nlohmann::json hub = nlohmann::json::parse(hubText, nullptr, false);
    std::vector<std::string> pageNames;
    if (!hub.is_discarded())
        for (const nlohmann::json& window : hub["root"]["children"])
            for (const nlohmann::json& part : window["children"])
                if (part["name"] == "pages")
                    for (const nlohmann::json& page : part["children"])
                    {
                        pageNames.push_back(page["name"].get<std::string>());
                        sources.screens.emplace_back(hubFile + "#" + pageNames.back(), PagePrefab(page));
                    }
    if (pageNames.size() != kPages)
    {
        std::fprintf(stderr, "the hub's source has %zu pages, not %d\n", pageNames.size(), kPages);
        return s_Loaded;
    }
    std::string error;
    std::vector<uint8_t> stream;
    {
        gamecontent::UiContent built;
        if (!gamecontent::StartUiContentProcess(error) || !gamecontent::BuildUiContentFromTexts(sources, built, error))
        {
            std::fprintf(stderr, "the hub's prefabs were not built: %s\n", error.c_str());
            return s_Loaded;
        }
        stream = gamecontent::WriteUiBundle(built, "hub");
    }
    // The screens' behaviours (their Start and Invoke calls) join the delayed calls and the clock.
    if (!HasGameManagerInSlot(kTimeManagerSlot))
        SetGameManagerSlot(kTimeManagerSlot, CreateObjectFromCode<TimeManager>());
    if (!HasGameManagerInSlot(kDelayedCallManagerSlot))
        SetGameManagerSlot(kDelayedCallManagerSlot, CreateObjectFromCode<DelayedCallManager>());
    auto* download = new WebStreamDownload("", 1, 0);
    download->Retain();
    s_Loaded.download = download;
    download->FeedData(stream.data(), stream.size(), true);
    download->FinishAndRegister();
    AssetBundle* bundle = OpenAssetBundleFromStreamFiles(download, "file:///hub.assetbundle", true);
    if (bundle == nullptr)
        return s_Loaded;
    s_Loaded.bundle = bundle;
    s_Loaded.hub = LoadPrefab(bundle, "uiprefabs/openserviceactivities").Get();
    s_Loaded.loaded = s_Loaded.hub.Get() != nullptr;
    for (int i = 0; i < kPages; ++i)
    {
        std::string path = "uiprefabs/page_" + pageNames[size_t(i)];
        for (char& c : path)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        s_Loaded.pages[size_t(i)] = LoadPrefab(bundle, path).Get();
        s_Loaded.loaded = s_Loaded.loaded && s_Loaded.pages[size_t(i)].Get() != nullptr;
    }
    return s_Loaded;
}

void BM_OpeningHubWithTenPages_VsEachPageOpenedAlone(benchmark::State& state)
{
    LoadedHub& loaded = Loaded();
    if (!loaded.loaded)
    {
        state.SkipWithError("the hub's prefabs did not load");
        return;
    }
    SideBySide(
        state, 1, 1.2,
        [&] {
            Ref<engine::Object> copy = engine::Object::Instantiate(loaded.hub.Get());
            engine::Object::DestroyImmediate(copy.Get());
        },
        [&] {
            for (auto& page : loaded.pages)
            {
                Ref<engine::Object> copy = engine::Object::Instantiate(page.Get());
                engine::Object::DestroyImmediate(copy.Get());
            }
        });
    state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(BM_OpeningHubWithTenPages_VsEachPageOpenedAlone)->Unit(benchmark::kMicrosecond);
}
