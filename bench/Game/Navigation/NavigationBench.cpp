// A feature screen of 300 sprites opened through the navigation (the prefab loaded from the
// resources, instantiated under the UI root, registered, entered on top, then one frame) against
// instantiating the same prefab under the same root with one frame, as a screen without the
// navigation would be shown; each copy is destroyed outside the timed part. Goal: at most 1.3.

#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIManager.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ScriptBindings/ResourceTableHooks.h"
#include "bench/Game/GameEngineStart.h"
#include "bench/Game/Navigation/NavigationBench.tav.h"
#include "bench/Support/BenchRatio.h"
#include "libtavrec/gc/Root.h"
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
using tavrec::vm::Ref;

constexpr int kWidgets = 300;
constexpr float kFrameSeconds = 1.0f / 30.0f;
int32_t s_PrefabID = 0;

void BenchPrefabsInPath(const std::string& path, std::vector<int32_t>& instanceIDs)
{
    if (path == "uiprefabs/hero")
        instanceIDs.push_back(s_PrefabID);
}

template <class T>
Ref<T> AddTo(Ref<engine::GameObject> go)
{
    return engine::ComponentAs<T>(go->AddComponent(engine::TypeObjectOf<T>()).Get());
}

Ref<engine::GameObject> MakeObject(const char* name, Ref<engine::GameObject> parent = nullptr)
{
    auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New(name));
    if (parent.Get() != nullptr)
        go->get_transform()->set_parent(parent->get_transform());
    return go;
}

// The hero screen: a panel, the screen's root and kWidgets sprites in rows of 20; made before any
// registry is there, so that only its copies register.
Ref<engine::GameObject> MakeScreenPrefab()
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
    tavrec::gc::Root<engine::GameObject> prefab;
    tavrec::gc::Root<engine::GameObject> root;
    tavrec::gc::Root<engine::GameObject> scene;
};

NavigationScene& SceneOnce()
{
    static NavigationScene s_Scene = [] {
        StartGameEngineForBench(kFrameSeconds, {"NavigationBench.dll"});
        // No keys go down (the registry's developer key is read every frame).
        if (tavrec::vm::InternalCalls::FindByName("OvrinEngine.Input::GetKeyDownInt(System.Int32)") == nullptr)
            tavrec::vm::InternalCalls::Add("OvrinEngine.Input::GetKeyDownInt(System.Int32)",
                                           reinterpret_cast<const void*>(+[](int32_t) { return false; }));
        gamelogin::Debuger::EnableLog = std::getenv("NAVBENCH_LOG") != nullptr;
        gameui::UIGlobal::Reset();
        NavigationScene made;
        made.prefab = MakeScreenPrefab().Get();
        s_PrefabID = static_cast<::Object*>(made.prefab->m_OvrinRuntimeReferenceData.cachedPtr.Get())->GetInstanceID();
        GetResourceTableHooks().resourcesInPath = &BenchPrefabsInPath;
        GetResourceTableHooks().preloadDependencies = [](int32_t) {};
        made.root = MakeObject("UI Root").Get();
        made.scene = MakeObject("Scene").Get();
        AddTo<gameui::UIManager>(made.scene.Get());
        AddTo<gameui::UIQuickEnter>(made.scene.Get());
        return made;
    }();
    return s_Scene;
}

void BM_OpenAScreenThroughTheNavigation_VsInstantiate(benchmark::State& state)
{
    NavigationScene& world = SceneOnce();
    tavrec::gc::Root<engine::GameObject>& root = world.root;
    // Each copy goes outside the timed part: the registry and the stack as they were.
    auto dropCopies = [&] {
        Ref<engine::Transform> under = root->get_transform();
        while (under->get_childCount() > 0)
            engine::Object::DestroyImmediate(under->GetChild(0)->get_gameObject());
        gameui::UIManager::mUIScript->Clear();
        gameui::UIManager::openUIScript->Clear();
        gameui::UIGlobal::openUI->Clear();
        gameui::UIGlobal::curDepth = 10;
    };
    double ours = 0, peer = 0;
    int entered = 0;
    for (auto _ : state)
    {
        ours += SecondsOf([] {
            gameui::UIQuickEnter::EnterHero();
            Frame();
        });
        entered += gameui::UIManager::openUIScript->Count();
        dropCopies();
        peer += SecondsOf([&] {
            Ref<engine::GameObject> loaded =
                tavrec::vm::As<engine::GameObject>(engine::Resources::Load(tavrec::vm::String::New("UIPrefabs/Hero")).Get());
            uikit::NGUITools::AddChild(root.Get(), loaded);
            Frame();
        });
        dropCopies();
    }
    if (entered != int(state.iterations()))
        state.SkipWithError(("the screen entered " + std::to_string(entered) + " times in " +
                             std::to_string(state.iterations()) + " iterations").c_str());
    ReportRatio(state, ours, peer, double(state.iterations()), 1.3);
}
BENCHMARK(BM_OpenAScreenThroughTheNavigation_VsInstantiate)->Unit(benchmark::kMicrosecond);
}
