// The script runtime's part of the benchmarks' census: the managed heap in use after a full
// collection (what is still reachable, such as a class's statics filled by a benchmark), counted
// once the collector is up. The first use of classes (their constructors and metadata) and the
// collector's partly used blocks move it by a megabyte or two: the tolerance passes them.
//
// With OVRIN_BENCH_HEAP_WALK=1 in the environment the census also walks the heap after each
// benchmark (ManagedHeapWalk.h) and, behind a leftover, prints the holders and classes that grew.

#include "bench/Support/BenchCensus.h"
#include "bench/Support/ManagedHeapWalk.h"
#include "libtavrec/gc/GarbageCollector.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr int64_t kToleratedBytes = int64_t{4} << 20;
constexpr const char* kWalkVariable = "OVRIN_BENCH_HEAP_WALK";

bool Walks()
{
    static const bool s_Walks = [] {
        const char* value = std::getenv(kWalkVariable);
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return s_Walks;
}

void ExplainGrowth(const char* leftBy)
{
    static std::vector<ManagedHeapHolding> s_Last;
    if (!Walks())
        return;
    // What the count's collection just marked: another collection could find other holders.
    std::vector<ManagedHeapHolding> now = WalkManagedHeap(false);
    if (leftBy != nullptr)
        PrintManagedHeapGrowth((std::string("what holds the managed heap ") + leftBy + " left").c_str(), s_Last, now);
    s_Last = std::move(now);
}

const bool s_Counted = AddBenchCensus({"bytes of managed heap in use", "left_managed_bytes", [] {
                                           if (!tavrec::gc::IsInitialized())
                                               return int64_t(-1);
                                           // The collection queues the finalizers of what the benchmark
                                           // dropped, which hold it and what it refers to until they ran:
                                           // they run now, not in the next benchmark's runs, and what
                                           // they held is counted as freed.
                                           tavrec::gc::Collect(tavrec::gc::GetMaxGeneration());
                                           tavrec::gc::WaitForPendingFinalizers();
                                           tavrec::gc::Collect(tavrec::gc::GetMaxGeneration());
                                           return tavrec::gc::GetUsedHeapSize();
                                       }, kToleratedBytes, &ExplainGrowth});
}
