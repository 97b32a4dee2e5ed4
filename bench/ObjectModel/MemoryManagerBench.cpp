// Allocation paths of the memory manager: temporary memory should be a bump on the calling
// thread's block, labelled heaps one table step plus the heap.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

#include <benchmark/benchmark.h>

namespace
{
void EnsureStarted()
{
    if (!EngineMemoryManager::Instance().IsActive())
        InitMainThreadAllocators();
}

void LabelledAllocateAndFree(benchmark::State& state, int32_t label)
{
    EnsureStarted();
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state)
    {
        void* pointer = AllocLabelled(size, label, 16, "", 0);
        benchmark::DoNotOptimize(pointer);
        FreeLabelled(pointer, label);
    }
}

void BM_TemporaryMemory(benchmark::State& state)
{
    LabelledAllocateAndFree(state, kMemTempAlloc);
}
void BM_DefaultLabel(benchmark::State& state)
{
    LabelledAllocateAndFree(state, kMemDefault);
}
void BM_NewDeleteLabel(benchmark::State& state)
{
    LabelledAllocateAndFree(state, kMemNewDelete);
}
void BM_GlobalNew(benchmark::State& state)
{
    EnsureStarted();
    for (auto _ : state)
    {
        int* value = new int(3);
        benchmark::DoNotOptimize(value);
        delete value;
    }
}
}

BENCHMARK(BM_TemporaryMemory)->Arg(32)->Arg(4096);
BENCHMARK(BM_DefaultLabel)->Arg(32)->Arg(4096);
BENCHMARK(BM_NewDeleteLabel)->Arg(32)->Arg(4096);
BENCHMARK(BM_GlobalNew);
