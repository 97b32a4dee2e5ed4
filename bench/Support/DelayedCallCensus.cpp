// The delayed calls' part of the benchmarks' census: calls still pending (a script's Destroy, which
// goes at the next pass) run inside the next benchmark's frames, timed with them. A call whose
// object is gone (an invoke repeating on a destroyed screen) runs nothing: it is dropped when due.

#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "bench/Support/BenchCensus.h"

namespace
{
int64_t PendingDelayedCalls()
{
    auto* calls = static_cast<DelayedCallManager*>(PeekGameManagerSlot(kDelayedCallManagerSlot));
    return calls != nullptr ? int64_t(calls->CountCallsOfLiveObjects()) : 0;
}

const bool s_Counted = AddBenchCensus({"pending delayed calls", "left_delayed_calls", &PendingDelayedCalls, 0});
}
