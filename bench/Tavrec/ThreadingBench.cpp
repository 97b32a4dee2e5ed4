// Object locks and asynchronous delegate calls against the platform's mutex and a thread per call.

#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Monitor.h"

#include "bench/Support/BenchRatio.h"
#include "bench/Tavrec/ThreadingBench.tav.h"

#include <pthread.h>

#include <cstdlib>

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

// The peer of an asynchronous call: a thread of its own, joined for its result. Straight on
// pthreads: std::async and std::thread would allocate their shared state with the engine's
// operator new, which a program of its own would not.
int32_t TwiceOnItsOwnThread(int32_t value)
{
    struct Call
    {
        int32_t value;
        int32_t result;
    } call{value, 0};
    pthread_t thread;
    if (pthread_create(
            &thread, nullptr,
            [](void* data) -> void* {
                Call* running = static_cast<Call*>(data);
                running->result = NativeTwice(running->value);
                return nullptr;
            },
            &call) != 0)
        std::abort(); // no thread: the peer cannot be measured
    pthread_join(thread, nullptr);
    return call.result;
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
void BM_BeginInvokeEndInvoke_VsThreadPerCall(benchmark::State& state)
{
    StartRuntime();
    TwiceCall* call = TwiceCall::New<&Work::Twice>();
    int32_t sum = 0;
    SideBySide(
        state, 20, 1.5,
        [&] { sum += call->EndInvoke(call->BeginInvoke(21, nullptr, nullptr)); },
        [&] { sum += TwiceOnItsOwnThread(21); });
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_BeginInvokeEndInvoke_VsThreadPerCall);
}
