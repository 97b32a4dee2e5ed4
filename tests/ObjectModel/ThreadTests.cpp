/*
 * Checks the thread wrapper from its pure helpers up to live threads: sleep intervals, priority
 * mapping and name shortening as tables, then starting, joining, naming, failing to start, joining
 * oneself and asking a routine to quit. Routines are lambdas without captures that get their data
 * through one pointer or through static variables, and a join comes before the test reads what the
 * routine wrote. Where timing matters, a semaphore taken beforehand holds a thread back until the
 * test signals it. Log captures show which failures are reported and that ordinary use stays
 * quiet.
 */
#include "Runtime/ObjectModel/Threads/LightweightSemaphore.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using ovrintest::LogCapture;

TEST(ThreadTests, SleepInterval)
{
    struct Case
    {
        double seconds;
        long wholeSeconds;
        long nanoseconds;
    };
    // Only whole microseconds survive: 2.0000017 leaves 1.7 of them, cut to 1, which is 1000
    // nanoseconds, and 0.0000004 leaves none.
    const Case cases[] = {
        {1.5, 1, 500000000},  {0.0000004, 0, 0},  {0.0, 0, 0}, {2.0000017, 2, 1000},
        {0.25, 0, 250000000}, {0.99999999, 1, 0}, // rounds to 1.0 in single precision: never a negative
                                                  // fraction
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        const timespec interval = SleepInterval(c.seconds);
        EXPECT_EQ(interval.tv_sec, c.wholeSeconds);
        EXPECT_EQ(interval.tv_nsec, c.nanoseconds);
    }
}

// Normal maps to the policy's default and high and low to its ends; below normal lands midway
// between bottom and default, (15 + 31) / 2 = 23. Values that are none of the named priorities
// fall to the bottom.
TEST(ThreadTests, PriorityMapsOntoSchedulerRange)
{
    struct Case
    {
        int priority;
        int expected;
    };
    // A policy whose range is 15 to 47 and whose default is 31.
    const Case cases[] = {{kBelowNormalPriority, 23},
                          {kHighPriority, 47},
                          {kNormalPriority, 31},
                          {kLowPriority, 15},
                          {3, 15},
                          {-1, 15}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(Thread::SchedulerPriorityFor(c.priority, 15, 47, 31), c.expected) << c.priority;
    }
}

TEST(ThreadTests, ThreadNameIsShortenedToTheSystemLimit)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"OvrinWorker", "OvrinWorker"},
        {"", ""},
        {"exactly15bytes!", "exactly15bytes!"},
        {"a name that is far too long", "a name that is "},
        {"fourteen bytes\xC3\xA9tail", "fourteen bytes"}, // a two-byte character across the limit
    };
    for (const Case& c : cases)
    {
        // One byte beyond the limit for the terminator. The last row keeps 14 bytes and not 15,
        // because the fifteenth would be the first half of a two-byte character.
        char buffer[kThreadNameLimit + 1];
        ShortenThreadName(c.name, buffer);
        EXPECT_STREQ(buffer, c.expected);
    }
}

TEST(ThreadTests, RunJoinAndRunAgain)
{
    Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetPriority(), kNormalPriority);
    EXPECT_EQ(thread.GetName(), nullptr);
    // The second pass shows that a joined Thread can be started again and that its exit code is
    // replaced. Passing the address of the loop variable is sound only because the join comes
    // before the variable goes away.
    for (int value : {7, -3})
    {
        ASSERT_TRUE(thread.Run([](void* data) { return *static_cast<int*>(data) * 2; }, &value));
        thread.WaitForExit();
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_EQ(thread.GetExitCode(), value * 2);
    }
}

TEST(ThreadTests, NameReachesTheSystemThread)
{
    // Static so that the lambda can reach it without a capture; a capturing lambda would not
    // convert to a plain function pointer. The test reads it only after the join.
    static std::string s_SystemName;
    Thread thread;
    thread.SetName("OvrinPreloadManager");
    ASSERT_TRUE(thread.Run(
        [](void*)
        {
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            s_SystemName = name;
            return 0;
        },
        nullptr, 256 * 1024));
    thread.WaitForExit();
    // The 19-character name is cut to its first 15, the limit for a thread name on Linux.
    EXPECT_EQ(s_SystemName, "OvrinPreloadMan");
}

TEST(ThreadTests, ThreadThatCannotStartIsLoggedAndReportsFailure)
{
    LogCapture capture;
    Thread thread;
    thread.SetName("Tiny");
    // A stack below the system minimum cannot be had.
    EXPECT_FALSE(thread.Run([](void*) { return 0; }, nullptr, 1));
    EXPECT_FALSE(thread.IsRunning());
    // A failed start leaves exactly one entry. Error 22 is EINVAL on Linux, which is what a stack
    // size below the minimum gives.
    ASSERT_EQ(capture.EntryCount(), 1u);
    const ovrintest::CapturedLogEntry entry = capture.Entries()[0];
    EXPECT_EQ(entry.message, "Could not create thread 'Tiny' (error 22)");
    EXPECT_EQ(entry.mode, kLogModeError);
    EXPECT_EQ(entry.file, "");
    // Nothing to join afterwards.
    thread.WaitForExit();
    EXPECT_EQ(capture.EntryCount(), 1u);
}

TEST(ThreadTests, JoinFromTheThreadItselfLogsAndClearsTheHandle)
{
    LogCapture capture;
    // The thread detaches itself and still touches its Thread and the semaphore after signalling,
    // and nobody can join it: both must outlive the test, so they are never freed.
    static Thread* const thread = new Thread;
    static LightweightSemaphore* const done = new LightweightSemaphore;
    thread->SetName("Selfish");
    // The semaphore lets one wait through. Taking that one here makes the wait after Run block
    // until the routine signals.
    done->Wait(); // held until the routine has tried to join itself
    ASSERT_TRUE(thread->Run(
        [](void*)
        {
            thread->WaitForExit();
            done->Signal();
            return 0;
        },
        nullptr));
    done->Wait();
    done->Signal();
    const std::vector<ovrintest::CapturedLogEntry> entries = capture.Entries();
    // The attempt logs twice: the wrapper's own message, then the failed join, whose error 35 is
    // EDEADLK on Linux.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "***Thread 'Selfish' tried to join itself!***");
    EXPECT_EQ(entries[0].line, 103);
    EXPECT_EQ(entries[1].message, "Error joining threads: 35");
    EXPECT_EQ(entries[1].line, 110);
    // The handle is gone: the owner's join does nothing more.
    thread->WaitForExit();
    EXPECT_EQ(capture.EntryCount(), 2u);
}

TEST(ThreadConcurrencyTests, WaitForExitModes)
{
    // A routine that loops until asked to quit: mode 1 ends it.
    Thread looping;
    ASSERT_TRUE(looping.Run(
        [](void* data)
        {
            // The routine gets its own Thread as data, since the quit request is read from that
            // object and a lambda without captures has no other way to it.
            Thread* self = static_cast<Thread*>(data);
            while (!self->IsQuitRequested())
                ThreadSleep(0.001);
            return 5;
        },
        &looping));
    looping.WaitForExit(kRequestQuitAndJoin);
    EXPECT_EQ(looping.GetExitCode(), 5);

    // Mode 0 only joins: the routine never sees a quit request.
    LightweightSemaphore release;
    release.Wait();
    // Run passes a single pointer, so the thread and the semaphore travel together. Both must
    // outlive the routine, which the join at the end ensures.
    struct Context
    {
        Thread thread;
        LightweightSemaphore* release;
    } context;
    context.release = &release;
    ASSERT_TRUE(context.thread.Run(
        [](void* data)
        {
            Context* context = static_cast<Context*>(data);
            context->release->Wait();
            context->release->Signal();
            return context->thread.IsQuitRequested() ? 1 : 0;
        },
        &context));
    release.Signal();
    context.thread.WaitForExit(kJoinOnly);
    EXPECT_EQ(context.thread.GetExitCode(), 0);
}

TEST(ThreadConcurrencyTests, PriorityChangesOnARunningThread)
{
    LogCapture capture;
    LightweightSemaphore release;
    release.Wait();
    Thread thread;
    ASSERT_TRUE(thread.Run(
        [](void* data)
        {
            LightweightSemaphore* release = static_cast<LightweightSemaphore*>(data);
            release->Wait();
            release->Signal();
            return 0;
        },
        &release));
    // The default policy has a single-value range: every priority maps onto it without failure.
    for (int priority : {kHighPriority, kBelowNormalPriority, kLowPriority, kNormalPriority})
    {
        thread.SetPriority(priority);
        EXPECT_EQ(thread.GetPriority(), priority);
    }
    release.Signal();
    thread.WaitForExit();
    EXPECT_EQ(capture.EntryCount(), 0u);

    // Not running: the stored priority is left alone.
    thread.SetPriority(kHighPriority);
    EXPECT_EQ(thread.GetPriority(), kNormalPriority);
}

TEST(ThreadConcurrencyTests, MainThreadIdentity)
{
    EXPECT_TRUE(IsMainThread());
    // Written by the worker and read after the join, so the two accesses cannot overlap.
    static bool s_WorkerIsMain;
    Thread thread;
    ASSERT_TRUE(thread.Run(
        [](void*)
        {
            s_WorkerIsMain = IsMainThread();
            return 0;
        },
        nullptr));
    thread.WaitForExit();
    EXPECT_FALSE(s_WorkerIsMain);
}
