/*
 * Exercises the threading layer with gtest: starting, joining, naming and destroying threads,
 * their hooks, the values kept per thread, and callbacks queued to a sleeping or polling thread.
 * Tests that need a second thread give a RuntimeThread a body that writes into captured locals,
 * and read plain locals once the thread's scope has closed or an event or join has ordered the two
 * sides. Hooks and callbacks take no arguments, so they report through global counters that a test
 * has to reset before using them.
 */
#include "tests/TavrecOS/OsTestSupport.h"

#include "libtavrec/os/ErrorCodes.h"
#include "libtavrec/os/Poll.h"
#include "libtavrec/os/ThreadLocalSlot.h"
#include "libtavrec/os/Time.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

using namespace tavrec::os;
using tavrectest::RuntimeThread;
using tavrectest::WaitFor;

namespace
{
std::atomic<int> g_Starts{0};
std::atomic<int> g_Exits{0};
std::atomic<int> g_CallbackRuns{0};
// Borrowed from the test's Pipe, which closes it, so it must be set before CountAndWakePoll is
// queued.
int g_WakePipe = -1;

void CountStart()
{
    g_Starts += 1;
}

void CountExit()
{
    g_Exits += 1;
}

void CountCallback()
{
    g_CallbackRuns += 1;
}

// Makes the read end readable from inside the callback, so an unlimited poll on it has an event to
// return with.
void CountAndWakePoll()
{
    g_CallbackRuns += 1;
    const char byte = 1;
    EXPECT_EQ(1, write(g_WakePipe, &byte, 1));
}

std::string PlatformName(pthread_t handle)
{
    // Linux thread names take at most 16 bytes with the terminator, so this buffer never shortens
    // the name under test.
    char name[64] = {};
    EXPECT_EQ(0, pthread_getname_np(handle, name, sizeof(name)));
    return name;
}

// Owns both descriptors, so it is declared outside the block of any thread that polls it. A copy
// would close the same two numbers again.
class Pipe
{
public:
    Pipe() { EXPECT_EQ(0, pipe(m_Ends)); }
    ~Pipe()
    {
        close(m_Ends[0]);
        close(m_Ends[1]);
    }
    int ReadEnd() const { return m_Ends[0]; }
    int WriteEnd() const { return m_Ends[1]; }

private:
    int m_Ends[2] = {-1, -1};
};
}

TEST(Thread, CurrentThreadIsAdoptedOnce)
{
    Thread* current = Thread::GetCurrent();
    ASSERT_NE(nullptr, current);
    EXPECT_EQ(current, Thread::GetCurrent());
    EXPECT_EQ(current, Thread::CurrentOrNull());
    EXPECT_EQ(static_cast<uint64_t>(pthread_self()), Thread::CurrentThreadId());
    // Run was never called for this thread, so its state stays at the value a new record has.
    EXPECT_EQ(kThreadCreated, current->Native()->state.load());
    // An adopted thread's join event is never set.
    EXPECT_EQ(1, current->Join(0));
}

TEST(Thread, JoinOfAThreadThatNeverRanTimesOut)
{
    Thread* thread = Thread::Create();
    // Join answers 1 when its time-out passes and 0 once the thread's function has returned. The
    // zero keeps a thread that never ran from hanging the test.
    EXPECT_EQ(1, thread->Join(0));
    EXPECT_EQ(kThreadCreated, thread->Native()->state.load());
    Thread::Destroy(thread);
}

TEST(Thread, RunReturns31WhenThePlatformThreadCannotBeCreated)
{
    pthread_attr_t saved;
    ASSERT_EQ(0, pthread_getattr_default_np(&saved));
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    // No mapping of this size can exist, so every thread creation fails.
    ASSERT_EQ(0, pthread_attr_setstacksize(&huge, size_t(1) << 60));
    ASSERT_EQ(0, pthread_setattr_default_np(&huge));
    Thread* thread = Thread::Create();
    const int32_t result = thread->Run([](void*) {}, nullptr);
    // The default attributes belong to the whole process. They are restored straight after Run,
    // before any check, because later thread creations would fail under them too.
    EXPECT_EQ(0, pthread_setattr_default_np(&saved));
    pthread_attr_destroy(&huge);
    pthread_attr_destroy(&saved);
    EXPECT_EQ(kErrorGenFailure, result);
    EXPECT_FALSE(thread->Native()->startedHere);
    EXPECT_EQ(pthread_t{}, thread->Native()->handle.load());
    Thread::Destroy(thread);
}

TEST(Thread, NamesAreCutToFifteenBytesOutsideUtf8Sequences)
{
    struct NameCase
    {
        const char* name;
        const char* expected;
    };
    // The limit is 15 bytes, and a letter that would be split is dropped whole. "fourteen bytes"
    // plus a 2-byte letter makes 16, so the cut falls back to 14; "twelve bytes" plus the same
    // letter makes 14, which leaves room for one z.
    const NameCase cases[] = {
        {"", ""},
        {"Worker Pool", "Worker Pool"},
        {"exactly15bytes!", "exactly15bytes!"},
        {"sixteen bytes!!!", "sixteen bytes!!"},
        {"Socket I/O Polling Thread", "Socket I/O Poll"},
        {"fourteen bytes\xC3\xA9", "fourteen bytes"},        // a 2-byte letter across the limit
        {"thirteen byte\xE6\x97\xA5x", "thirteen byte"},     // a 3-byte letter across the limit
        {"twelve bytes\xC3\xA9zz", "twelve bytes\xC3\xA9z"}, // a letter that fits
    };
    for (const NameCase& test : cases)
        EXPECT_EQ(test.expected, ShortenThreadName(test.name)) << test.name;
}

TEST(Thread, SlotsAndLastErrorHoldPerThreadValues)
{
    ThreadLocalSlot slot;
    EXPECT_EQ(nullptr, slot.GetValue());
    int value = 0;
    EXPECT_EQ(kErrorSuccess, slot.SetValue(&value));
    EXPECT_EQ(&value, slot.GetValue());
    LastError::Set(10054);
    EXPECT_EQ(10054, LastError::Get());
    // The value stays with the test thread, which later tests share, so it is put back to 0.
    LastError::Set(0);
    EXPECT_EQ(0, LastError::Get());
}

TEST(Thread, TickCountReadingsDoNotGoBackwards)
{
    const uint32_t first = Time::TickCountMs();
    Thread::Sleep(2, false);
    // Subtracting as unsigned and then reading the result as signed stays right when the counter
    // wraps: from 0xFFFFFFFF to 1 the difference is 2.
    EXPECT_GE(static_cast<int32_t>(Time::TickCountMs() - first), 0);
    Thread::Sleep(0, true);
}

TEST(ThreadConcurrency, StartedThreadHasItsRecordAndRunsTheHooks)
{
    Thread::SetHooks({CountStart, CountExit});
    g_Starts = 0;
    g_Exits = 0;
    Thread* seen = nullptr;
    int32_t stateInside = -1;
    {
        RuntimeThread thread(
            [&]
            {
                seen = Thread::CurrentOrNull();
                stateInside = seen->Native()->state.load();
                EXPECT_EQ(1, g_Starts.load());
                EXPECT_EQ(0, g_Exits.load());
            });
        EXPECT_TRUE(thread.JoinWithin(10000));
        EXPECT_EQ(thread.Get(), seen);
        // Join can succeed before the record is marked finished, so the state is awaited instead
        // of being read once.
        EXPECT_TRUE(WaitFor([&] { return thread.Get()->Native()->state.load() == kThreadFinished; }));
    }
    // The hooks apply to threads in general, so they are cleared to keep later tests' threads from
    // running them.
    Thread::SetHooks({});
    EXPECT_EQ(kThreadRunning, stateInside);
    EXPECT_EQ(1, g_Starts.load());
    EXPECT_EQ(1, g_Exits.load());
}

TEST(ThreadConcurrency, JoinWithZeroTimeoutReportsWhetherTheFunctionHasReturned)
{
    Event release = Event::Create(true, false);
    {
        RuntimeThread thread([&] { release.Wait(false); });
        // The body cannot return before the event is set, so this answer is certain however far
        // the thread has got.
        EXPECT_EQ(1, thread.Get()->Join(0));
        release.Set();
        EXPECT_EQ(0, thread.Get()->Join());
        EXPECT_EQ(0, thread.Get()->Join(0));
    }
    release.Destroy();
}

TEST(ThreadConcurrency, ThreadsDestroyedRightAfterJoinHaveEnded)
{
    for (int i = 0; i < 20; ++i)
    {
        Thread* thread = Thread::Create();
        ASSERT_EQ(0, thread->Run([](void*) {}, nullptr));
        // Join only says that the function has returned; the platform thread may still be ending
        // when Destroy follows. Repeating the pair gives that gap a chance to show.
        EXPECT_EQ(0, thread->Join());
        Thread::Destroy(thread);
    }
}

TEST(ThreadConcurrency, SetNameNamesTheRecordsPlatformThread)
{
    Event named = Event::Create(true, false);
    Event release = Event::Create(true, false);
    std::string ownName;
    {
        RuntimeThread thread(
            [&]
            {
                Thread::GetCurrent()->SetName("Async I/O Pool Thread #0");
                ownName = PlatformName(pthread_self());
                named.Set();
                // Keeps the thread alive while the test thread renames it and reads the name back
                // through its handle.
                release.Wait(false);
            });
        ASSERT_EQ(kWaitSignalled, named.Wait(false));
        EXPECT_EQ("Async I/O Pool ", ownName);
        thread.Get()->SetName("renamed");
        EXPECT_EQ("renamed", PlatformName(thread.Get()->Native()->handle.load()));
        release.Set();
    }
    named.Destroy();
    release.Destroy();
}

TEST(ThreadConcurrency, LastErrorIsKeptPerThread)
{
    LastError::Set(5);
    int32_t seenThere = -1;
    {
        RuntimeThread thread(
            [&]
            {
                seenThere = LastError::Get();
                LastError::Set(7);
            });
    }
    EXPECT_EQ(0, seenThere);
    EXPECT_EQ(5, LastError::Get());
    LastError::Set(0);
}

TEST(ThreadConcurrency, AlertableSleepRunsCallbacksQueuedDuringIt)
{
    g_CallbackRuns = 0;
    Event release = Event::Create(true, false);
    {
        RuntimeThread sleeper(
            [&]
            {
                // This wait is not alertable, which leaves queued callbacks to the sleep.
                while (release.Wait(0, false) != kWaitSignalled)
                    Thread::Sleep(50, true);
            });
        ASSERT_TRUE(WaitFor([&] { return sleeper.Get()->Native()->waitingOn.load() != nullptr; }));
        sleeper.Get()->QueueCallback(CountCallback);
        EXPECT_TRUE(WaitFor([&] { return g_CallbackRuns == 1; }));
        release.Set();
    }
    release.Destroy();
}

TEST(ThreadConcurrency, PollRunsCallbacksQueuedWhileItBlocks)
{
    Pipe pipe;
    g_WakePipe = pipe.WriteEnd();
    g_CallbackRuns = 0;
    // Poll returns -1 or a count, so -2 would show that the body never got a result.
    int result = -2;
    {
        RuntimeThread poller(
            [&]
            {
                pollfd entry{pipe.ReadEnd(), POLLIN, 0};
                result = Poll(&entry, 1, -1);
            });
        // Whether the callback arrives before the call or interrupts it, it runs on the poller and
        // its byte ends the poll.
        poller.Get()->QueueCallback(CountAndWakePoll);
        EXPECT_TRUE(poller.JoinWithin(10000));
    }
    EXPECT_EQ(1, result);
    EXPECT_GE(g_CallbackRuns.load(), 1);
}

TEST(ThreadConcurrency, PollRunsCallbacksQueuedJustBeforeItBlocks)
{
    Pipe pipe;
    g_CallbackRuns = 0;
    Event go = Event::Create(true, false);
    int result = -2;
    {
        RuntimeThread poller(
            [&]
            {
                // Not alertable: the queued callback and its signal arrive while this thread is here.
                go.Wait(false);
                pollfd entry{pipe.ReadEnd(), POLLIN, 0};
                result = Poll(&entry, 1, -1);
            });
        // Only when the thread is inside the event's wait is the callback sure to be queued before
        // Poll is entered. The pipe is still empty then, so a Poll that did not look at the queue
        // first would block without limit.
        ASSERT_TRUE(WaitFor([&] { return tavrectest::Waiters(go.Object()) == 1; }));
        poller.Get()->QueueCallback(CountCallback);
        go.Set();
        // The poll must run the callback before blocking; only then is the byte written.
        ASSERT_TRUE(WaitFor([&] { return g_CallbackRuns == 1; }));
        const char byte = 1;
        EXPECT_EQ(1, write(pipe.WriteEnd(), &byte, 1));
        EXPECT_TRUE(poller.JoinWithin(10000));
    }
    EXPECT_EQ(1, result);
    go.Destroy();
}

TEST(ThreadConcurrency, PollTimesOutWithoutEvents)
{
    Pipe pipe;
    pollfd entry{pipe.ReadEnd(), POLLIN, 0};
    // The pipe object keeps the write end open; a closed one would make poll report a hang-up
    // instead of timing out.
    EXPECT_EQ(0, Poll(&entry, 1, 0));
    EXPECT_EQ(0, Poll(&entry, 1, 20));
}
