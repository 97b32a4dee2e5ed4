// Frames of the engine while the broadcast line's chain runs (a queue of texts, one shown every
// 10 s of game time, the chain waiting in between) against the same frames with no chain: the
// chain must cost at most 5% of an idle frame (its first step runs where it is started, in the
// answer, and is not timed). Both frames hold the same behaviour, one that does nothing each frame
// (the network manager, the chain's usual host, would try to connect); the log switch is off, as
// in the player outside the editor.

#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIResetTransform.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "bench/Game/GameEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "libtavrec/gc/Root.h"

#include <string>

namespace
{
namespace engine = ovrinengine;
using tavrec::vm::Ref;

constexpr float kFrameSeconds = 1.0f / 30.0f;
// Frames in one timed stretch: 19.5 s of game time, two texts shown (at its start and 10 s in).
constexpr int kFrames = 585;

void StartGame()
{
    StartGameEngineForBench(kFrameSeconds);
    gamelogin::Debuger::EnableLog = false;
}

// One frame: the clock, the behaviours' updates, then the coroutines and delayed calls due.
void Frame()
{
    GetTimeManager().Update();
    GetBehaviourManager()->Update();
    GetDelayedCallManager().Update(kRunDynamicFrameRate);
}

// Texts enough for the chain never to run dry while timed.
void Queue(int texts)
{
    Ref<tavrec::vm::corlib::List<tavrec::vm::StringRef>> waiting = gameui::UIGlobal::broadcastList;
    for (int i = 0; i < texts; ++i)
        waiting->Add(tavrec::vm::String::New(("broadcast " + std::to_string(i)).c_str()));
}

// A game object holding the behaviour; inactive until its stretch.
Ref<gameui::UIResetTransform> Host(const char* name)
{
    auto host = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New(name));
    auto behaviour = engine::ComponentAs<gameui::UIResetTransform>(host->AddComponent(engine::TypeObjectOf<gameui::UIResetTransform>()).Get());
    host->SetActive(false);
    return behaviour;
}

void BM_BroadcastChainFrames_VsIdleFrames(benchmark::State& state)
{
    StartGame();
    gameui::UIGlobal::Reset();
    // Twins: the chain runs on one while it alone is active; the other stands idle in its place.
    tavrec::gc::Root<gameui::UIResetTransform> withChain;
    withChain = Host("with the chain").Get();
    tavrec::gc::Root<gameui::UIResetTransform> idle;
    idle = Host("idle").Get();
    // The chain starts each next link on the box service itself: it lives on the chain's object,
    // whose deactivation ends the stretch's chain.
    tavrec::gc::Root<gameui::UIBoxManager> box;
    box = engine::ComponentAs<gameui::UIBoxManager>(
              withChain->get_gameObject()->AddComponent(engine::TypeObjectOf<gameui::UIBoxManager>()).Get())
              .Get();
    // The idle twin carries the same components, so only the chain differs.
    idle->get_gameObject()->AddComponent(engine::TypeObjectOf<gameui::UIBoxManager>());
    auto frames = [] {
        for (int i = 0; i < kFrames; ++i)
            Frame();
    };
    double ours = 0;
    double peer = 0;
    size_t shown = 0;
    for (auto _ : state)
    {
        // Deactivating a behaviour's object stops its coroutines: each stretch starts its chain.
        if (Ref<tavrec::vm::corlib::List<tavrec::vm::StringRef>>(gameui::UIGlobal::broadcastList.Get())->Count() < 100)
            Queue(1000);
        gameui::ClearRecordedCalls();
        withChain->get_gameObject()->SetActive(true);
        withChain->StartCoroutine(box->Broadcast());
        ours += SecondsOf(frames);
        shown += gameui::RecordedCalls().size();
        withChain->get_gameObject()->SetActive(false);
        idle->get_gameObject()->SetActive(true);
        peer += SecondsOf(frames);
        idle->get_gameObject()->SetActive(false);
    }
    // Each stretch shows its first text at once and the next after 10 s.
    if (shown != 2 * size_t(state.iterations()))
        state.SkipWithError(("the chain showed " + std::to_string(shown) + " texts in " + std::to_string(state.iterations()) +
                             " stretches").c_str());
    ReportRatio(state, ours, peer, double(state.iterations()) * kFrames, 1.05);
    engine::Object::DestroyImmediate(withChain->get_gameObject());
    engine::Object::DestroyImmediate(idle->get_gameObject());
}
BENCHMARK(BM_BroadcastChainFrames_VsIdleFrames)->Unit(benchmark::kMillisecond);
}
