// Managed references held outside the managed heap: a root's read against a raw pointer's (goal
// at most 1.2x), and what making a root or reading a collector handle costs beside it.

#include "libtavrec/gc/GCHandle.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace tavrec;
using namespace tavrec::vm;

namespace
{
struct RawHolder
{
    TavrecString* name; // managed-pointer-lint: allowed (the peer; the benchmark roots its target)
};
struct RootHolder
{
    gc::Root<TavrecString> name;
};

// The reference is loaded again every iteration (ClobberMemory) and kept (DoNotOptimize), so
// neither side can hold it in a register or drop the read: one load against one load.
template <class Holder>
void ReadThroughNativeStruct(benchmark::State& state)
{
    Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
    gc::Root<TavrecString> kept = String::New("read"); // keeps the raw peer's target too
    auto holder = std::make_unique<Holder>(Holder{kept});
    Holder* reached = holder.get();
    benchmark::DoNotOptimize(reached);
    for (auto _ : state)
    {
        benchmark::ClobberMemory();
        TavrecString* name = reached->name;
        benchmark::DoNotOptimize(name);
    }
}
BENCHMARK_TEMPLATE(ReadThroughNativeStruct, RawHolder);
BENCHMARK_TEMPLATE(ReadThroughNativeStruct, RootHolder);

void ReadThroughHandle(benchmark::State& state)
{
    Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
    uint32_t handle = gc::GCHandle::New(String::New("read"), false);
    for (auto _ : state)
    {
        auto* name = static_cast<TavrecString*>(gc::GCHandle::GetTarget(handle));
        int32_t length = name->length;
        benchmark::DoNotOptimize(length);
    }
    gc::GCHandle::Free(handle);
}
BENCHMARK(ReadThroughHandle);

void MakeAndDropRoot(benchmark::State& state)
{
    Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
    TavrecString* name = String::New("rooted");
    for (auto _ : state)
    {
        gc::Root<TavrecString> root = name;
        benchmark::DoNotOptimize(root.Get());
    }
}
BENCHMARK(MakeAndDropRoot);

void MakeAndFreeHandle(benchmark::State& state)
{
    Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
    TavrecString* name = String::New("handled");
    for (auto _ : state)
    {
        uint32_t handle = gc::GCHandle::New(name, false);
        benchmark::DoNotOptimize(handle);
        gc::GCHandle::Free(handle);
    }
}
BENCHMARK(MakeAndFreeHandle);
}
