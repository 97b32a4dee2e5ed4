// The object-lock protocol under ThreadSanitizer: plain object headers (no collector here), on
// threads that are not attached, so the paths without managed exceptions are what runs.

#include "libtavrec/os/Time.h"
#include "libtavrec/vm/Monitor.h"
#include "tests/TavrecOS/OsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <vector>

using namespace tavrec::vm;
using tavrectest::RuntimeThread;
using tavrectest::WaitFor;

namespace
{
class Counter
{
public:
    void Add()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Count;
        m_Changed.notify_all();
    }
    void WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Count >= count; });
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Count = 0;
};

// What a queued callback raises, as an interruption or an abort of a managed thread does.
struct FirstInterruption
{
};
struct SecondInterruption
{
};
void RaiseFirstInterruption()
{
    throw FirstInterruption{};
}
void RaiseSecondInterruption()
{
    throw SecondInterruption{};
}
}

TEST(MonitorProtocolConcurrency, ContendedLocksHandOverAndDetach)
{
    TavrecObjectHeader objects[2] = {};
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    int64_t counters[2] = {0, 0}; // plain: only the lock orders the writes
    std::vector<std::unique_ptr<RuntimeThread>> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.push_back(std::make_unique<RuntimeThread>([&, t] {
            for (int i = 0; i < kRounds; ++i)
            {
                TavrecObjectHeader* object = &objects[(i + t) % 2];
                Monitor::EnterInfinite(object);
                if (i % 7 == 0)
                    Monitor::EnterInfinite(object); // recursion on the contended path
                counters[(i + t) % 2] += 1;
                if (i % 7 == 0)
                    Monitor::Exit(object);
                Monitor::Exit(object);
            }
        }));
    threads.clear();
    EXPECT_EQ(counters[0] + counters[1], int64_t{kThreads} * kRounds);
    EXPECT_EQ(objects[0].monitor, nullptr);
    EXPECT_EQ(objects[1].monitor, nullptr);
}

TEST(MonitorProtocolConcurrency, WaitPulseAndTimedEnter)
{
    TavrecObjectHeader object{};
    constexpr int kWaiters = 3;
    Counter queued;
    Counter woken;
    std::atomic<int> firstWoken{-1};
    std::vector<std::unique_ptr<RuntimeThread>> threads;
    for (int i = 0; i < kWaiters; ++i)
    {
        threads.push_back(std::make_unique<RuntimeThread>([&, i] {
            Monitor::EnterInfinite(&object);
            queued.Add();
            Monitor::Wait(&object, Monitor::kInfinite);
            int expected = -1;
            firstWoken.compare_exchange_strong(expected, i);
            Monitor::Exit(&object);
            woken.Add();
        }));
        queued.WaitFor(i + 1);
        Monitor::EnterInfinite(&object);
        Monitor::Exit(&object);
    }
    Monitor::EnterInfinite(&object);
    EXPECT_FALSE(Monitor::Wait(&object, 1)); // nobody pulses this thread
    Monitor::Pulse(&object);
    Monitor::Exit(&object);
    woken.WaitFor(1);
    EXPECT_EQ(firstWoken.load(), kWaiters - 1);
    Monitor::EnterInfinite(&object);
    Monitor::PulseAll(&object);
    Monitor::Exit(&object);
    threads.clear();
    // A held lock: a timed Enter from another thread gives up, an untimed one waits for the release.
    Monitor::EnterInfinite(&object);
    bool timedOut = false;
    {
        RuntimeThread other([&] { timedOut = !Monitor::Enter(&object, 5); });
    }
    EXPECT_TRUE(timedOut);
    Monitor::Exit(&object);
    EXPECT_EQ(object.monitor, nullptr);
}

// A waiter woken by a raising callback that gets a second one while it takes the lock back leaves
// Wait with the lock and its node off the waiter list (the second is delivered once the lock is
// held), so the next pulse reaches the thread that really waits.
TEST(MonitorProtocolConcurrency, RaiseWhileTakingTheLockBackLeavesItHeldAndTheNextPulseReachesAWaiter)
{
    TavrecObjectHeader object{};
    Counter waiting;
    std::atomic<bool> pulsed{false};
    RuntimeThread other([&] {
        Monitor::EnterInfinite(&object);
        waiting.Add();
        pulsed = Monitor::Wait(&object, 10000); // bounds the failure only
        Monitor::Exit(&object);
    });
    waiting.WaitFor(1);
    Monitor::EnterInfinite(&object); // the other thread is in its wait once it has let go
    Monitor::Exit(&object);
    const char* raised = "nothing";
    int32_t recursionAfter = -1;
    {
        RuntimeThread interrupted([&] {
            Monitor::EnterInfinite(&object);
            Monitor::EnterInfinite(&object);
            waiting.Add();
            try
            {
                Monitor::Wait(&object, Monitor::kInfinite);
            }
            catch (const FirstInterruption&)
            {
                raised = "first";
            }
            catch (const SecondInterruption&)
            {
                raised = "second";
            }
            recursionAfter = Monitor::GetRecursion(&object);
            for (int32_t i = 0; i < recursionAfter; ++i)
                Monitor::Exit(&object);
        });
        waiting.WaitFor(2);
        Monitor::EnterInfinite(&object);
        interrupted.Get()->QueueCallback(&RaiseFirstInterruption);
        // Woken, it now blocks taking the lock back, which this thread holds.
        EXPECT_TRUE(WaitFor([&] { return Monitor::GetEnteringCount(&object) == 1; }));
        interrupted.Get()->QueueCallback(&RaiseSecondInterruption);
        Monitor::Exit(&object);
    }
    EXPECT_STREQ(raised, "second");
    EXPECT_EQ(recursionAfter, 2);
    Monitor::EnterInfinite(&object);
    Monitor::Pulse(&object);
    Monitor::Exit(&object);
    EXPECT_TRUE(WaitFor([&] { return pulsed.load(); }));
}
