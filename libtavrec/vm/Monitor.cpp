// Object locks over monitor records: lock-free attach, hand-over and detach, waits on per-record
// semaphores and per-waiter events.

#include "libtavrec/vm/Monitor.h"

#include "libtavrec/os/Event.h"
#include "libtavrec/os/Semaphore.h"
#include "libtavrec/os/Thread.h"
#include "libtavrec/os/Time.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace tavrec::vm
{
namespace
{
constexpr int kFreeListPopAttempts = 5;
// Looks at a held lock before a contended entry counts itself and sleeps (tens of microseconds).
constexpr int32_t kEntrySpins = 2000;
constexpr uint32_t kDetachWaitMs = 5000;
constexpr uint32_t kSemaphoreMaximum = 0x7FFFFFFF;

// Records and nodes are never freed: each is also on a list of every one made, whose untagged
// links keep them visibly reachable (the free lists' heads carry a change count in their bits).
template <class T>
void AddToEveryMade(std::atomic<T*>& head, T* item)
{
    T* first = head.load(std::memory_order_relaxed);
    do
        item->everyMadeLink = first;
    while (!head.compare_exchange_weak(first, item, std::memory_order_release, std::memory_order_relaxed));
}

struct MonitorWaitNode
{
    MonitorWaitNode* freeLink = nullptr;
    MonitorWaitNode* everyMadeLink = nullptr;
    std::atomic<MonitorWaitNode*> next{nullptr};
    os::Event event = os::Event::Create(false, false);
};

// A lock-free stack of records that are never freed. The head carries a 16-bit change count in
// the address bits the platform leaves unused, so a pop that raced with a pop and a push of the
// same record fails its compare-and-swap instead of linking a record that is in use.
template <class T>
class FreeList
{
public:
    T* Pop(int attempts)
    {
        uintptr_t head = m_Head.load(std::memory_order_acquire);
        for (int i = 0; i < attempts; ++i)
        {
            T* top = Address(head);
            if (top == nullptr)
                return nullptr;
            T* next = __atomic_load_n(&top->freeLink, __ATOMIC_RELAXED);
            if (m_Head.compare_exchange_weak(head, Tagged(next, head), std::memory_order_acq_rel, std::memory_order_acquire))
                return top;
        }
        return nullptr;
    }
    void Push(T* item)
    {
        uintptr_t head = m_Head.load(std::memory_order_relaxed);
        do
            __atomic_store_n(&item->freeLink, Address(head), __ATOMIC_RELAXED);
        while (!m_Head.compare_exchange_weak(head, Tagged(item, head), std::memory_order_release, std::memory_order_relaxed));
    }

private:
    static constexpr int kAddressBits = 48;
    static constexpr uintptr_t kAddressMask = (uintptr_t{1} << kAddressBits) - 1;
    static T* Address(uintptr_t head) { return reinterpret_cast<T*>(head & kAddressMask); }
    static uintptr_t Tagged(T* item, uintptr_t previous)
    {
        const uintptr_t count = (previous >> kAddressBits) + 1;
        return (count << kAddressBits) | reinterpret_cast<uintptr_t>(item);
    }
    std::atomic<uintptr_t> m_Head{0};
};
}
}

struct TavrecMonitor
{
    TavrecMonitor* freeLink = nullptr;
    TavrecMonitor* everyMadeLink = nullptr;
    std::atomic<uint64_t> owner{0};
    int32_t recursion = 1; // changed only by the owner
    tavrec::os::Semaphore entrySemaphore = tavrec::os::Semaphore::Create(0, tavrec::vm::kSemaphoreMaximum);
    std::atomic<int32_t> entering{0};
    tavrec::os::Event flushEvent = tavrec::os::Event::Create(false, false);
    std::atomic<tavrec::vm::MonitorWaitNode*> waiters{nullptr};
};

namespace tavrec::vm
{
namespace
{
FreeList<TavrecMonitor> s_FreeRecords;
FreeList<MonitorWaitNode> s_FreeNodes;
std::atomic<TavrecMonitor*> s_EveryRecord{nullptr};
std::atomic<MonitorWaitNode*> s_EveryNode{nullptr};

// Each thread keeps the last record it released, so a lock taken and released in turn by one
// thread touches no shared list; the record goes back to the free list when the thread ends.
struct RecordCache
{
    TavrecMonitor* record = nullptr;
    ~RecordCache()
    {
        if (record != nullptr)
            s_FreeRecords.Push(record);
    }
};
thread_local RecordCache t_RecordCache;

TavrecMonitor* TakeRecord()
{
    if (TavrecMonitor* cached = t_RecordCache.record)
    {
        t_RecordCache.record = nullptr;
        return cached;
    }
    if (TavrecMonitor* record = s_FreeRecords.Pop(kFreeListPopAttempts))
        return record;
    auto* record = new TavrecMonitor();
    AddToEveryMade(s_EveryRecord, record);
    return record;
}

void ReleaseRecord(TavrecMonitor* record)
{
    if (t_RecordCache.record == nullptr)
        t_RecordCache.record = record;
    else
        s_FreeRecords.Push(record);
}

TavrecMonitor* LoadMonitor(TavrecObjectHeader* object)
{
    return __atomic_load_n(&object->monitor, __ATOMIC_ACQUIRE);
}

bool CompareAndSwapMonitor(TavrecObjectHeader* object, TavrecMonitor* expected, TavrecMonitor* desired)
{
    return __atomic_compare_exchange_n(&object->monitor, &expected, desired, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
}

uint64_t Self()
{
    return os::Thread::CurrentThreadId();
}

Monitor::Hooks s_Hooks;

[[noreturn]] void ThrowLockException(const char* message)
{
    if (s_Hooks.raiseLockError != nullptr)
        s_Hooks.raiseLockError(message);
    std::fprintf(stderr, "fatal: %s (the runtime is not started)\n", message);
    std::abort();
}

// Whether a blocking wait delivers interruptions and queued callbacks (which may raise) or leaves
// them queued for a later one.
enum class Interruptible
{
    Yes,
    No,
};

// WaitSleepJoin on the calling thread for the scope of a blocking wait.
class WaitState
{
public:
    explicit WaitState(Interruptible interruptible)
        : m_Token(s_Hooks.beginWait != nullptr ? s_Hooks.beginWait(interruptible == Interruptible::Yes) : nullptr)
    {
    }
    ~WaitState()
    {
        if (s_Hooks.endWait != nullptr)
            s_Hooks.endWait(m_Token);
    }
    WaitState(const WaitState&) = delete;
    WaitState& operator=(const WaitState&) = delete;

private:
    void* m_Token;
};

// The record the calling thread owns; raises SynchronizationLockException otherwise.
TavrecMonitor* OwnedRecord(TavrecObjectHeader* object)
{
    TavrecMonitor* record = LoadMonitor(object);
    if (record == nullptr)
        ThrowLockException("Object is not locked.");
    if (record->owner.load() != Self())
        ThrowLockException("Object has not been locked by this thread.");
    return record;
}

// Counts the thread as entering a record and marks it WaitSleepJoin, undone on every way out
// (an interruption raises inside the wait).
class EnteringScope
{
public:
    EnteringScope(TavrecMonitor* record, Interruptible interruptible)
        : m_Record(record), m_State(interruptible)
    {
        m_Record->entering.fetch_add(1);
    }
    ~EnteringScope()
    {
        if (m_Counted)
            Leave();
    }
    EnteringScope(const EnteringScope&) = delete;
    EnteringScope& operator=(const EnteringScope&) = delete;
    // Returns the count before leaving.
    int32_t Leave()
    {
        m_Counted = false;
        return m_Record->entering.fetch_sub(1);
    }

private:
    TavrecMonitor* m_Record;
    bool m_Counted = true;
    WaitState m_State;
};

std::atomic<uint64_t (*)()> s_SeamNowMs{nullptr};
std::atomic<os::WaitStatus (*)(os::Semaphore&, uint32_t)> s_SeamWaitForRelease{nullptr};

uint64_t NowMs()
{
    uint64_t (*now)() = s_SeamNowMs.load(std::memory_order_relaxed);
    return now != nullptr ? now() : os::Time::MonotonicMs();
}

os::WaitStatus WaitForRelease(TavrecMonitor* record, uint32_t timeoutMs, Interruptible interruptible)
{
    os::WaitStatus (*wait)(os::Semaphore&, uint32_t) = s_SeamWaitForRelease.load(std::memory_order_relaxed);
    return wait != nullptr ? wait(record->entrySemaphore, timeoutMs)
                           : record->entrySemaphore.Wait(timeoutMs, interruptible == Interruptible::Yes);
}

// Milliseconds left until the deadline; 0 once it has passed.
uint32_t RemainingMs(uint64_t deadlineMs)
{
    const uint64_t now = NowMs();
    return now >= deadlineMs ? 0 : static_cast<uint32_t>(deadlineMs - now);
}

// Tells the processor this thread is spinning (the other hardware thread of the core runs on).
inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Locks are mostly held briefly: true when the hold of record on object ended within a short
// spin. Only reads, uncounted: the owner's exit then detaches the record as when nobody waits, and
// posts nothing; a record detached and reused meanwhile is no longer the object's, which ends it.
bool SpinWhileHeld(TavrecObjectHeader* object, TavrecMonitor* record)
{
    for (int32_t i = 0; i < kEntrySpins; ++i)
    {
        if (LoadMonitor(object) != record || record->owner.load(std::memory_order_relaxed) == 0)
            return true;
        CpuRelax();
    }
    return false;
}

enum class EnterResult
{
    Owned,
    TimedOut,
    Retry,
};

// One attempt on a record another thread holds.
EnterResult EnterContended(TavrecObjectHeader* object, TavrecMonitor* record, bool infinite, uint64_t deadlineMs, uint64_t self,
                           Interruptible interruptible)
{
    EnteringScope entering(record, interruptible);
    while (LoadMonitor(object) == record)
    {
        uint64_t free = 0;
        if (record->owner.load() == 0 && record->owner.compare_exchange_strong(free, self))
            return EnterResult::Owned;
        const uint32_t waitMs = infinite ? os::kInfiniteTimeout : RemainingMs(deadlineMs);
        if (waitMs == 0 || WaitForRelease(record, waitMs, interruptible) == os::kWaitTimedOut)
        {
            // The last one to give up takes a monitor that became free meanwhile. Still counted,
            // so the record cannot have been detached while its owner is 0.
            uint64_t expected = 0;
            const bool taken = record->entering.load() == 1 && record->owner.compare_exchange_strong(expected, self);
            entering.Leave();
            return taken ? EnterResult::Owned : EnterResult::TimedOut;
        }
    }
    // The last owner detached the record while this thread counted on it: tell the owner, retry.
    entering.Leave();
    record->flushEvent.Set();
    return EnterResult::Retry;
}

MonitorWaitNode* TakeWaitNode()
{
    if (MonitorWaitNode* node = s_FreeNodes.Pop(kFreeListPopAttempts))
        return node;
    auto* node = new MonitorWaitNode();
    AddToEveryMade(s_EveryNode, node);
    return node;
}

// Removes the node from the record's waiter list when a pulse has not taken it; the caller owns the lock.
void UnlinkWaiter(TavrecMonitor* record, MonitorWaitNode* node)
{
    MonitorWaitNode* head = record->waiters.load();
    if (head == node)
    {
        record->waiters.store(node->next.load());
        return;
    }
    for (MonitorWaitNode* previous = head; previous != nullptr; previous = previous->next.load())
        if (previous->next.load() == node)
        {
            previous->next.store(node->next.load());
            return;
        }
}

MonitorWaitNode* PopWaiter(TavrecMonitor* record)
{
    MonitorWaitNode* head = record->waiters.load();
    while (head != nullptr && !record->waiters.compare_exchange_weak(head, head->next.load()))
    {
    }
    if (head != nullptr)
        head->next.store(nullptr);
    return head;
}
}

namespace
{
bool EnterWithin(TavrecObjectHeader* object, int32_t timeoutMs, Interruptible interruptible)
{
    const uint64_t self = Self();
    const bool infinite = timeoutMs < 0;
    // One deadline for the whole call: a thread woken many times still waits no longer in all.
    const uint64_t deadlineMs = infinite ? 0 : NowMs() + static_cast<uint64_t>(timeoutMs);
    bool spun = false; // once per entry, not after each wake-up
    for (;;)
    {
        TavrecMonitor* record = LoadMonitor(object);
        if (record == nullptr)
        {
            TavrecMonitor* fresh = TakeRecord();
            fresh->recursion = 1;
            fresh->owner.store(self, std::memory_order_relaxed); // published by the word's compare-and-swap
            if (CompareAndSwapMonitor(object, nullptr, fresh))
                return true;
            fresh->owner.store(0);
            ReleaseRecord(fresh);
            continue;
        }
        if (record->owner.load() == self)
        {
            record->recursion += 1;
            return true;
        }
        if (timeoutMs == 0)
            return false;
        if (!spun)
        {
            spun = true;
            if (SpinWhileHeld(object, record))
                continue;
        }
        switch (EnterContended(object, record, infinite, deadlineMs, self, interruptible))
        {
        case EnterResult::Owned:
            return true;
        case EnterResult::TimedOut:
            return false;
        case EnterResult::Retry:
            if (!infinite && RemainingMs(deadlineMs) == 0)
                return false;
            break;
        }
    }
}
}

bool Monitor::Enter(TavrecObjectHeader* object, int32_t timeoutMs)
{
    return EnterWithin(object, timeoutMs, Interruptible::Yes);
}

void Monitor::Exit(TavrecObjectHeader* object)
{
    TavrecMonitor* record = OwnedRecord(object);
    if (record->recursion > 1)
    {
        record->recursion -= 1;
        return;
    }
    if (record->entering.load() != 0 || record->waiters.load() != nullptr)
    {
        // Release first, then look for entering threads: one counts itself before it reads the
        // owner, so it either sees the release or is counted here and posted. Looking first lost
        // the wake-up of a thread that counted itself between the look and the release.
        record->owner.store(0);
        if (record->entering.load() != 0)
            record->entrySemaphore.Post(1);
        return;
    }
    while (!CompareAndSwapMonitor(object, record, nullptr))
    {
    }
    // Threads that counted on the record before it was detached must notice before it is reused.
    bool waited = false;
    while (int32_t entering = record->entering.load())
    {
        record->entrySemaphore.Post(static_cast<uint32_t>(entering));
        record->flushEvent.Wait(kDetachWaitMs, false);
        waited = true;
    }
    // An entering thread sets the event only after counting itself, so without a wait here it
    // can only be set by a thread that already left; the next detach that waits resets it.
    if (waited)
        record->flushEvent.Reset();
    record->owner.store(0, std::memory_order_release);
    ReleaseRecord(record);
}

void Monitor::Pulse(TavrecObjectHeader* object)
{
    TavrecMonitor* record = OwnedRecord(object);
    if (MonitorWaitNode* node = PopWaiter(record))
        node->event.Set();
}

void Monitor::PulseAll(TavrecObjectHeader* object)
{
    TavrecMonitor* record = OwnedRecord(object);
    while (MonitorWaitNode* node = PopWaiter(record))
        node->event.Set();
}

bool Monitor::Wait(TavrecObjectHeader* object, int32_t timeoutMs)
{
    TavrecMonitor* record = OwnedRecord(object);
    const int32_t recursion = record->recursion;
    record->recursion = 1;
    MonitorWaitNode* node = nullptr;
    bool timedOut = false;
    std::exception_ptr thrown;
    if (timeoutMs != 0)
    {
        node = TakeWaitNode();
        node->next.store(record->waiters.load());
        record->waiters.store(node);
        Exit(object);
        try
        {
            WaitState state(Interruptible::Yes);
            const uint32_t waitMs = timeoutMs < 0 ? os::kInfiniteTimeout : static_cast<uint32_t>(timeoutMs);
            timedOut = node->event.Wait(waitMs, true) == os::kWaitTimedOut;
        }
        catch (...)
        {
            thrown = std::current_exception();
        }
    }
    else
    {
        Exit(object);
    }
    // Taken back uninterruptibly: an interruption or an abort raised here would leave without the
    // lock and with the node still queued, so that the next pulse went to a thread no longer waiting.
    EnterWithin(object, kInfinite, Interruptible::No);
    TavrecMonitor* now = LoadMonitor(object);
    now->recursion = recursion;
    if (node != nullptr)
    {
        UnlinkWaiter(now, node);
        node->next.store(nullptr);
        node->event.Reset();
        s_FreeNodes.Push(node);
        // Delivered now, with the lock held again: what was queued while the lock was taken back
        // (an abort raised here goes before an interruption held from the wait).
        os::Thread::GetCurrent()->RunQueuedCallbacks();
    }
    if (thrown)
        std::rethrow_exception(thrown);
    return !timedOut;
}

void Monitor::SetHooks(const Hooks& hooks)
{
    s_Hooks = hooks;
}

void Monitor::SetEntryWaitSeam(const EntryWaitSeam& seam)
{
    s_SeamNowMs.store(seam.nowMs);
    s_SeamWaitForRelease.store(seam.waitForRelease);
}

bool Monitor::IsLocked(TavrecObjectHeader* object)
{
    TavrecMonitor* record = LoadMonitor(object);
    return record != nullptr && record->owner.load() != 0;
}

int32_t Monitor::GetRecursion(TavrecObjectHeader* object)
{
    TavrecMonitor* record = LoadMonitor(object);
    return record != nullptr && record->owner.load() == Self() ? record->recursion : 0;
}

int32_t Monitor::GetEnteringCount(TavrecObjectHeader* object)
{
    TavrecMonitor* record = LoadMonitor(object);
    return record != nullptr ? record->entering.load() : 0;
}
}
