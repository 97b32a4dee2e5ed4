// A mutex is released only by its owner: another thread's unlock leaves the owner's hold intact.

#include "tests/TavrecOS/OsTestSupport.h"

#include "libtavrec/os/Mutex.h"
#include "libtavrec/os/Thread.h"

using namespace tavrec::os;
using tavrectest::RuntimeThread;
using tavrectest::State;

TEST(MutexOwnerConcurrency, UnlockFromAnotherThreadReleasesNothing)
{
    // Created already owned by the calling thread, with a recursion of 1.
    Mutex mutex = Mutex::Create(true);
    // Both start as the wrong answer, so a thread that did nothing would fail the checks.
    bool otherOwned = true;
    bool otherGotIt = true;
    {
        RuntimeThread other([&] {
            otherOwned = mutex.IsOwnedByCaller();
            mutex.Unlock();
            otherGotIt = mutex.TryLock(0, false);
        });
    }
    EXPECT_FALSE(otherOwned);
    EXPECT_FALSE(otherGotIt);
    EXPECT_TRUE(mutex.IsOwnedByCaller());
    EXPECT_EQ(1u, mutex.Object()->recursion);
    // State reads 0 while the mutex is held and 1 once it is free.
    EXPECT_EQ(0u, State(mutex.Object()));
    mutex.Unlock();
    EXPECT_FALSE(mutex.IsOwnedByCaller());
    EXPECT_EQ(1u, State(mutex.Object()));
    {
        RuntimeThread other([&] {
            // Free now, so even a zero timeout takes it; the thread must unlock before it ends for
            // State to read 1 again.
            otherGotIt = mutex.TryLock(0, false);
            otherOwned = mutex.IsOwnedByCaller();
            mutex.Unlock();
        });
    }
    EXPECT_TRUE(otherGotIt);
    EXPECT_TRUE(otherOwned);
    EXPECT_EQ(1u, State(mutex.Object()));
    mutex.Destroy();
}
