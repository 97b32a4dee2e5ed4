// The class library's threading calls: starting, joining, naming, sleeping and interrupting
// managed threads, monitors, atomic operations and the thread-pool limits.

#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/icalls/ThreadingCalls.h"
#include "libtavrec/os/Event.h"
#include "libtavrec/os/Thread.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/ThreadPool.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/ThreadingCallTests.tav.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace tavrec;
using namespace tavrec::vm;
using namespace tavrec::icalls;
using ovrintest::AttachedThread;
using ovrintest::ManagedExceptionOf;

namespace
{
// What the started thread saw; its body waits for the test's go before it ends.
os::Event g_Go;
// Set before the body waits, so it shows the body was entered, not that it finished. It is atomic
// because the started thread writes it while the test's thread is running.
std::atomic<bool> g_BodyRan{false};
// A plain string shared by two threads: the test clears it before the start and reads it only
// after a join that succeeded, and this order is what keeps the accesses apart.
std::string g_BodyRaised;
// Linux limits a thread name to 16 bytes with its terminating NUL, so names used in these tests
// must have at most 15 characters to compare equal.
char g_BodyPlatformName[16];
}

// Runs on the started thread. It reports its entry through g_BodyRan, blocks on g_Go, and last
// copies its own platform name, so a test decides what happens between the start and that copy.
void ovrintest::threadingcalls::ThreadingCallsBody::WaitForGo()
{
    g_BodyRan = true;
    g_Go.Wait(true);
    // Read only after the go. Read earlier, it could miss a name the test sets between
    // Thread_internal and g_Go.Set().
    pthread_getname_np(pthread_self(), g_BodyPlatformName, sizeof(g_BodyPlatformName));
}
// A limit of -1 means no time limit, so only an exception ends this sleep. Its class name and
// message are kept as text for the starting test to compare after the join.
void ovrintest::threadingcalls::ThreadingCallsBody::SleepForEver()
{
    g_BodyRaised = ManagedExceptionOf([] { ThreadingCalls::Sleep_internal(-1); });
}

namespace
{
using ovrintest::threadingcalls::ThreadingCallsBody;
using ovrintest::threadingcalls::ThreadingCallsStart;

// Allocates the managed object and calls Thread_init directly, since no managed constructor runs
// here. The result is unstarted and has its state lock; a test that never starts it gives it back
// with Thread_free_internal(thread, nullptr).
ThreadingCalls::ThreadObject* NewThreadObject()
{
    auto* thread = static_cast<ThreadingCalls::ThreadObject*>(Object::Allocate(ClassOf<ThreadingCalls::ThreadObject>()));
    ThreadingCalls::Thread_init(thread);
    return thread;
}

template <auto Method>
TavrecMulticastDelegate* Body()
{
    // Each call binds the delegate to a new target object, so two threads started in one test
    // share only the globals above.
    return ThreadingCallsStart::New<Method>(New<ThreadingCallsBody>());
}

// The parameter an ArgumentNullException names; empty when the call throws nothing else.
template <class Call>
std::string NullParameterOf(Call call)
{
    // Each outcome has its own text: the parameter's name, "(none)" for a null name, "not
    // ArgumentNullException", or "nothing thrown". A failed comparison therefore shows which case
    // happened.
    try
    {
        call();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        TavrecException* exception = wrapper.GetException();
        // The field is found by name in the thrown object's own class, so no C++ layout of that
        // exception is needed. It is null for a class without such a field, which is why it is
        // tested before the offset is used.
        const TavrecField* field = Class::GetFieldFromName(exception->klass, "param_name");
        if (std::string(exception->klass->name) != "ArgumentNullException" || field == nullptr)
            return "not ArgumentNullException";
        // The offset counts bytes from the start of the object, hence the step through char*. The
        // slot there holds a string reference, which may be null.
        auto* name = *reinterpret_cast<TavrecString**>(reinterpret_cast<char*>(exception) + field->offset);
        return name != nullptr ? String::ToUtf8(name) : "(none)";
    }
    return "nothing thrown";
}

// Takes the place of Thread::StartManaged to act out a failed start: it reports false, hands back
// no platform thread and never runs the delegate.
bool RefuseToStart(ThreadingCalls::ThreadObject*, TavrecMulticastDelegate*, os::Thread** started)
{
    *started = nullptr;
    return false;
}
}

// A name given while the thread runs reaches its platform thread too.
TEST(ThreadingCallsConcurrency, NameSetWhileRunningNamesThePlatformThread)
{
    AttachedThread caller;
    // The second argument is the event's first state. With false the body stays blocked until
    // Set(), which leaves room to act on a running thread.
    g_Go = os::Event::Create(true, false);
    ThreadingCalls::ThreadObject* thread = NewThreadObject();
    os::Thread* native = ThreadingCalls::Thread_internal(thread, Body<&ThreadingCallsBody::WaitForGo>());
    // The body is still held by g_Go here, so it cannot have copied its platform name yet and the
    // copy must show this later one.
    ThreadingCalls::SetName_internal(thread, String::New("Late name"));
    g_Go.Set();
    EXPECT_TRUE(ThreadingCalls::Join_internal(thread, -1, native));
    // The buffer is written by the other thread; the join above makes it complete before it is
    // read.
    EXPECT_STREQ(g_BodyPlatformName, "Late name");
    // Destroyed only after the join, when no thread can still be waiting on the event.
    g_Go.Destroy();
}

// Takes one thread through its whole life in order: a join refused while unstarted, a start, a
// join that times out, the go, and a join that succeeds.
TEST(ThreadingCallsConcurrency, StartedThreadRunsIsNamedAndJoins)
{
    AttachedThread caller;
    g_Go = os::Event::Create(true, false);
    // The flag is a global that other tests' bodies also set, so it must be reset before this
    // start for the later check to mean anything.
    g_BodyRan = false;
    ThreadingCalls::ThreadObject* thread = NewThreadObject();
    // The mask picks out the unstarted bit alone; other bits of the state may have any value.
    EXPECT_EQ(ThreadingCalls::GetState(thread) & ThreadingCalls::kStateUnstarted, ThreadingCalls::kStateUnstarted);
    // An unstarted thread is refused even with a limit of 0, where a plain timeout would give
    // false. Nothing follows the colon because the exception has no message.
    EXPECT_EQ(ManagedExceptionOf([&] { ThreadingCalls::Join_internal(thread, 0, nullptr); }), "ThreadStateException: ");
    // Named before there is a platform thread, so the start itself has to carry the name over; the
    // body's copy is compared with it at the end.
    ThreadingCalls::SetName_internal(thread, String::New("Worker"));

    os::Thread* native = ThreadingCalls::Thread_internal(thread, Body<&ThreadingCallsBody::WaitForGo>());
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(ThreadingCalls::GetState(thread) & ThreadingCalls::kStateUnstarted, 0);
    // A limit of 0 asks without waiting, and false means "not ended". The answer does not depend
    // on timing, because the body cannot pass g_Go yet.
    EXPECT_FALSE(ThreadingCalls::Join_internal(thread, 0, native)); // still waiting for the go
    g_Go.Set();
    EXPECT_TRUE(ThreadingCalls::Join_internal(thread, -1, native));
    EXPECT_TRUE(g_BodyRan.load());
    // This looks at the joining thread, not the joined one: the wait mark must not remain on the
    // caller once its join has returned.
    EXPECT_EQ(ThreadingCalls::GetState(caller.Object()) & Thread::kStateWaitSleepJoin, 0);
    EXPECT_EQ(String::ToUtf8(ThreadingCalls::GetName_internal(thread)), "Worker");
    EXPECT_STREQ(g_BodyPlatformName, "Worker");
    g_Go.Destroy();
}

// A platform thread that cannot start is an exception, and the thread stays unstarted, so a join
// refuses at once instead of waiting for ever.
TEST(ThreadingCallsConcurrency, ThreadWhosePlatformThreadFailsToStartThrows)
{
    // The starter is shared by later starts too, so the real one is put back right after the
    // single call that needs the refusal, before any result is checked.
    ThreadingCalls::SetManagedThreadStarter(&RefuseToStart);
    ThreadingCalls::ThreadObject* thread = NewThreadObject();
    const std::string raised = ManagedExceptionOf([&] { ThreadingCalls::Thread_internal(thread, Body<&ThreadingCallsBody::WaitForGo>()); });
    ThreadingCalls::SetManagedThreadStarter(&Thread::StartManaged);
    // rfind with position 0 matches only at the start, so this checks the exception's class and
    // leaves its message open.
    EXPECT_EQ(raised.rfind("OutOfMemoryException", 0), 0u) << raised;
    EXPECT_EQ(ThreadingCalls::GetState(thread) & ThreadingCalls::kStateUnstarted, ThreadingCalls::kStateUnstarted);
    EXPECT_EQ(ManagedExceptionOf([&] { ThreadingCalls::Join_internal(thread, -1, nullptr); }), "ThreadStateException: ");
    // The failed start gave no os::Thread, so null is passed; the call must still release the
    // object's state lock, as the next check shows.
    ThreadingCalls::Thread_free_internal(thread, nullptr);
    EXPECT_EQ(thread->synch_cs.Get(), nullptr);
}

// Interrupting a thread ends its sleep without limit, whether the request comes before or during it.
TEST(ThreadingCallsConcurrency, InterruptEndsASleepWithoutLimit)
{
    AttachedThread caller;
    // Cleared before the start, because from then on the body may write it.
    g_BodyRaised.clear();
    ThreadingCalls::ThreadObject* thread = NewThreadObject();
    os::Thread* native = ThreadingCalls::Thread_internal(thread, Body<&ThreadingCallsBody::SleepForEver>());
    // Nothing orders this call against the body's sleep, so either may come first. A request that
    // comes first has to stay pending, or the sleep, and with it the unlimited join below, would
    // never end.
    ThreadingCalls::Interrupt_internal(thread);
    EXPECT_TRUE(ThreadingCalls::Join_internal(thread, -1, native));
    EXPECT_EQ(g_BodyRaised, "ThreadInterruptedException: ");
}

// The platform record of an ended thread survives the next thread start: a join made later, with
// the address Thread_internal gave, still finds the thread ended, any number of times.
TEST(ThreadingCallsConcurrency, JoinAfterTheNextStartFindsTheEndedThread)
{
    AttachedThread caller;
    g_Go = os::Event::Create(true, true); // the bodies end at once
    ThreadingCalls::ThreadObject* first = NewThreadObject();
    os::Thread* firstNative = ThreadingCalls::Thread_internal(first, Body<&ThreadingCallsBody::WaitForGo>());
    ASSERT_TRUE(ThreadingCalls::Join_internal(first, -1, firstNative));
    // The same join again: an ended thread keeps answering true, so a join must not use up the
    // record.
    ASSERT_TRUE(ThreadingCalls::Join_internal(first, -1, firstNative));
    // Wait until the platform thread has left its function, so that a start may release it.
    pthread_join(firstNative->Native()->handle.load(), nullptr);
    // POSIX leaves a second pthread_join on the same thread undefined, so the flag has to change
    // before the next start or release pass looks at this record.
    firstNative->Native()->startedHere = false; // joined here: the record must not join it again

    ThreadingCalls::ThreadObject* second = NewThreadObject();
    os::Thread* secondNative = ThreadingCalls::Thread_internal(second, Body<&ThreadingCallsBody::WaitForGo>());
    // Called outright, so the test does not depend on whether the second start released anything
    // by itself.
    Thread::ReleaseFinishedNativeThreads();
    EXPECT_EQ(firstNative->Native()->state.load(), os::kThreadFinished) << "the record was freed while its object lives";
    // With a limit of 0 the answer must come from the kept record; nothing is waited for.
    EXPECT_TRUE(ThreadingCalls::Join_internal(first, 0, firstNative));
    EXPECT_TRUE(ThreadingCalls::Join_internal(second, -1, secondNative));

    // The records end here, not at the join. After these calls firstNative and secondNative are
    // only addresses and must not be read through.
    ThreadingCalls::Thread_free_internal(first, firstNative);
    ThreadingCalls::Thread_free_internal(second, secondNative);
    ThreadingCalls::Thread_free_internal(second, secondNative); // an address already freed is ignored
    EXPECT_EQ(first->synch_cs.Get(), nullptr);
    g_Go.Destroy();
}

// A thread that has detached keeps its state lock: another thread's name or state call still
// excludes the rest instead of running unguarded (or on a freed lock).
TEST(ThreadingCallsConcurrency, StateLockStillGuardsAThreadThatHasDetached)
{
    AttachedThread caller;
    g_Go = os::Event::Create(true, true);
    ThreadingCalls::ThreadObject* thread = NewThreadObject();
    os::Thread* native = ThreadingCalls::Thread_internal(thread, Body<&ThreadingCallsBody::WaitForGo>());
    ASSERT_TRUE(ThreadingCalls::Join_internal(thread, -1, native));
    // Detaching has cleared the handle by the time the join returns, while the lock must still be
    // there. The two have different lifetimes.
    EXPECT_EQ(thread->system_thread_handle.Get(), nullptr);
    ASSERT_NE(thread->synch_cs.Get(), nullptr);
    // Starts as true, so the check below also fails if the other thread never stores its result.
    bool otherGotTheLock = true;
    {
        // The inner scope holds the lock for the whole life of the other thread, so its single
        // try_lock is certain to meet a held lock.
        Thread::StateLock held(thread);
        // The attempt needs a second thread: tried by the holder it would prove nothing, as a
        // recursive lock would let its owner in again.
        std::thread other([&] {
            otherGotTheLock = thread->synch_cs->try_lock();
            // Given back at once if it was obtained, so a failing run does not leave the lock held
            // by a thread that has ended.
            if (otherGotTheLock)
                thread->synch_cs->unlock();
        });
        other.join();
    }
    EXPECT_FALSE(otherGotTheLock);
    // The thread was never named, so its one setting is still free and works after the thread has
    // ended.
    ThreadingCalls::SetName_internal(thread, String::New("Ended"));
    EXPECT_EQ(String::ToUtf8(ThreadingCalls::GetName_internal(thread)), "Ended");
    ThreadingCalls::Thread_free_internal(thread, native);
    g_Go.Destroy();
}

// The collector's finalizer of an ended thread's object (whose handle its detach cleared) frees
// the native thread the start made, once; the object's lock goes with it.
TEST(ThreadingCallsConcurrency, FinalizingAnEndedThreadFreesItsNativeThread)
{
    AttachedThread caller;
    g_Go = os::Event::Create(true, true);
    // Other tests may leave native threads behind, so the count is compared with this starting
    // value and not with a fixed number.
    const size_t before = Thread::GetManagedNativeThreadCount();
    ThreadingCalls::ThreadObject* thread = NewThreadObject();
    os::Thread* native = ThreadingCalls::Thread_internal(thread, Body<&ThreadingCallsBody::WaitForGo>());
    ASSERT_TRUE(ThreadingCalls::Join_internal(thread, -1, native));
    EXPECT_EQ(thread->system_thread_handle.Get(), nullptr);
    // Ending and detaching do not lower the count; the native thread stays until its object is
    // finalized.
    EXPECT_EQ(Thread::GetManagedNativeThreadCount(), before + 1);
    // Called directly instead of waiting for a collection, which keeps the test repeatable. The
    // object's handle is already null, so the native thread must be found without it.
    thread->FinalizeBody();
    EXPECT_EQ(Thread::GetManagedNativeThreadCount(), before);
    EXPECT_EQ(thread->synch_cs.Get(), nullptr);
    ThreadingCalls::Thread_free_internal(thread, native); // already freed: nothing more
    EXPECT_EQ(Thread::GetManagedNativeThreadCount(), before);
    g_Go.Destroy();
}

TEST(ThreadingCalls, NamesAreSetOnceAndNeverNull)
{
    AttachedThread caller;
    ThreadingCalls::ThreadObject* thread = NewThreadObject();
    EXPECT_EQ(ThreadingCalls::GetName_internal(thread), nullptr);
    // The null is refused without using up the one setting: the name is still null afterwards and
    // "Same" is then accepted.
    EXPECT_EQ(NullParameterOf([&] { ThreadingCalls::SetName_internal(thread, nullptr); }), "value");
    EXPECT_EQ(ThreadingCalls::GetName_internal(thread), nullptr);
    ThreadingCalls::SetName_internal(thread, String::New("Same"));
    // Even equal text is refused. The rule counts settings and does not compare values.
    EXPECT_EQ(ManagedExceptionOf([&] { ThreadingCalls::SetName_internal(thread, String::New("Same")); }),
              "InvalidOperationException: Thread name can only be set once.");
    EXPECT_EQ(String::ToUtf8(ThreadingCalls::GetName_internal(thread)), "Same");
    ThreadingCalls::Thread_free_internal(thread, nullptr);
}

// A kind's store fills its last slot on a fresh thread and afterwards replaces the first slot held;
// the current and UI kinds never see each other's cultures.
TEST(ThreadingCalls, CultureCachesFillTheLastSlotThenReplaceTheFirstHeld)
{
    AttachedThread caller;
    ThreadingCalls::ThreadObject* thread = NewThreadObject();
    EXPECT_EQ(ThreadingCalls::GetCachedCurrentCulture(thread), nullptr);
    EXPECT_EQ(ThreadingCalls::GetCachedCurrentUICulture(thread), nullptr);
    EXPECT_EQ(thread->cached_culture_info.Get(), nullptr) << "a query makes no array";

    // Animals serve as cultures because the cache only keeps references, and the checks compare
    // identity alone.
    auto first = New<zoo::Animal>();
    auto second = New<zoo::Animal>();
    auto interface = New<zoo::Animal>();
    ThreadingCalls::SetCachedCurrentCulture(thread, first);
    // Kept in a local so that later checks can tell a reused array from a new one.
    ArrayOf<ObjectRef>* slots = thread->cached_culture_info;
    ASSERT_NE(slots, nullptr);
    ASSERT_EQ(slots->Length(), 8);
    // The eight slots are split in halves: the current kind uses 0 to 3 and the UI kind 4 to 7.
    // The first store of each kind therefore lands in slot 3 or slot 7.
    EXPECT_EQ(slots->Get(3), first);
    EXPECT_EQ(ThreadingCalls::GetCachedCurrentCulture(thread), first);
    EXPECT_EQ(ThreadingCalls::GetCachedCurrentUICulture(thread), nullptr);
    ThreadingCalls::SetCachedCurrentCulture(thread, second);
    EXPECT_EQ(slots->Get(3), second) << "the held slot is replaced";
    EXPECT_EQ(ThreadingCalls::GetCachedCurrentCulture(thread), second);

    ThreadingCalls::SetCachedCurrentUICulture(thread, interface);
    EXPECT_EQ(thread->cached_culture_info.Get(), slots) << "one array for both kinds";
    EXPECT_EQ(slots->Get(7), interface);
    EXPECT_EQ(ThreadingCalls::GetCachedCurrentUICulture(thread), interface);
    EXPECT_EQ(ThreadingCalls::GetCachedCurrentCulture(thread), second);

    // An earlier slot held: reads and stores both take the first one held.
    slots->Set(1, first);
    // Slots 1 and 3 are both held now. The search goes upward, so slot 1 hides the culture in slot
    // 3.
    EXPECT_EQ(ThreadingCalls::GetCachedCurrentCulture(thread), first);
    // The store takes the same path as the read: slot 1 is the first one held and gets the new
    // culture, while slot 3 keeps second.
    ThreadingCalls::SetCachedCurrentCulture(thread, interface);
    EXPECT_EQ(slots->Get(1), interface);
    EXPECT_EQ(slots->Get(3), second);
    ThreadingCalls::Thread_free_internal(thread, nullptr);
}

namespace
{
// An empty list gives an array of length 0, not null. The serialized cultures treat these two
// differently.
TavrecArray* Bytes(std::initializer_list<uint8_t> values)
{
    auto array = ArrayOf<uint8_t>::New(int32_t(values.size()));
    std::copy(values.begin(), values.end(), array->Data());
    return array;
}

// Takes a copy of the contents. The array must not be null and must hold bytes, since the cast
// checks neither.
std::vector<uint8_t> BytesOf(TavrecArray* array)
{
    auto* bytes = reinterpret_cast<ArrayOf<uint8_t>*>(array);
    return std::vector<uint8_t>(bytes->Data(), bytes->Data() + bytes->Length());
}
}

// The serialized cultures are copies both ways: a change to the array stored or handed out
// changes nothing kept. A thread's copies go when it detaches.
TEST(ThreadingCalls, SerializedCulturesAreCopiesKeptUntilDetach)
{
    AttachedThread caller;
    ThreadingCalls::ThreadObject* thread = NewThreadObject();
    EXPECT_EQ(ThreadingCalls::GetSerializedCurrentCulture(thread), nullptr);
    EXPECT_EQ(ThreadingCalls::GetSerializedCurrentUICulture(thread), nullptr);

    TavrecArray* stored = Bytes({1, 2, 3});
    ThreadingCalls::SetSerializedCurrentCulture(thread, stored);
    // Changes the caller's array from 1, 2, 3 to 9, 2, 3 after the store; the kept bytes must
    // still begin with 1.
    reinterpret_cast<ArrayOf<uint8_t>*>(stored)->Data()[0] = 9;
    TavrecArray* read = ThreadingCalls::GetSerializedCurrentCulture(thread);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(BytesOf(read), (std::vector<uint8_t>{1, 2, 3}));
    // The same check for the way out: writing into a returned array must not reach the kept bytes.
    reinterpret_cast<ArrayOf<uint8_t>*>(read)->Data()[1] = 9;
    EXPECT_NE(ThreadingCalls::GetSerializedCurrentCulture(thread), read) << "a new array each time";
    EXPECT_EQ(BytesOf(ThreadingCalls::GetSerializedCurrentCulture(thread)), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(ThreadingCalls::GetSerializedCurrentUICulture(thread), nullptr) << "the kinds are apart";

    ThreadingCalls::SetSerializedCurrentUICulture(thread, Bytes({}));
    TavrecArray* empty = ThreadingCalls::GetSerializedCurrentUICulture(thread);
    ASSERT_NE(empty, nullptr) << "an empty culture is stored, not none";
    EXPECT_EQ(empty->maxLength, 0);
    // A shorter value replaces a longer one. The length must drop from 3 to 1, or the old 2 and 3
    // would be read back after the 7.
    ThreadingCalls::SetSerializedCurrentCulture(thread, Bytes({7}));
    EXPECT_EQ(BytesOf(ThreadingCalls::GetSerializedCurrentCulture(thread)), (std::vector<uint8_t>{7}));
    EXPECT_EQ(thread->serialized_culture_info_len, 1);
    ThreadingCalls::SetSerializedCurrentCulture(thread, nullptr);
    EXPECT_EQ(ThreadingCalls::GetSerializedCurrentCulture(thread), nullptr) << "null clears";
    // The empty UI culture is still stored at this point, so this call has something to free.
    ThreadingCalls::Thread_free_internal(thread, nullptr);
    EXPECT_EQ(thread->serialized_ui_culture_info.Get(), nullptr) << "the finalizer frees them";

    ThreadingCalls::ThreadObject* ended = nullptr;
    // The attachment ends with the lambda's scope, so the join also guarantees that the detach is
    // over before the kept pointer is read.
    std::thread other([&] {
        AttachedThread attached;
        ended = attached.Object();
        ThreadingCalls::SetSerializedCurrentCulture(ended, Bytes({4, 5}));
        ThreadingCalls::SetSerializedCurrentUICulture(ended, Bytes({6}));
    });
    other.join();
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ThreadingCalls::GetSerializedCurrentCulture(ended), nullptr);
    EXPECT_EQ(ThreadingCalls::GetSerializedCurrentUICulture(ended), nullptr);
    EXPECT_EQ(ended->serialized_culture_info_len, 0);
}

TEST(ThreadingCalls, CurrentThreadIsTheAttachedObjectAndIdsCountUp)
{
    AttachedThread caller;
    EXPECT_EQ(ThreadingCalls::CurrentThread_internal(), caller.Object());
    // The counter is shared, so the test takes whatever number comes first. The next being one
    // higher relies on no other thread asking in between.
    const int32_t first = ThreadingCalls::GetNewManagedId_internal();
    EXPECT_GE(first, 1);
    EXPECT_EQ(ThreadingCalls::GetNewManagedId_internal(), first + 1);
}

TEST(ThreadingCalls, SleepOfZeroReturnsAndClearsTheWaitMark)
{
    AttachedThread caller;
    ThreadingCalls::Sleep_internal(0);
    EXPECT_EQ(ThreadingCalls::GetState(caller.Object()) & Thread::kStateWaitSleepJoin, 0);
}

TEST(ThreadingCalls, AbortAndSuspendAreUnsupportedWithTheirReasons)
{
    struct Case
    {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"System.Threading.Thread::ResetAbort_internal()", "Thread(91) : Unsupported internal call for TAVREC:Thread::ResetAbort_internal - \"Thread abortion"},
        {"System.Threading.Thread::Resume_internal()", "Thread(372) : Unsupported internal call for TAVREC:Thread::Resume_internal - \"Thread suspension"},
    };
    AttachedThread caller;
    for (const Case& c : cases)
    {
        // The table gives an untyped address, so this signature must match the function found. The
        // thread object is passed as the instance the managed method is called on.
        auto call = reinterpret_cast<void (*)(ThreadingCalls::ThreadObject*)>(const_cast<void*>(FindImplementedCall(c.key)));
        ASSERT_NE(call, nullptr) << c.key;
        const std::string raised = ManagedExceptionOf([&] { call(caller.Object()); });
        // Only the opening of the message is listed in the table, so it is searched for instead of
        // being compared whole.
        EXPECT_NE(raised.find(c.expected), std::string::npos) << raised;
    }
}

TEST(ThreadingCallsConcurrency, MonitorCallsGuardTheObjectAndRefuseNull)
{
    AttachedThread caller;
    // Serves only as something to lock; its methods are not called.
    TavrecObjectHeader* object = New<ThreadingCallsBody>();
    EXPECT_FALSE(ThreadingCalls::Monitor_test_synchronised(object));
    ThreadingCalls::MonitorEnter(object);
    EXPECT_TRUE(ThreadingCalls::Monitor_test_synchronised(object));
    bool otherGotIt = true;
    std::thread other([&] {
        // The competing thread attaches first, because a monitor is owned by a managed thread.
        AttachedThread scope;
        // A limit of 0 makes the call return at once. A blocking enter would hang the join, as
        // this test keeps the lock.
        otherGotIt = ThreadingCalls::Monitor_try_enter(object, 0);
    });
    other.join();
    EXPECT_FALSE(otherGotIt);
    EXPECT_FALSE(ThreadingCalls::Monitor_wait(object, 1)); // nobody pulses: times out, lock taken back
    EXPECT_TRUE(ThreadingCalls::Monitor_test_synchronised(object));
    ThreadingCalls::MonitorExit(object);
    EXPECT_FALSE(ThreadingCalls::Monitor_test_synchronised(object));
    // The one enter has been matched by one exit, so this second exit comes from a thread that no
    // longer owns the monitor.
    EXPECT_EQ(ManagedExceptionOf([&] { ThreadingCalls::MonitorExit(object); }).rfind("SynchronizationLockException", 0), 0u);

    // Each entry point must check its argument itself, and each must name the parameter "obj".
    const std::vector<std::function<void()>> withNull = {
        [] { ThreadingCalls::MonitorEnter(nullptr); },
        [] { ThreadingCalls::MonitorExit(nullptr); },
        [] { ThreadingCalls::Monitor_try_enter(nullptr, 0); },
        [] { ThreadingCalls::Monitor_test_synchronised(nullptr); },
        [] { ThreadingCalls::Monitor_pulse(nullptr); },
        [] { ThreadingCalls::Monitor_pulse_all(nullptr); },
        [] { ThreadingCalls::Monitor_wait(nullptr, 0); },
    };
    for (const auto& call : withNull)
    {
        EXPECT_EQ(NullParameterOf(call), "obj");
    }
}

TEST(ThreadingCalls, InterlockedOperationsReturnWhatTheClassLibraryExpects)
{
    int32_t i32 = 5;
    // The old value is returned whether or not the swap happens, so a caller learns the outcome by
    // comparing it with the comparand: 5 is not 4, and nothing is stored.
    EXPECT_EQ(ThreadingCalls::CompareExchange32(&i32, 9, 4), 5); // differs from the comparand
    EXPECT_EQ(i32, 5);
    EXPECT_EQ(ThreadingCalls::CompareExchange32(&i32, 9, 5), 5);
    EXPECT_EQ(i32, 9);
    EXPECT_EQ(ThreadingCalls::Exchange32(&i32, -1), 9);
    // Add returns the new value, -1 + 3 = 2, while the exchange calls return the old one.
    EXPECT_EQ(ThreadingCalls::Add32(&i32, 3), 2);

    // Bit 40 lies outside the low 32 bits, so an operation that handled only half of the value
    // would be noticed.
    int64_t i64 = int64_t(1) << 40;
    EXPECT_EQ(ThreadingCalls::CompareExchange64(&i64, 7, int64_t(1) << 40), int64_t(1) << 40);
    EXPECT_EQ(ThreadingCalls::Exchange64(&i64, INT64_MAX), 7);
    EXPECT_EQ(ThreadingCalls::Add64(&i64, 1), INT64_MIN); // wraps as the class library's does
    EXPECT_EQ(ThreadingCalls::Read64(&i64), INT64_MIN);

    // Floating-point forms compare bit patterns: a NaN matches itself, 0.0 does not match -0.0.
    double d = std::nan("");
    // As numbers, a NaN is unequal to itself and the swap would never happen. Compared as bits it
    // matches, so 1.5 is stored and the old NaN returned.
    EXPECT_TRUE(std::isnan(ThreadingCalls::CompareExchangeDouble(&d, 1.5, d)));
    EXPECT_EQ(d, 1.5);
    float f = 0.0f;
    // The two zeros are equal as numbers but differ in the sign bit, so 2.0 is not stored and f
    // stays 0.0.
    EXPECT_EQ(ThreadingCalls::CompareExchangeSingle(&f, 2.0f, -0.0f), 0.0f);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(ThreadingCalls::ExchangeSingle(&f, 3.0f), 0.0f);
    EXPECT_EQ(ThreadingCalls::ExchangeDouble(&d, 4.0), 1.5);

    int marker = 0;
    void* pointer = nullptr;
    EXPECT_EQ(ThreadingCalls::CompareExchangePointer(&pointer, &marker, nullptr), nullptr);
    EXPECT_EQ(ThreadingCalls::ExchangePointer(&pointer, nullptr), &marker);
    EXPECT_EQ(pointer, nullptr);
}

TEST(ThreadingCallsConcurrency, InterlockedIncrementsFromManyThreadsAreNeverLost)
{
    // The functions are looked up by managed signature, as Int32 and Int64 forms share one method
    // name. Each cast must have the width its key names.
    auto increment = reinterpret_cast<int32_t (*)(int32_t*)>(const_cast<void*>(FindImplementedCall("System.Threading.Interlocked::Increment(System.Int32&)")));
    auto decrement = reinterpret_cast<int64_t (*)(int64_t*)>(const_cast<void*>(FindImplementedCall("System.Threading.Interlocked::Decrement(System.Int64&)")));
    ASSERT_NE(increment, nullptr);
    ASSERT_NE(decrement, nullptr);
    constexpr int kThreads = 4;
    constexpr int kEach = 10000;
    int32_t up = 0;
    int64_t down = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i)
            {
                increment(&up);
                decrement(&down);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    // Four threads of 10000 steps give 40000 and -40000. The variables can be read plainly because
    // all the threads have been joined.
    EXPECT_EQ(up, kThreads * kEach);
    EXPECT_EQ(down, -kThreads * kEach);
}

TEST(ThreadingCalls, PoolLimitCallsReportWithoutChangingThePools)
{
    // Starts at -1 so that a call which writes nothing would fail the comparison.
    int32_t worker = -1;
    int32_t io = -1;
    ThreadingCalls::GetMaxThreads(&worker, &io);
    const ThreadPool::Limits limits = ThreadPool::GetLimits();
    EXPECT_EQ(worker, limits.workerMaximum);
    EXPECT_EQ(io, limits.ioMaximum);
    ThreadingCalls::GetMinThreads(&worker, nullptr); // an out-argument not given is not written
    EXPECT_EQ(worker, limits.workerMinimum);

    EXPECT_TRUE(ThreadingCalls::SetMaxThreads(limits.workerMaximum, limits.ioMaximum));
    // Asking for the present maximum succeeds, but one more than it is refused, as is a negative
    // I/O limit.
    EXPECT_FALSE(ThreadingCalls::SetMaxThreads(limits.workerMaximum + 1, limits.ioMaximum));
    EXPECT_FALSE(ThreadingCalls::SetMaxThreads(limits.workerMaximum, -1));
    EXPECT_FALSE(ThreadingCalls::SetMinThreads(0, 1000));
    EXPECT_TRUE(ThreadingCalls::SetMinThreads(1000, 1000));
    // limits was taken before the set calls, so these comparisons show that the accepted requests
    // left the maxima as they were.
    ThreadingCalls::GetMaxThreads(&worker, &io);
    EXPECT_EQ(worker, limits.workerMaximum);
    EXPECT_EQ(io, limits.ioMaximum);
}
