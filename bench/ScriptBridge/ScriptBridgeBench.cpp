// The scripting bridge against plain C++: empty script Updates through the behaviour manager
// against a virtual-call loop, SendMessage against a direct call, a coroutine step against a
// function call, one input event through the GUI dispatch against direct OnGUI calls. The scripts are the benchmark's own assembly "BridgeBench".

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/IMGUI/GUIManager.h"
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
#include "bench/ScriptBridge/ScriptBridgeBench.tav.h"

#include "bench/ScriptBridge/PeerBehaviours.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/ScriptingStart.h"

#include <vector>

namespace benchscripts
{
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
