/*
 * Tests the table that attaches threads to the scripting runtime, the process-wide functions for
 * it, and the filter on invocation flags. The fixture builds a table over two counting callbacks,
 * so a test can tell a change inside the table from a call that reached the runtime. Cases with
 * several threads use a helper that parks attached threads on a semaphore until Release, which
 * makes it certain which entries are taken at a given moment. The counters are globals shared by
 * the tests and are reset when a fixture is constructed.
 */
#include "Runtime/ObjectModel/Threads/LightweightSemaphore.h"
#include "Runtime/ObjectModel/Utilities/ScriptingServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace
{
// Counts the runtime's attaches and detaches of the table under test.
std::atomic<int> g_RuntimeAttaches{0};
std::atomic<int> g_RuntimeDetaches{0};
ScriptingThread* g_LastDetached = nullptr;
// Only its address matters: it stands in for the runtime's thread record and is never read as one.
int g_RuntimeRecord = 0;

ScriptingThread* CountingAttach(void*)
{
    g_RuntimeAttaches.fetch_add(1);
    return reinterpret_cast<ScriptingThread*>(&g_RuntimeRecord);
}

void CountingDetach(ScriptingThread* thread)
{
    g_RuntimeDetaches.fetch_add(1);
    g_LastDetached = thread;
}

class AttachedScriptingThreadsTests : public testing::Test
{
protected:
    // A new fixture object is made for each test, so the global counts start from zero here.
    AttachedScriptingThreadsTests()
    {
        g_RuntimeAttaches.store(0);
        g_RuntimeDetaches.store(0);
        g_LastDetached = nullptr;
    }

    AttachedScriptingThreads m_Table{&CountingAttach, &CountingDetach};
};

// The same table, for the cases that need other threads (they also run under the thread checker).
class AttachedScriptingThreadsConcurrencyTests : public AttachedScriptingThreadsTests
{
};

// Other threads that each attach once and hold the attachment until released.
class AttachedHolders
{
public:
    // Returns only after all the threads have been through Attach, so the caller finds the table
    // entries already taken.
    AttachedHolders(AttachedScriptingThreads& table, int count) : m_Table(table), m_Threads(count)
    {
        // Started in the body, when the members declared after m_Threads, such as the mutex and
        // the semaphore, are already constructed; Hold uses them at once.
        for (Thread& thread : m_Threads)
            thread.Run(&AttachedHolders::Hold, this);
        while (m_Attached.load() != count)
            ThreadSleep(0.0005);
    }
    ~AttachedHolders() { Release(); }

    // Lets every holder detach and joins them.
    void Release()
    {
        // A test may call Release itself and the destructor calls it again; the second call must
        // not signal or join.
        if (m_Released)
            return;
        m_Released = true;
        // One signal per thread, since a Wait uses up one grant.
        for (size_t i = 0; i < m_Threads.size(); ++i)
            m_Release.Signal();
        // After the joins the detaches are complete, so tests may read the counters and the table
        // right after Release. The joins also keep the threads from outliving the members they
        // use.
        for (Thread& thread : m_Threads)
            thread.WaitForExit();
    }
    // Read without the mutex: the constructor has seen the full count by then, and no holder adds
    // a handle after it was counted.
    const std::vector<ThreadID>& Handles() const { return m_Handles; }

private:
    static int Hold(void* data)
    {
        AttachedHolders* self = static_cast<AttachedHolders*>(data);
        const ThreadID handle = self->m_Table.Attach(nullptr);
        {
            MutexLock lock(self->m_HandlesMutex);
            self->m_Handles.push_back(handle);
        }
        // Counted after the handle is stored, because the constructor takes this count as the sign
        // that m_Handles is complete. A refused Attach is counted too, so the constructor does not
        // hang on it.
        self->m_Attached.fetch_add(1);
        self->m_Release.Wait();
        return self->m_Table.Detach() ? 0 : 1;
    }

    AttachedScriptingThreads& m_Table;
    std::vector<Thread> m_Threads;
    std::atomic<int> m_Attached{0};
    Mutex m_HandlesMutex;
    std::vector<ThreadID> m_Handles;
    Semaphore m_Release;
    bool m_Released = false;
};
}

TEST_F(AttachedScriptingThreadsTests, NestedAttachesReachTheRuntimeOnce)
{
    const ThreadID first = m_Table.Attach(nullptr);
    const ThreadID second = m_Table.Attach(nullptr);
    // The whole handle comes back, not a 32-bit part of it.
    EXPECT_TRUE(pthread_equal(first, CurrentThreadID()));
    EXPECT_TRUE(pthread_equal(second, CurrentThreadID()));
    EXPECT_EQ(static_cast<uint64_t>(first), static_cast<uint64_t>(CurrentThreadID()));
    EXPECT_EQ(g_RuntimeAttaches.load(), 1);
    EXPECT_EQ(m_Table.GetEntryCount(0), 2);

    // The count goes from 2 to 1, so the runtime is not told yet; the second Detach brings it to 0
    // and makes the one runtime call.
    EXPECT_TRUE(m_Table.Detach());
    EXPECT_EQ(g_RuntimeDetaches.load(), 0);
    EXPECT_TRUE(m_Table.Detach());
    EXPECT_EQ(g_RuntimeDetaches.load(), 1);
    // The runtime gets back the very pointer that its attach returned.
    EXPECT_EQ(g_LastDetached, reinterpret_cast<ScriptingThread*>(&g_RuntimeRecord));
    EXPECT_EQ(m_Table.GetEntryThread(0), ThreadID{});

    EXPECT_FALSE(m_Table.Detach()); // no longer in the table: nothing changes
    EXPECT_EQ(g_RuntimeDetaches.load(), 1);
}

TEST_F(AttachedScriptingThreadsConcurrencyTests, FifthThreadIsNotAttached)
{
    // The holders fill the table, which makes the test's own thread the one too many.
    AttachedHolders holders(m_Table, AttachedScriptingThreads::kCapacity);
    for (ThreadID handle : holders.Handles())
        EXPECT_NE(handle, ThreadID{});
    EXPECT_EQ(m_Table.Attach(nullptr), ThreadID{});
    EXPECT_FALSE(m_Table.Detach());
    // The refused Attach did not reach the runtime, as the count is still that of the holders.
    EXPECT_EQ(g_RuntimeAttaches.load(), AttachedScriptingThreads::kCapacity);
    holders.Release();
    EXPECT_EQ(g_RuntimeDetaches.load(), AttachedScriptingThreads::kCapacity);
    // Every entry came free again.
    for (int i = 0; i < AttachedScriptingThreads::kCapacity; ++i)
        EXPECT_EQ(m_Table.GetEntryThread(i), ThreadID{}) << i;
}

TEST_F(AttachedScriptingThreadsConcurrencyTests, FreedEarlierEntryIsTakenFirst)
{
    AttachedHolders other(m_Table, 1);              // entry 0
    ASSERT_NE(m_Table.Attach(nullptr), ThreadID{}); // entry 1
    EXPECT_TRUE(pthread_equal(m_Table.GetEntryThread(1), CurrentThreadID()));
    other.Release(); // entry 0 free
    // This thread already has entry 1, yet the free entry 0 comes first and is taken. Entry 1 is
    // not counted up to 2: the thread now has two entries with a count of 1, and the runtime sees
    // a third attach (the holder's one and two from here).
    ASSERT_NE(m_Table.Attach(nullptr), ThreadID{});
    EXPECT_TRUE(pthread_equal(m_Table.GetEntryThread(0), CurrentThreadID()));
    EXPECT_EQ(m_Table.GetEntryCount(0), 1);
    EXPECT_EQ(m_Table.GetEntryCount(1), 1);
    EXPECT_EQ(g_RuntimeAttaches.load(), 3);
    // Detaching drops the first entry of the thread.
    EXPECT_TRUE(m_Table.Detach());
    EXPECT_EQ(m_Table.GetEntryThread(0), ThreadID{});
    EXPECT_TRUE(m_Table.Detach());
    EXPECT_EQ(m_Table.GetEntryThread(1), ThreadID{});
}

TEST(ScriptingServicesTests, ProcessTableAttachesAroundScriptCalls)
{
    const ThreadID handle = AttachScriptingThread(nullptr);
    EXPECT_TRUE(pthread_equal(handle, CurrentThreadID()));
    EXPECT_TRUE(DetachScriptingThread());
    // The one attach is already undone, so the thread is no longer in the process table.
    EXPECT_FALSE(DetachScriptingThread());
}

TEST(ScriptingServicesTests, InvocationFlagsFilterCandidateMethods)
{
    // In these rows 0x1 accepts only an isInstance of exactly 1 (the last row passes 2 and is
    // refused), 0x2 refuses 1 and accepts 0, and 0x4 accepts no parameters but refuses one. Set
    // bits must all agree: 0x3 is refused for both 0 and 1. The bit 0x8 restricts nothing.
    const struct
    {
        int flags;
        int isInstance;
        int parameterCount;
        bool allowed;
    } cases[] = {
        {0x0, 0, 0, true},  {0x0, 1, 5, true},  {0x4, 1, 1, false}, {0x4, 0, 0, true},  {0x1, 0, 0, false},
        {0x1, 1, 3, true},  {0x2, 1, 0, false}, {0x2, 0, 2, true},  {0x5, 1, 0, true},  {0x5, 1, 1, false},
        {0x3, 0, 0, false}, {0x3, 1, 0, false}, {0x8, 1, 4, true},  {0x6, 0, 0, true},  {0x1, 2, 0, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(InvocationFlagsAllowCall(c.flags, c.isInstance, c.parameterCount), c.allowed)
            << c.flags << " " << c.isInstance << " " << c.parameterCount;
    }
    // Only the three low bits count: 0x8 alone gives false, while 0xF gives true because of the
    // others.
    const struct
    {
        int flags;
        bool any;
    } anyCases[] = {{0x0, false}, {0x8, false}, {0x1, true}, {0x2, true}, {0x4, true}, {0xF, true}};
    for (const auto& c : anyCases)
        EXPECT_EQ(HasAnyInvocationFlag(c.flags), c.any) << c.flags;
}
