// The stand-ins' part of the benchmarks' census: a fake still bound over a call (a resource load
// that finds nothing, a log that discards, a class-library call) changes what every later benchmark
// of the program runs, without a count of its own growing. Counted are the stand-in scopes alive
// and the class library's calls bound elsewhere than at the first count (the runtime registers
// them at its start-up, so their count is negative until then).

#include "bench/Support/BenchCensus.h"
#include "bench/Support/ReboundCalls.h"
#include "libtavrec/icalls/ClassLibraryCalls.h"
#include "libtavrec/vm/Runtime.h"
#include "tests/Support/StandInCall.h"

namespace
{
int64_t ReboundClassLibraryCalls()
{
    if (!tavrec::vm::Runtime::IsInitialized())
        return -1;
    static ReboundCalls rebound;
    return rebound.Count(tavrec::icalls::ClassLibraryCalls(),
                         [](const tavrec::icalls::ClassLibraryCall& call) { return call.name; });
}

const bool s_CountedScopes = AddBenchCensus({"installed stand-ins", "left_stand_ins", &standin::InstalledStandIns, 0});
const bool s_CountedCalls =
    AddBenchCensus({"rebound class-library calls", "left_rebound_library_calls", &ReboundClassLibraryCalls, 0});
}
