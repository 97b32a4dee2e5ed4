// A screen prefab of 300 sprites, written by the content writer and loaded from its bundle,
// instantiated against the same tree built by script calls (a game object and a sprite per widget,
// each field set through the kit's setters), each destroyed again in the same iteration. Loading
// must not be slower than building: the goal is at most 1.0.

#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/AssetFiles/WebStream/WebStreamDownload.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "bench/Support/BenchRatio.h"
#include "libtavrec/gc/Root.h"
#include "tools/ContentWriter/Game/UiContent.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
namespace engine = ovrinengine;
using tavrec::vm::Ref;

// Data runs from JSON sources in a temporary folder, through the content writer's in-memory
// bundle, to a managed prefab and atlas that one static holds for every run. The timed part copies
// that prefab on one side and makes the tree by calls on the other. Both sides use the same atlas
// and count, and the JSON and the script calls must describe the same widgets, or the ratio
// compares different work.
constexpr int kWidgets = 300;

// The sources: one atlas of one sprite and a screen of kWidgets sprites of it in rows of 20.
void WriteSources(const std::string& folder)
{
    std::filesystem::create_directories(folder + "/Atlases");
    std::filesystem::create_directories(folder + "/UI");
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before the content builder reads it.
    std::ofstream(folder + "/Atlases/Bench.json") << R"({"sprites": [{"name": "s", "width": 8, "height": 8}]})";
    std::string children;
    // Widget 47, for example, gets position (70, 20, 0) and depth 47: column 47 % 20 = 7, row 47 /
    // 20 = 2, ten units apart. BuildByScript repeats this arithmetic, so change both together.
    for (int i = 0; i < kWidgets; ++i)
        children += std::string(i == 0 ? "" : ",") + R"({"name": "w", "position": [)" + std::to_string((i % 20) * 10) + ", " +
                    std::to_string((i / 20) * 10) + R"(, 0], "components": [{"class": "UISprite", "fields": {"mAtlas": {"atlas": "Bench"},
                     "mSpriteName": "s", "mWidth": 8, "mHeight": 8, "mDepth": )" + std::to_string(i) + "}}]}";
    std::ofstream(folder + "/UI/Wide.json") << R"({"resource": "UIPrefabs/Wide", "root": {"name": "Wide",
        "components": [{"class": "UIPanel"}], "children": [)" + children + "]}}";
}

// The prefab and its atlas as the player loads them: from the writer's bundle.
struct LoadedScreen
{
    WebStreamDownload* download = nullptr;
    AssetBundle* bundle = nullptr;
    // Rooted because the managed objects are used long after the call that loaded them has
    // returned.
    tavrec::gc::Root<engine::GameObject> prefab;
    tavrec::gc::Root<uikit::UIAtlas> atlas;
};

// Does the work on the first call only, since the benchmark library may run the function several
// times while choosing an iteration count. When loading fails the roots stay null, which the
// caller must check.
LoadedScreen& Loaded()
{
    static LoadedScreen s_Loaded;
    static bool s_Started = false;
    if (s_Started)
        return s_Loaded;
    // Set before the work, so a failed load is not tried again.
    s_Started = true;
    std::string error;
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/ScreenPrefabBench.XXXXXX";
    const std::string folder = mkdtemp(pattern) != nullptr ? pattern : "";
    WriteSources(folder);
    std::vector<uint8_t> stream;
    {
        gamecontent::UiContent content;
        if (!gamecontent::StartUiContentProcess(error) || !gamecontent::BuildUiContent(folder, content, error))
            std::fprintf(stderr, "the bench's screen was not built: %s\n", error.c_str());
        // The bytes outlive this block, while the built content is dropped at its end.
        stream = gamecontent::WriteUiBundle(content, "bench");
    }
    // The sources can go now, as the bundle is fed from memory.
    std::filesystem::remove_all(folder);
    s_Loaded.download = new WebStreamDownload("", 1, 0);
    s_Loaded.download->Retain();
    s_Loaded.download->FeedData(stream.data(), stream.size(), true);
    s_Loaded.download->FinishAndRegister();
    s_Loaded.bundle = OpenAssetBundleFromStreamFiles(s_Loaded.download, "file:///bench.assetbundle", true);
    if (s_Loaded.bundle == nullptr)
        return s_Loaded;
    // The lookup uses the lower-case form of the resource path given in the JSON,
    // "UIPrefabs/Wide".
    auto* prefab = static_cast<GameObject*>(s_Loaded.bundle->LoadNamed("uiprefabs/wide", GameObject::kClassID));
    auto* atlas = static_cast<GameObject*>(s_Loaded.bundle->LoadNamed("atlases/bench", GameObject::kClassID));
    // Both roots are filled or neither is, so a half-loaded screen is never timed.
    if (prefab != nullptr && atlas != nullptr)
    {
        s_Loaded.prefab = reinterpret_cast<engine::GameObject*>(ToManagedObject(ObjectToScriptingWrapper(prefab)));
        // Components that are not scripts are skipped. The cast to UIAtlas is unchecked and relies
        // on the atlas object carrying no other script.
        for (int i = 0; i < atlas->GetComponentCount(); ++i)
            if (auto* behaviour = dynamic_cast<MonoBehaviour*>(atlas->GetComponentAtIndex(i)))
                s_Loaded.atlas = reinterpret_cast<uikit::UIAtlas*>(ToManagedObject(behaviour->GetInstance()));
    }
    return s_Loaded;
}

tavrec::vm::StringRef Text(const char* text)
{
    return tavrec::vm::String::New(text);
}

// What a screen's script would otherwise write: the same tree, one call at a time.
Ref<engine::GameObject> BuildByScript(uikit::UIAtlas* atlas)
{
    auto root = tavrec::vm::New<engine::GameObject>(Text("Wide"));
    root->AddComponent(engine::TypeObjectOf<uikit::UIPanel>());
    for (int i = 0; i < kWidgets; ++i)
    {
        auto go = tavrec::vm::New<engine::GameObject>(Text("w"));
        go->get_transform()->SetParent(root->get_transform(), false);
        // The division is done on integers before the cast; in floats each widget would get its
        // own height instead of sharing a row.
        go->get_transform()->set_localPosition(engine::Vector3{float(i % 20) * 10.0f, float(i / 20) * 10.0f, 0.0f});
        Ref<uikit::UISprite> widget = engine::ComponentAs<uikit::UISprite>(go->AddComponent(engine::TypeObjectOf<uikit::UISprite>()).Get());
        widget->set_atlas(atlas);
        widget->set_spriteName(Text("s"));
        widget->set_width(8);
        widget->set_height(8);
        widget->set_depth(i);
    }
    return root;
}

void BM_ScreenPrefabThreeHundredWidgets_VsBuiltByScript(benchmark::State& state)
{
    // Called ahead of the timed runs, so writing and opening the bundle is not measured.
    LoadedScreen& loaded = Loaded();
    if (loaded.prefab.Get() == nullptr || loaded.atlas.Get() == nullptr)
    {
        state.SkipWithError("the screen prefab did not load");
        return;
    }
    SideBySide(
        state, 1, 1.0,
        [&] {
            Ref<engine::Object> copy = engine::Object::Instantiate(loaded.prefab.Get());
            // Destroying at once keeps copies from piling up and slowing later iterations.
            engine::Object::DestroyImmediate(copy.Get());
        },
        [&] {
            Ref<engine::GameObject> built = BuildByScript(loaded.atlas.Get());
            engine::Object::DestroyImmediate(built.Get());
        });
    // Counts widgets rather than screens: 10 iterations report 3000 items.
    state.SetItemsProcessed(state.iterations() * kWidgets);
}
BENCHMARK(BM_ScreenPrefabThreeHundredWidgets_VsBuiltByScript)->Unit(benchmark::kMicrosecond);
}
