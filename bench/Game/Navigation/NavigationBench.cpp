// A feature screen of 300 sprites opened through the navigation (the prefab loaded from the
// resources, instantiated under the UI root, registered, entered on top, then one frame):
// - against instantiating the same prefab under the same root with one frame, as a screen without
//   the navigation would be shown; goal: at most 1.3;
// - against the same screen on the engine's canvas path: 300 images (a rect transform and a canvas
//   renderer each, its quad and the atlas's material) built through the canvas scripting API under
//   a canvas, then one frame with the canvas prepared; goal: at most 1.5.
// Each copy is destroyed outside the timed part.

#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Text/TextGenerator.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ScriptBindings/ResourceTableHooks.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "bench/Game/BenchObjects.h"
#include "bench/Game/Navigation/NavigationBench.tav.h"
#include "bench/Support/BenchCensus.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/KitBenchStart.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/InternalCalls.h"

#include <cstdlib>
#include <string>

namespace navigationbench
{
void BenchScreen::Awake()
{
    if (tavrec::vm::Ref<gameui::UIManager> manager = gameui::UIManager::instance; ovrinengine::Object::op_Implicit(manager))
        manager->RegisterUI(this);
}

void BenchScreen::OnEnterBody() {}
void BenchScreen::OnExitBody() {}
}

namespace
{
namespace engine = ovrinengine;
using gamebench::AddTo;
using tavrec::vm::Ref;

constexpr int kWidgets = 300;
constexpr float kFrameSeconds = 1.0f / 30.0f;
int32_t s_PrefabID = 0;

void BenchPrefabsInPath(const std::string& path, std::vector<int32_t>& instanceIDs)
{
    if (path == "uiprefabs/hero")
        instanceIDs.push_back(s_PrefabID);
}

Ref<engine::GameObject> MakeObject(const char* name, Ref<engine::GameObject> parent = nullptr)
{
    auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New(name));
    if (parent.Get() != nullptr)
        go->get_transform()->set_parent(parent->get_transform());
    return go;
}

// The hero screen: a panel, the screen's root and kWidgets sprites of the atlas in rows of 20; made
// before any registry is there, so that only its copies register.
Ref<engine::GameObject> MakeScreenPrefab(Ref<uikit::UIAtlas> atlas)
{
    Ref<engine::GameObject> prefab = MakeObject("Hero");
    Ref<navigationbench::BenchScreen> screen = AddTo<navigationbench::BenchScreen>(prefab);
    screen->myPanel = AddTo<uikit::UIPanel>(prefab);
    screen->ui_cur = MakeObject("Root", prefab);
    screen->curUI = gameui::UI::HERO;
    for (int i = 0; i < kWidgets; ++i)
    {
        Ref<engine::GameObject> widget = MakeObject("w", screen->ui_cur);
        widget->get_transform()->set_localPosition(engine::Vector3{float(i % 20) * 10.0f, float(i / 20) * 10.0f, 0.0f});
        Ref<uikit::UISprite> sprite = AddTo<uikit::UISprite>(widget);
        sprite->set_atlas(atlas);
        sprite->set_spriteName(tavrec::vm::String::New("s"));
        sprite->set_width(8);
        sprite->set_height(8);
        sprite->set_depth(i);
    }
    return prefab;
}

// One frame: the clock, the behaviours' updates and late updates (the panels), the delayed calls.
void Frame()
{
    GetTimeManager().Update();
    GetBehaviourManager()->Update();
    GetLateBehaviourManager()->Update();
    GetDelayedCallManager().Update(kRunDynamicFrameRate);
}

// The prefab in the resources, the UI root and the scene's registry and navigation: made once a
// process (the benchmark function runs several times).
struct NavigationScene
{
    tavrec::gc::ScannedVector<engine::Object*> made;
    tavrec::gc::Root<uikit::UIAtlas> atlas;
    tavrec::gc::Root<engine::GameObject> prefab;
    tavrec::gc::Root<engine::GameObject> root;
    tavrec::gc::Root<engine::GameObject> scene;
    // The canvas the engine's side builds its screens under (native).
    GameObject* canvasRoot = nullptr;
};

NavigationScene& SceneOnce()
{
    static NavigationScene s_Scene = KeptOnPurpose("the screen prefab, the roots and the managers both navigation benchmarks open screens with", [] {
        StartKitForBench(OVRIN_SHADER_FOLDER, {"UIKit.dll", "BoneKit.dll", "Game.dll", "NavigationBench.dll"});
        GetTimeManager().SetFixedFrameStep(kFrameSeconds);
        // No keys go down (the registry's developer key is read every frame).
        if (tavrec::vm::InternalCalls::FindByName("OvrinEngine.Input::GetKeyDownInt(System.Int32)") == nullptr)
            tavrec::vm::InternalCalls::Add("OvrinEngine.Input::GetKeyDownInt(System.Int32)",
                                           reinterpret_cast<const void*>(+[](int32_t) { return false; }));
        gamelogin::Debuger::EnableLog = std::getenv("NAVBENCH_LOG") != nullptr;
        gameui::UIGlobal::Reset();
        NavigationScene made;
        made.atlas = KitBenchAtlas(made.made, {"s"}, 8).Get();
        made.prefab = MakeScreenPrefab(made.atlas.Get()).Get();
        s_PrefabID = static_cast<::Object*>(made.prefab->m_OvrinRuntimeReferenceData.cachedPtr.Get())->GetInstanceID();
        GetResourceTableHooks().resourcesInPath = &BenchPrefabsInPath;
        GetResourceTableHooks().preloadDependencies = [](int32_t) {};
        made.root = MakeObject("UI Root").Get();
        made.scene = MakeObject("Scene").Get();
        AddTo<gameui::UIManager>(made.scene.Get());
        AddTo<gameui::UIQuickEnter>(made.scene.Get());
        made.canvasRoot = CreateGameObjectWithComponentList("Canvas", 0, 0, "RectTransform", "Canvas", nullptr);
        made.canvasRoot->Activate();
        return made;
    });
    return s_Scene;
}

// Every copy under the UI root goes, outside the timed part: the registry and the stack as they were.
void DropNavigationCopies(NavigationScene& world)
{
    Ref<engine::Transform> under = world.root->get_transform();
    while (under->get_childCount() > 0)
        engine::Object::DestroyImmediate(under->GetChild(0)->get_gameObject());
    gameui::UIManager::mUIScript->Clear();
    gameui::UIManager::openUIScript->Clear();
    gameui::UIGlobal::openUI->Clear();
    gameui::UIGlobal::curDepth = 10;
}

// Ours: the hero screen through the navigation and its first frame; the screens it entered added up.
double OpenHeroThroughTheNavigation(int& entered)
{
    const double seconds = SecondsOf([] {
        gameui::UIQuickEnter::EnterHero();
        Frame();
    });
    entered += gameui::UIManager::openUIScript->Count();
    return seconds;
}

void ReportEntered(benchmark::State& state, int entered)
{
    if (entered != int(state.iterations()))
        state.SkipWithError(("the screen entered " + std::to_string(entered) + " times in " +
                             std::to_string(state.iterations()) + " iterations").c_str());
}

void BM_OpenAScreenThroughTheNavigation_VsInstantiate(benchmark::State& state)
{
    NavigationScene& world = SceneOnce();
    tavrec::gc::Root<engine::GameObject>& root = world.root;
    double ours = 0, peer = 0;
    int entered = 0;
    for (auto _ : state)
    {
        ours += OpenHeroThroughTheNavigation(entered);
        DropNavigationCopies(world);
        peer += SecondsOf([&] {
            Ref<engine::GameObject> loaded =
                tavrec::vm::As<engine::GameObject>(engine::Resources::Load(tavrec::vm::String::New("UIPrefabs/Hero")).Get());
            uikit::NGUITools::AddChild(root.Get(), loaded);
            Frame();
        });
        DropNavigationCopies(world);
    }
    ReportEntered(state, entered);
    ReportRatio(state, ours, peer, double(state.iterations()), 1.3);
}
BENCHMARK(BM_OpenAScreenThroughTheNavigation_VsInstantiate)->Unit(benchmark::kMicrosecond);

// The canvas side's screen as a user builds it: a root under the canvas and kWidgets images in
// rows of 20, each a rect transform and a canvas renderer with its 8 x 8 quad in the atlas's
// material and texture, all through the scripting API; then the same frame with the canvas
// prepared. Returns the screen's root, for the caller to destroy.
GameObject* BuildCanvasScreen(NavigationScene& world, Ref<tavrec::vm::corlib::List<engine::UIVertex>> quad)
{
    auto managedTransform = [](GameObject* go) {
        return engine::ComponentAs<engine::Transform>(ToManagedObject(ObjectToScriptingWrapper(go->QueryComponent<Transform>())));
    };
    GameObject* screen = CreateGameObjectWithComponentList("Hero", 0, 0, "RectTransform", nullptr);
    screen->Activate();
    Ref<engine::Transform> screenTransform = managedTransform(screen);
    screenTransform->SetParent(managedTransform(world.canvasRoot), false);
    Ref<engine::Material> material = world.atlas->get_spriteMaterial();
    Ref<engine::Texture> texture = material->get_mainTexture();
    for (int i = 0; i < kWidgets; ++i)
    {
        GameObject* image = CreateGameObjectWithComponentList("w", 0, 0, "RectTransform", "CanvasRenderer", nullptr);
        image->Activate();
        Ref<engine::CanvasRenderer> renderer = engine::ComponentAs<engine::CanvasRenderer>(
            ToManagedObject(ObjectToScriptingWrapper(image->QueryComponent<CanvasRenderer>())));
        Ref<engine::RectTransform> rect = engine::ComponentAs<engine::RectTransform>(renderer->get_transform().Get());
        rect->SetParent(screenTransform, false);
        rect->set_anchoredPosition(engine::Vector2{float(i % 20) * 10.0f, float(i / 20) * 10.0f});
        rect->set_sizeDelta(engine::Vector2{8.0f, 8.0f});
        renderer->SetVertices(quad);
        renderer->SetMaterial(material, texture);
    }
    Frame();
    world.canvasRoot->QueryComponent<Canvas>()->Prepare();
    return screen;
}

void BM_OpenAScreenThroughTheNavigation_VsCanvasImages(benchmark::State& state)
{
    NavigationScene& world = SceneOnce();
    tavrec::gc::Root<tavrec::vm::corlib::List<engine::UIVertex>> quad;
    quad = KitBenchCanvasQuad(4.0f).Get();
    // Paired runs (the ratio is the median pair's): each side's copy goes after its run, untimed.
    int runs = 0, entered = 0, built = 0, canvasRuns = 0;
    GameObject* screen = nullptr;
    PairedSideBySide(
        state, 5, 1, 1.5,
        [&] {
            ++runs;
            gameui::UIQuickEnter::EnterHero();
            Frame();
        },
        [&] {
            ++canvasRuns;
            screen = BuildCanvasScreen(world, quad.Get());
        },
        [&] {
            entered += gameui::UIManager::openUIScript->Count();
            DropNavigationCopies(world);
            if (screen != nullptr)
            {
                built += screen->QueryComponent<Transform>()->GetChildrenCount() == kWidgets ? 1 : 0;
                DestroyObjectImmediate(screen);
                screen = nullptr;
                world.canvasRoot->QueryComponent<Canvas>()->Prepare();
            }
        });
    if (entered != runs || built != canvasRuns)
        state.SkipWithError(("the screen entered " + std::to_string(entered) + " times in " + std::to_string(runs) +
                             " runs; the canvas screen was whole " + std::to_string(built) + " times in " +
                             std::to_string(canvasRuns))
                                .c_str());
}
BENCHMARK(BM_OpenAScreenThroughTheNavigation_VsCanvasImages)->Unit(benchmark::kMicrosecond);
}
