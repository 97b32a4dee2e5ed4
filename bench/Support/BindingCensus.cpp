// The engine bindings' part of the benchmarks' census: an engine call whose binding a benchmark
// replaced changes what every later benchmark of the program runs. The bindings units register
// before main, so the first count is the program's own.

#include "Managed/Engine/InternalCall.h"
#include "bench/Support/BenchCensus.h"
#include "bench/Support/ReboundCalls.h"

namespace
{
int64_t ReboundEngineCalls()
{
    static ReboundCalls rebound;
    return rebound.Count(ovrinengine::DeclaredInternalCalls(),
                         [](const ovrinengine::DeclaredInternalCall& call) { return call.signature; });
}

const bool s_Counted = AddBenchCensus({"rebound engine calls", "left_rebound_calls", &ReboundEngineCalls, 0});
}
