// Object locks and asynchronous delegate calls against the platform's mutex and std::async.

#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Monitor.h"

#include "bench/Support/BenchRatio.h"
#include "bench/Tavrec/ThreadingBench.tav.h"

#include <pthread.h>

#include <future>

using namespace tavrec::vm;

__attribute__((noinline)) int32_t bench::Work::TwiceBody(int32_t value)
{
    return value * 2;
}

namespace
{
using bench::TwiceCall;
using bench::Work;

__attribute__((noinline)) int32_t NativeTwice(int32_t value)
{
    return value * 2;
}

void StartRuntime()
{
    Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
    Runtime::ExpectAssemblies({"Bench"});
}

// The uncontended lock: one record from the free list and one compare-and-swap to enter, one swap
// and one push to leave.
void BM_UncontendedMonitorEnterExit_VsPthreadMutex(benchmark::State& state)
{
    StartRuntime();
    TavrecObjectHeader* object = New<Work>();
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    SideBySide(
        state, 1000, 1.5,
        [&] {
            Monitor::EnterInfinite(object);
            Monitor::Exit(object);
        },
        [&] {
            pthread_mutex_lock(&mutex);
            pthread_mutex_unlock(&mutex);
        });
    pthread_mutex_destroy(&mutex);
}
BENCHMARK(BM_UncontendedMonitorEnterExit_VsPthreadMutex);

// A round trip through the worker pool against a thread of its own per call.
void BM_BeginInvokeEndInvoke_VsStdAsync(benchmark::State& state)
{
    StartRuntime();
    TwiceCall* call = TwiceCall::New<&Work::Twice>();
    int32_t sum = 0;
    SideBySide(
        state, 20, 1.5,
        [&] { sum += call->EndInvoke(call->BeginInvoke(21, nullptr, nullptr)); },
        [&] { sum += std::async(std::launch::async, &NativeTwice, 21).get(); });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_BeginInvokeEndInvoke_VsStdAsync);
}
