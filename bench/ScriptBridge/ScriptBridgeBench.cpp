// The scripting bridge against plain C++: empty script Updates through the behaviour manager
// against a virtual-call loop, SendMessage against a direct call, a coroutine step against a
// function call, one input event through the GUI dispatch against direct OnGUI calls, a frame of
// 100 script buttons against native ones and laid out against fixed. The scripts are the
// benchmark's own assembly "BridgeBench".

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Managed/Engine/GUI/GUI.h"
#include "Managed/Engine/GUI/GUILayout.h"
#include "Managed/Engine/GUI/GUIStyle.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/PlayerLoop/Settings/BuiltinResourceManager.h"
#include "libtavrec/api/RuntimeApi.h"
#include "bench/ScriptBridge/ScriptBridgeBench.tav.h"

#include "bench/ScriptBridge/PeerBehaviours.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/RemovedAtExit.h"
#include "bench/Support/ScriptingStart.h"
#include "tools/SampleContent/SampleDataFolder.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace benchscripts
{
using tavrec::vm::operator""_managed;
int32_t g_Pings = 0;

void EmptyUpdate::Update() {}
void EmptyUpdate::Ping()
{
    ++g_Pings;
}

void OneControlGUI::OnGUI()
{
    KeepValue(GetGUIState().GetControlID(1, 2));
}

void FixedButtonsGUI::OnGUI()
{
    ovrinengine::GUI::set_skin(skin);
    for (int i = 0; i < 100; ++i)
    {
        ovrinengine::Rect rect;
        rect.Set(float(10 + (i % 4) * 150), float(10 + (i / 4) * 24), 140, 22);
        KeepValue(ovrinengine::GUI::Button(rect, u"OK"_managed));
    }
}

void LayoutButtonsGUI::OnGUI()
{
    ovrinengine::GUI::set_skin(skin);
    for (int i = 0; i < 100; ++i)
        KeepValue(ovrinengine::GUILayout::Button(u"OK"_managed, nullptr));
}

bool Forever::MoveNextBody()
{
    if (wait.Get() == nullptr)
        wait = New<ovrinengine::WaitForEndOfFrame>();
    return true;
}
ObjectRef Forever::get_CurrentBody()
{
    return wait;
}
void Forever::ResetBody() {}

bool OneStep::MoveNextBody()
{
    ++g_Pings;
    return false;
}
ObjectRef OneStep::get_CurrentBody()
{
    return nullptr;
}
void OneStep::ResetBody() {}
}

namespace
{
// Another benchmark of the process may have started the runtime already, without these managers.
void StartBridge()
{
    StartScriptingForBench({"OvrinEngine.dll", "BridgeBench.dll"});
    if (!HasGameManagerInSlot(kTimeManagerSlot))
        SetGameManagerSlot(kTimeManagerSlot, CreateObjectFromCode<TimeManager>());
    if (!HasGameManagerInSlot(kDelayedCallManagerSlot))
        SetGameManagerSlot(kDelayedCallManagerSlot, CreateObjectFromCode<DelayedCallManager>());
}

MonoScript* MakeBenchScript(const char* className)
{
    auto* made = CreateObjectFromCode<MonoScript>();
    made->SetScriptClassName(className);
    made->SetAssemblyName("BridgeBench.dll");
    made->AfterLoad(0);
    return made;
}

MonoScript* EmptyUpdateScript()
{
    static MonoScript* script = MakeBenchScript("EmptyUpdate");
    return script;
}

// An active game object with a behaviour running the script (EmptyUpdate by default).
MonoBehaviour* MakeScripted(MonoScript* script = EmptyUpdateScript())
{
    GameObject* gameObject = CreateGameObjectWithComponentList("bench", 0, 0, "Transform", nullptr);
    auto* behaviour = CreateObjectFromCode<MonoBehaviour>();
    behaviour->SetScript(script);
    gameObject->AddComponentInternal(*behaviour);
    gameObject->Activate();
    return behaviour;
}

void BM_EmptyUpdates_VsVirtualCalls(benchmark::State& state)
{
    StartBridge();
    constexpr int kCount = 10000;
    std::vector<GameObject*> objects;
    std::vector<PeerBehaviour*> peers;
    for (int i = 0; i < kCount; ++i)
    {
        objects.push_back(MakeScripted()->GetGameObjectPtr());
        peers.push_back(NewEmptyPeerBehaviour());
    }
    // The peer: what a C++ engine without scripts would run, one virtual call per object, to an
    // overrider the call site cannot see (PeerBehaviours.h).
    SideBySide(
        state, 1, 1.3, [] { GetBehaviourManager()->Update(); },
        [&peers] {
            for (PeerBehaviour* peer : peers)
                peer->Update();
        });
    state.counters["ours_ns"] = state.counters["ours_ns"] / kCount;
    state.counters["peer_ns"] = state.counters["peer_ns"] / kCount;
    for (GameObject* gameObject : objects)
        DestroyObjectImmediate(gameObject);
    for (PeerBehaviour* peer : peers)
        delete peer;
}
BENCHMARK(BM_EmptyUpdates_VsVirtualCalls);

__attribute__((noinline)) void DirectPing()
{
    ++benchscripts::g_Pings;
    benchmark::ClobberMemory();
}

void BM_SendMessage_VsDirectCall(benchmark::State& state)
{
    StartBridge();
    GameObject* gameObject = MakeScripted()->GetGameObjectPtr();
    SideBySide(
        state, 1000, 0, [gameObject] { SendMessageToGameObject(*gameObject, "Ping", nullptr); },
        [] { DirectPing(); });
    DestroyObjectImmediate(gameObject);
}
BENCHMARK(BM_SendMessage_VsDirectCall);

__attribute__((noinline)) void PlainStep(int& steps)
{
    ++steps;
    benchmark::ClobberMemory();
}

void BM_CoroutineStep_VsFunctionCall(benchmark::State& state)
{
    StartBridge();
    MonoBehaviour* behaviour = MakeScripted();
    behaviour->StartCoroutineFromEnumerator(tavrec::vm::New<benchscripts::Forever>());
    int steps = 0;
    SideBySide(
        state, 1000, 0, [] { GetDelayedCallManager().Update(kEndOfFrame); }, [&steps] { PlainStep(steps); });
    behaviour->StopAllCoroutines();
    DestroyObjectImmediate(behaviour->GetGameObjectPtr());
}
BENCHMARK(BM_CoroutineStep_VsFunctionCall);

// The script's StartCoroutine of an enumerator that ends in its first step (record made, step run,
// record freed, no handle), through the managed stub and binding, against a plain call of the step.
void BM_StartCoroutineAndStep_VsPlainCall(benchmark::State& state)
{
    StartBridge();
    MonoBehaviour* behaviour = MakeScripted();
    auto* managed = static_cast<ovrinengine::MonoBehaviour*>(ToManagedObject(behaviour->GetInstance()));
    auto routine = tavrec::vm::New<benchscripts::OneStep>();
    int steps = 0;
    SideBySide(
        state, 1000, 0, [&managed, &routine] { KeepValue(managed->StartCoroutine(routine).Get()); },
        [&steps] { PlainStep(steps); });
    DestroyObjectImmediate(behaviour->GetGameObjectPtr());
}
BENCHMARK(BM_StartCoroutineAndStep_VsPlainCall);
}

namespace
{
// The buttons' frame lays out over a 640 x 480 screen.
void StartGUIFrames()
{
    StartBridge();
    if (GetScreenManager() == nullptr)
    {
        InitScreenManager(std::make_unique<ScreenManager>());
        GetScreenManager()->SetScreenSize(640.0f, 480.0f);
    }
    // The default resources a player has, written by the sample writer: the buttons' text is
    // measured and drawn in the built-in font, as in a player.
    static const std::string s_Bundle = [] {
        const std::string bundle =
            (std::filesystem::temp_directory_path() / ("ovrin-gui-bench-" + std::to_string(getpid()))).string();
        WriteSampleDataFolder(bundle);
        RegisterBuiltinResourcePaths(bundle);
        InitializeBuiltinResources();
        static const RemovedAtExit s_Removal{bundle};
        return bundle;
    }();
}

// A skin made as a script makes one (ScriptableObject.CreateInstance), for the button benchmarks.
ovrinengine::GUISkin* NewBenchSkin()
{
    using namespace tavrec::api;
    return static_cast<ovrinengine::GUISkin*>(
        ovrinengine::ScriptableObject::CreateInstanceFromType(
            TypeGetObject(ClassType(tavrec::vm::ClassOf<ovrinengine::GUISkin>())))
            .Get());
}

// A GUI frame as the GUI manager sends it: a layout pass before the one event (a press away from
// every button) and another before the repaint.
constexpr int kGUIFramePasses = 4;
InputEvent GUIFrameEvent(int pass)
{
    InputEvent event;
    event.type = pass % 2 == 0 ? kGUIEventLayout : pass == 1 ? kGUIEventMouseDown : kGUIEventRepaint;
    event.mousePosition = Vector2f(-50, -50);
    return event;
}

// The native frame a user would write for the same 100 buttons: each pass framed as OnGUI is
// (clip and state begun and ended), the buttons through DoGUIButton with the skin's style.
__attribute__((noinline)) void NativeButtonFrame(GUIObjectState& objectState, const GUIContent& content,
                                                 const GUIStyle& style)
{
    for (int pass = 0; pass < kGUIFramePasses; ++pass)
    {
        InputEvent event = GUIFrameEvent(pass);
        GUIState& state = GetGUIState();
        state.SetMasterEvent(event);
        state.m_Clip.BeginOnGUI(state.GetEvent());
        state.BeginOnGUI(objectState);
        for (int i = 0; i < 100; ++i)
            KeepValue(DoGUIButton(state, Rectf(float(10 + (i % 4) * 150), float(10 + (i / 4) * 24), 140, 22), content,
                                  style));
        state.EndOnGUI();
        state.m_Clip.EndOnGUI(state.GetEvent());
    }
}

// The same frame through a script behaviour's OnGUI, as the GUI manager calls it.
void ScriptButtonFrame(MonoBehaviour& behaviour)
{
    for (int pass = 0; pass < kGUIFramePasses; ++pass)
    {
        InputEvent event = GUIFrameEvent(pass);
        GetGUIState().SetMasterEvent(event);
        KeepValue(behaviour.DoGUI(1, 0));
    }
}

// 100 GUI.Button calls from a script's OnGUI, each pass of the frame, against the same 100 buttons
// through the native DoGUIButton.
void BM_GUIButtonFrame_VsNativeDoGUIButton(benchmark::State& state)
{
    StartGUIFrames();
    static MonoScript* script = MakeBenchScript("FixedButtonsGUI");
    NullGfxDevice device;
    GfxDevice* previousDevice = CurrentGfxDevice();
    SetCurrentGfxDevice(&device);
    benchscripts::FixedButtonsGUI::skin = NewBenchSkin();
    MonoBehaviour* behaviour = MakeScripted(script);
    GUIContent content;
    content.m_Text.FromUTF8("OK");
    const GUIStyle& style = *benchscripts::FixedButtonsGUI::skin->get_button()->m_Ptr;
    GUIObjectState objectState;
    SideBySide(
        state, 100, 1.5, [behaviour] { ScriptButtonFrame(*behaviour); },
        [&] { NativeButtonFrame(objectState, content, style); });
    DestroyObjectImmediate(behaviour->GetGameObjectPtr());
    benchscripts::FixedButtonsGUI::skin = nullptr;
    SetCurrentGfxDevice(previousDevice);
}
BENCHMARK(BM_GUIButtonFrame_VsNativeDoGUIButton);

// The same frame of 100 buttons laid out by GUILayout.Button against GUI.Button at fixed rectangles.
void BM_GUILayoutButtonFrame_VsFixedGUIButton(benchmark::State& state)
{
    StartGUIFrames();
    static MonoScript* layoutScript = MakeBenchScript("LayoutButtonsGUI");
    static MonoScript* fixedScript = MakeBenchScript("FixedButtonsGUI");
    NullGfxDevice device;
    GfxDevice* previousDevice = CurrentGfxDevice();
    SetCurrentGfxDevice(&device);
    benchscripts::FixedButtonsGUI::skin = NewBenchSkin();
    benchscripts::LayoutButtonsGUI::skin = benchscripts::FixedButtonsGUI::skin;
    MonoBehaviour* laidOut = MakeScripted(layoutScript);
    MonoBehaviour* fixed = MakeScripted(fixedScript);
    SideBySide(
        state, 100, 2.0, [laidOut] { ScriptButtonFrame(*laidOut); }, [fixed] { ScriptButtonFrame(*fixed); });
    DestroyObjectImmediate(laidOut->GetGameObjectPtr());
    DestroyObjectImmediate(fixed->GetGameObjectPtr());
    benchscripts::FixedButtonsGUI::skin = nullptr;
    benchscripts::LayoutButtonsGUI::skin = nullptr;
    SetCurrentGfxDevice(previousDevice);
}
BENCHMARK(BM_GUILayoutButtonFrame_VsFixedGUIButton);

// One input event through the dispatch to 10 OnGUI behaviours against direct OnGUI calls on the
// same behaviours, as a loop without the dispatch would make them: behaviours that lay out with
// GUILayout see a layout event before each event, so the loop calls each twice, as the dispatch does.
void BM_GUIInputEvent_VsDirectDoGUI(benchmark::State& state)
{
    StartBridge();
    static MonoScript* script = MakeBenchScript("OneControlGUI");
    constexpr int kCount = 10;
    std::vector<MonoBehaviour*> behaviours;
    for (int i = 0; i < kCount; ++i)
        behaviours.push_back(MakeScripted(script));
    InputEvent press;
    press.type = kGUIEventKeyUp;
    InputEvent layout;
    layout.type = kGUIEventLayout;
    SideBySide(
        state, 100, 1.2,
        [&press] {
            InputEvent event(press);
            GetGUIManager().DispatchEventToBehaviours(event, kGUIDispatchInput);
            KeepValue(event.type);
        },
        [&behaviours, &press, &layout] {
            GetGUIState().SetMasterEvent(layout);
            for (MonoBehaviour* behaviour : behaviours)
                KeepValue(behaviour->DoGUI(1, 0));
            GetGUIState().SetMasterEvent(press);
            for (MonoBehaviour* behaviour : behaviours)
                KeepValue(behaviour->DoGUI(1, 0));
        });
    for (MonoBehaviour* behaviour : behaviours)
        DestroyObjectImmediate(behaviour->GetGameObjectPtr());
}
BENCHMARK(BM_GUIInputEvent_VsDirectDoGUI);
}
