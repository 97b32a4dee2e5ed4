// The class library's wait-handle calls: events, mutexes and semaphores, and waiting on one, any
// or all of them.

#include "libtavrec/icalls/WaitHandleCalls.h"
#include "libtavrec/os/WaitObject.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/Threads.h"
#include "libtavrec/vm/corlib/Threading.h"
#include "tests/Tavrec/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <thread>

using namespace tavrec;
using namespace tavrec::vm;
using namespace tavrec::icalls;
using ovrintest::AttachedThread;
using ovrintest::ManagedExceptionOf;

namespace
{
// The flag starts false, so the check proves that the call reported a new event.
os::WaitObject* NewEvent(bool manualReset, bool set)
{
    bool created = false;
    os::WaitObject* handle = WaitHandleCalls::CreateEvent_internal(manualReset, set, nullptr, &created);
    EXPECT_TRUE(created);
    return handle;
}

// With owned set, the creating thread already holds the mutex once and owes one release for it.
os::WaitObject* NewMutex(bool owned)
{
    bool created = false;
    return WaitHandleCalls::CreateMutex_internal(owned, nullptr, &created);
}

os::WaitObject* NewSemaphore(int32_t initial, int32_t maximum)
{
    bool created = false;
    return WaitHandleCalls::CreateSemaphore_internal(initial, maximum, nullptr, &created);
}

// A time-out of 0 tries without blocking, but a successful try is a real wait: it resets an auto
// event, takes one from a semaphore's count or enters a mutex once more. The tests rely on this
// both to probe a handle and to drain it.
bool WaitNow(os::WaitObject* handle)
{
    return WaitHandleCalls::WaitOne_internal(handle, 0, false);
}

// A WaitHandle[] over native handles; each safe handle destroys its record when finalized.
TavrecArray* HandleArray(std::initializer_list<os::WaitObject*> natives)
{
    // Array positions follow the order of the list, which the indexes returned by WaitAny refer
    // to.
    TavrecArray* array = Array::AllocateOfElementClass(ClassOf<corlib::WaitHandle>(), int32_t(natives.size()));
    size_t i = 0;
    for (os::WaitObject* native : natives)
    {
        auto* handle = static_cast<corlib::WaitHandle*>(Object::Allocate(ClassOf<corlib::EventWaitHandle>()));
        auto safe = New<corlib::SafeWaitHandle>();
        // From here the safe handle owns the native record, so a test that passes handles to
        // HandleArray must not close them itself.
        safe->handle = native;
        handle->safe_wait_handle = safe;
        *static_cast<corlib::WaitHandle**>(Array::GetElementAddress(array, sizeof(void*), i++)) = handle;
    }
    return array;
}

// Runs the body on an attached thread of its own and waits for it to end.
template <class Body>
void OnOtherThread(Body body)
{
    // Capturing by reference is sound because the join below keeps this frame alive until the
    // thread has ended. The scope is declared before the body runs, so the thread stays attached
    // throughout it.
    std::thread other([&] {
        AttachedThread scope;
        body();
    });
    other.join();
}
}

TEST(WaitHandleCalls, ManualEventsStaySetAndAutoEventsLetOneThrough)
{
    AttachedThread caller;
    os::WaitObject* manual = NewEvent(true, false);
    EXPECT_FALSE(WaitNow(manual));
    EXPECT_TRUE(WaitHandleCalls::SetEvent_internal(manual));
    EXPECT_TRUE(WaitNow(manual));
    // A second wait succeeds because the first did not reset the event; only ResetEvent does.
    EXPECT_TRUE(WaitNow(manual));
    EXPECT_TRUE(WaitHandleCalls::ResetEvent_internal(manual));
    EXPECT_FALSE(WaitNow(manual));
    WaitHandleCalls::CloseEvent_internal(manual);
    // Closing a null handle must be accepted and do nothing.
    WaitHandleCalls::CloseEvent_internal(nullptr);

    os::WaitObject* automatic = NewEvent(false, true);
    EXPECT_TRUE(WaitNow(automatic));
    // The event was created set, and the wait before this one reset it.
    EXPECT_FALSE(WaitNow(automatic));
    WaitHandleCalls::CloseEvent_internal(automatic);
    // The thread's waiting mark must not remain once its waits are over.
    EXPECT_EQ(Thread::GetState(caller.Object()) & Thread::kStateWaitSleepJoin, 0);
}

// Only the owner releases a mutex: another thread's release fails and leaves the owner holding it.
TEST(WaitHandleCallsConcurrency, OnlyTheOwnerReleasesAMutex)
{
    AttachedThread caller;
    os::WaitObject* mutex = NewMutex(true);
    EXPECT_TRUE(WaitNow(mutex)); // recursive: the owner enters again
    // Both flags start at the opposite of what is expected, so a call that did not run cannot pass
    // for a refusal.
    bool otherReleased = true;
    bool otherAcquired = true;
    OnOtherThread([&] {
        otherReleased = WaitHandleCalls::ReleaseMutex_internal(mutex);
        otherAcquired = WaitNow(mutex);
    });
    EXPECT_FALSE(otherReleased);
    EXPECT_FALSE(otherAcquired);
    // Two releases match the two entries: one from creation as owner and one from the recursive
    // wait. The third finds nothing held and fails.
    EXPECT_TRUE(WaitHandleCalls::ReleaseMutex_internal(mutex));
    EXPECT_TRUE(WaitHandleCalls::ReleaseMutex_internal(mutex));
    EXPECT_FALSE(WaitHandleCalls::ReleaseMutex_internal(mutex)); // free now: nothing of ours to release
    OnOtherThread([&] {
        otherAcquired = WaitNow(mutex);
        // The other thread releases before it ends, so the mutex is free when it is destroyed.
        otherReleased = WaitHandleCalls::ReleaseMutex_internal(mutex);
    });
    EXPECT_TRUE(otherAcquired);
    EXPECT_TRUE(otherReleased);
    os::WaitObject::Destroy(mutex);
}

TEST(WaitHandleCalls, SemaphoreReleasesStopAtTheMaximum)
{
    AttachedThread caller;
    os::WaitObject* semaphore = NewSemaphore(1, 2);
    struct Case
    {
        int32_t count;
        bool failed;
        int32_t result;
    };
    // The rows share one semaphore and depend on their order. It starts at 1 of 2: the first
    // release returns the previous count, 1, and brings it to 2; the second would pass the maximum
    // and fails. Counts of 0 and -1 are refused whatever the current count.
    const Case cases[] = {{1, false, 1}, {1, true, 0}, {0, true, 0}, {-1, true, 0}};
    for (const Case& c : cases)
    {
        // Preset to the wrong answer, so that a call which leaves the flag untouched is noticed.
        bool failed = !c.failed;
        EXPECT_EQ(WaitHandleCalls::ReleaseSemaphore_internal(semaphore, c.count, &failed), c.result) << c.count;
        EXPECT_EQ(failed, c.failed) << c.count;
    }
    EXPECT_TRUE(WaitNow(semaphore));
    EXPECT_TRUE(WaitNow(semaphore));
    // Two waits took the count from 2 to 0. The refused releases added nothing, or this third wait
    // would succeed.
    EXPECT_FALSE(WaitNow(semaphore));
    bool failed = true;
    EXPECT_EQ(WaitHandleCalls::ReleaseSemaphore_internal(semaphore, 2, &failed), 0); // back to the maximum
    EXPECT_FALSE(failed);
    os::WaitObject::Destroy(semaphore);

    bool created = false;
    // The pairs are a maximum of zero, a negative initial count and an initial count above the
    // maximum.
    for (const std::pair<int32_t, int32_t>& limits : {std::pair{0, 0}, std::pair{-1, 2}, std::pair{3, 2}})
    {
        const int32_t initial = limits.first, maximum = limits.second;
        // rfind with position 0 matches only at the start of the text, so this tests for a prefix.
        EXPECT_EQ(ManagedExceptionOf([&] { WaitHandleCalls::CreateSemaphore_internal(initial, maximum, nullptr, &created); })
                      .rfind("ArgumentException", 0),
                  0u)
            << initial << " of " << maximum;
    }
}

TEST(WaitHandleCalls, NamedObjectsAreUnsupported)
{
    bool created = false;
    TavrecString* name = String::New("Global\\Shared");
    // The calls run while the table is being built; the loop below only compares the texts they
    // raised.
    const std::pair<std::string, std::string> cases[] = {
        {ManagedExceptionOf([&] { WaitHandleCalls::CreateMutex_internal(false, name, &created); }),
         "Mutex(26) : Unsupported internal call for TAVREC:Mutex::CreateMutex_internal - \"Named mutexes are not supported\""},
        {ManagedExceptionOf([&] { WaitHandleCalls::CreateEvent_internal(true, false, name, &created); }),
         "NativeEventCalls(44) : Unsupported internal call for TAVREC:NativeEventCalls::CreateEvent_internal - \"Named events are not supported.\""},
        {ManagedExceptionOf([&] { WaitHandleCalls::CreateSemaphore_internal(0, 1, name, &created); }),
         "Semaphore(24) : Unsupported internal call for TAVREC:Semaphore::CreateSemaphore_internal - \"Named semaphores are not supported.\""},
    };
    for (const auto& [raised, expected] : cases)
    {
        EXPECT_EQ(raised.rfind("NotSupportedException", 0), 0u) << raised;
        EXPECT_NE(raised.find(expected), std::string::npos) << raised;
    }
}

TEST(WaitHandleCallsConcurrency, WaitAnyGivesTheFirstSignalledIndexOrTheTimeOut)
{
    AttachedThread caller;
    os::WaitObject* unset = NewEvent(true, false);
    os::WaitObject* semaphore = NewSemaphore(1, 1);
    TavrecArray* handles = HandleArray({unset, semaphore});
    // Index 0 is not set, so the semaphore at index 1 answers and its only count is used up.
    EXPECT_EQ(WaitHandleCalls::WaitAny_internal(handles, 0, false), 1);
    EXPECT_EQ(WaitHandleCalls::WaitAny_internal(handles, 0, false), WaitHandleCalls::kWaitTimeout); // the count was taken
    // A negative time-out other than -1 is reported as a time-out, not treated as a wait without
    // limit.
    EXPECT_EQ(WaitHandleCalls::WaitAny_internal(handles, -2, false), WaitHandleCalls::kWaitTimeout);

    // Without limit: returns once another thread sets the event.
    std::thread setter([&] { WaitHandleCalls::SetEvent_internal(unset); });
    // The order of the two threads does not matter: a manual event stays set, so a signal sent
    // before the wait begins is still seen.
    EXPECT_EQ(WaitHandleCalls::WaitAny_internal(handles, -1, false), 0);
    setter.join();
    EXPECT_EQ(Thread::GetState(caller.Object()) & Thread::kStateWaitSleepJoin, 0);
}

TEST(WaitHandleCallsConcurrency, WaitAllKeepsWhatSucceededAndWaitsForTheRest)
{
    AttachedThread caller;
    os::WaitObject* automatic = NewEvent(false, true);
    os::WaitObject* semaphore = NewSemaphore(0, 1);
    TavrecArray* handles = HandleArray({automatic, semaphore});
    // The wait takes the event first, then finds the semaphore empty and times out. What it has
    // taken is not given back, as the next line shows.
    EXPECT_FALSE(WaitHandleCalls::WaitAll_internal(handles, 0, false));
    EXPECT_FALSE(WaitNow(automatic)); // taken by the timed-out WaitAll

    // Set again because the failed WaitAll used up the earlier signal.
    WaitHandleCalls::SetEvent_internal(automatic);
    std::thread poster([&] {
        bool failed = true;
        WaitHandleCalls::ReleaseSemaphore_internal(semaphore, 1, &failed);
    });
    EXPECT_TRUE(WaitHandleCalls::WaitAll_internal(handles, -1, false));
    poster.join();
    // A successful WaitAll consumes each handle: the event is reset and the semaphore is back at
    // 0.
    EXPECT_FALSE(WaitNow(automatic));
    EXPECT_FALSE(WaitNow(semaphore));
    EXPECT_FALSE(WaitHandleCalls::WaitAll_internal(handles, -2, false));
}

// SignalAndWait signals first: the other thread waits for that signal before it answers.
TEST(WaitHandleCallsConcurrency, SignalAndWaitSignalsBeforeItWaits)
{
    AttachedThread caller;
    os::WaitObject* request = NewEvent(false, false);
    os::WaitObject* answer = NewEvent(false, false);
    // The responder blocks until the request arrives and only then sets the answer. Were the wait
    // to come before the signal, both threads would wait for each other and the test would hang.
    std::thread responder([&] {
        AttachedThread scope;
        WaitHandleCalls::WaitOne_internal(request, -1, false);
        WaitHandleCalls::SetEvent_internal(answer);
    });
    EXPECT_TRUE(WaitHandleCalls::SignalAndWait_Internal(request, answer, -1, false));
    responder.join();
    EXPECT_FALSE(WaitHandleCalls::SignalAndWait_Internal(request, answer, 0, false)); // nobody answers now
    WaitHandleCalls::CloseEvent_internal(request);
    WaitHandleCalls::CloseEvent_internal(answer);
}

TEST(WaitHandleCallsConcurrency, PendingInterruptionEndsAWaitWithoutLimit)
{
    AttachedThread caller;
    os::WaitObject* never = NewEvent(true, false);
    // The request is made before any wait has begun, so it must stay pending until the next one.
    // Nothing sets this event, so without the interruption the wait below would not return.
    Thread::RequestInterrupt(caller.Object());
    EXPECT_EQ(ManagedExceptionOf([&] { WaitHandleCalls::WaitOne_internal(never, -1, false); }), "ThreadInterruptedException: ");
    // The waiting mark has to be cleared on the way out through an exception too.
    EXPECT_EQ(Thread::GetState(caller.Object()) & Thread::kStateWaitSleepJoin, 0);
    EXPECT_FALSE(WaitNow(never)); // the request was used up
    WaitHandleCalls::CloseEvent_internal(never);
}
