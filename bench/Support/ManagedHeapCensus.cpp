// The script runtime's part of the benchmarks' census: the managed heap in use after a full
// collection (what is still reachable, such as a class's statics filled by a benchmark), counted
// once the collector is up. The first use of classes (their constructors and metadata) and the
// collector's partly used blocks move it by a megabyte or two: the tolerance passes them.

#include "bench/Support/BenchCensus.h"
#include "libtavrec/gc/GarbageCollector.h"

namespace
{
constexpr int64_t kToleratedBytes = int64_t{4} << 20;

const bool s_Counted = AddBenchCensus({"bytes of managed heap in use", "left_managed_bytes", [] {
                                           if (!tavrec::gc::IsInitialized())
                                               return int64_t(-1);
                                           tavrec::gc::Collect(tavrec::gc::GetMaxGeneration());
                                           return tavrec::gc::GetUsedHeapSize();
                                       }, kToleratedBytes});
}
