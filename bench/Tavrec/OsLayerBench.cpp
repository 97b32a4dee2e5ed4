// Costs that the runtime pays on every lock, zero-time-out wait, text conversion and internal-call
// resolution: none of them may spin or allocate more than the result needs.

#include "libtavrec/icalls/ClassLibraryCalls.h"
#include "libtavrec/os/Event.h"
#include "libtavrec/os/Mutex.h"
#include "libtavrec/os/Thread.h"
#include "libtavrec/utils/StringUtils.h"
#include "libtavrec/utils/Utf8.h"
#include "libtavrec/vm/InternalCalls.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

using namespace tavrec;

static void UncontendedMutexLockUnlock(benchmark::State& state)
{
    os::Thread::Init();
    os::Mutex mutex = os::Mutex::Create(false);
    for (auto _ : state)
    {
        mutex.Lock(false);
        mutex.Unlock();
    }
    mutex.Destroy();
}
BENCHMARK(UncontendedMutexLockUnlock);

static void ZeroTimeoutWaitOnSignalledEvent(benchmark::State& state)
{
    os::Thread::Init();
    os::Event event = os::Event::Create(true, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(event.Wait(0, true));
    event.Destroy();
}
BENCHMARK(ZeroTimeoutWaitOnSignalledEvent);

static std::string SampleText()
{
    std::string text;
    while (text.size() < 1024)
        text += "Assembly-CSharp caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 ";
    return text;
}

static void Utf8ToUtf16OfOneKilobyte(benchmark::State& state)
{
    const std::string text = SampleText();
    for (auto _ : state)
        benchmark::DoNotOptimize(utils::Utf8::ToUtf16(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Utf8ToUtf16OfOneKilobyte);

static void Utf16ToUtf8OfOneKilobyte(benchmark::State& state)
{
    const std::u16string units = utils::Utf8::ToUtf16(SampleText());
    for (auto _ : state)
        benchmark::DoNotOptimize(utils::Utf8::FromUtf16(units.data(), static_cast<int64_t>(units.size())));
}
BENCHMARK(Utf16ToUtf8OfOneKilobyte);

static void CaseInsensitiveNameComparison(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            utils::StringUtils::CaseInsensitiveEquals("GetComponentInChildren", "getcomponentinchildren"));
}
BENCHMARK(CaseInsensitiveNameComparison);

// A full-signature lookup that finds its short-form entry after a miss, in a table of the size the
// runtime has at start-up.
static void FindShortFormEntryByFullSignature(benchmark::State& state)
{
    static int anchor;
    // The class library's own calls are put back after: bound to the anchor, a later benchmark's
    // first call of one would jump into data.
    std::vector<std::pair<const char*, const void*>> found;
    for (const auto& call : icalls::ClassLibraryCalls())
    {
        found.emplace_back(call.name, vm::InternalCalls::FindByName(call.name));
        vm::InternalCalls::Add(call.name, &anchor);
    }
    for (int i = 0; i < 689; ++i)
        vm::InternalCalls::Add(("OvrinEngine.Binding" + std::to_string(i) + "::Call").c_str(), &anchor);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            vm::InternalCalls::FindByName("OvrinEngine.Binding344::Call(System.Int32,System.String)"));
    for (const auto& [name, function] : found)
        if (function != nullptr)
            vm::InternalCalls::Add(name, function);
}
BENCHMARK(FindShortFormEntryByFullSignature);
