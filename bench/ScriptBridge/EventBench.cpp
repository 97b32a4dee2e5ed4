// An event's Invoke with 1, 10 and 100 runtime listeners against what a user would otherwise write:
// a loop over std::function, each calling an out-of-line counter on glibc's heap.

#include "Managed/Engine/Events/Events.h"
#include "bench/ScriptBridge/PeerBehaviours.h"
#include "bench/ScriptBridge/ScriptBridgeBench.tav.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/ScriptingStart.h"
#include "libtavrec/gc/Root.h"

#include <functional>
#include <vector>

namespace benchscripts
{
// Shared by all runs and never reset, so only its growth means anything.
int32_t g_EventTicks = 0;

void EventCounter::Tick()
{
    ++g_EventTicks;
}
}

namespace
{
namespace events = ovrinengine::events;

void BM_EventInvoke_VsStdFunctionLoop(benchmark::State& state)
{
    StartScriptingForBench({"OvrinEngine.dll", "BridgeBench.dll"});
    const int listeners = int(state.range(0));
    // The roots keep the event and the counter alive if the collector runs during the benchmark.
    tavrec::gc::Root<events::OvrinEvent> event(tavrec::vm::New<events::OvrinEvent>().Get());
    tavrec::gc::Root<benchscripts::EventCounter> counter(tavrec::vm::New<benchscripts::EventCounter>().Get());
    std::vector<std::function<void()>> peer;
    for (int i = 0; i < listeners; ++i)
    {
        // The same counter is added once per listener and the peer gets as many entries, so with
        // 100 listeners each side makes 100 calls per round.
        event->AddListener(events::OvrinAction::New<&benchscripts::EventCounter::Tick>(counter.Get()));
        peer.emplace_back(&PeerListenerTick);
    }
    SideBySide(
        state, 1000, 1.5, [&event] { event->Invoke(); },
        [&peer] {
            for (const std::function<void()>& listener : peer)
                listener();
        });
    // Using both totals keeps the compiler from dropping the increments as dead work.
    KeepValue(benchscripts::g_EventTicks);
    KeepValue(PeerListenerTicks());
}
// Each Arg is one run, read back through state.range(0).
BENCHMARK(BM_EventInvoke_VsStdFunctionLoop)->Arg(1)->Arg(10)->Arg(100);
}
