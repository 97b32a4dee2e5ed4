#include "libtavrec/os/WaitObject.h"

#include "libtavrec/os/Thread.h"
#include "libtavrec/os/Time.h"

#include <cerrno>
#include <ctime>

namespace tavrec::os
{
// Taken alone: by Destroy and by the wake-up of a thread that callbacks were queued to.
static pthread_mutex_t g_WaitLock = PTHREAD_MUTEX_INITIALIZER;

WaitObject* WaitObject::Create(WaitKind kind, uint32_t initialState)
{
    WaitObject* object = kind == kWaitKindMutex       ? new MutexWaitObject()
                         : kind == kWaitKindSemaphore ? new SemaphoreWaitObject()
                                                      : new WaitObject();
    object->kind = kind;
    object->state = initialState;
    object->waiters = 0;
    pthread_mutex_init(&object->lock, nullptr);
    // Time-outs are measured on the monotonic clock so that a change of the calendar time cannot
    // cut a wait short or stretch it.
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&object->condition, &attributes);
    pthread_condattr_destroy(&attributes);
    return object;
}

void WaitObject::Destroy(WaitObject* object)
{
    if (object == nullptr)
        return;
    pthread_mutex_lock(&g_WaitLock);
    pthread_mutex_destroy(&object->lock);
    pthread_cond_destroy(&object->condition);
    pthread_mutex_unlock(&g_WaitLock);
    if (object->kind == kWaitKindMutex)
        delete static_cast<MutexWaitObject*>(object);
    else if (object->kind == kWaitKindSemaphore)
        delete static_cast<SemaphoreWaitObject*>(object);
    else
        delete object;
}

bool WaitObject::WakeMarkedWaiter(const std::atomic<WaitObject*>& waitingOn)
{
    pthread_mutex_lock(&g_WaitLock);
    WaitObject* object = waitingOn.load();
    if (object != nullptr)
    {
        // Under the object's lock, so the broadcast cannot fall between the waiter's last look at
        // its queue and its condition wait.
        pthread_mutex_lock(&object->lock);
        pthread_cond_broadcast(&object->condition);
        pthread_mutex_unlock(&object->lock);
    }
    pthread_mutex_unlock(&g_WaitLock);
    return object != nullptr;
}

namespace
{
// Keeps the object's lock and the thread's waiting-on mark straight on every way out of a wait,
// including a queued callback that throws (a thread interruption does).
class WaitScope
{
public:
    WaitScope(WaitObject& object, NativeThread& thread) : m_Object(object), m_Thread(thread) { Lock(); }
    ~WaitScope()
    {
        if (m_Marked)
            m_Thread.waitingOn.store(nullptr);
        if (m_Locked)
            pthread_mutex_unlock(&m_Object.lock);
    }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

    void Lock()
    {
        pthread_mutex_lock(&m_Object.lock);
        m_Locked = true;
    }
    void Unlock()
    {
        m_Locked = false;
        pthread_mutex_unlock(&m_Object.lock);
    }
    void MarkWaiting()
    {
        m_Thread.waitingOn.store(&m_Object);
        m_Marked = true;
    }

private:
    WaitObject& m_Object;
    NativeThread& m_Thread;
    bool m_Locked = false;
    bool m_Marked = false;
};

// Now plus the time-out on the monotonic clock, to the nanosecond: a deadline built from a
// millisecond tick would end waits up to a millisecond early.
timespec DeadlineAfter(uint32_t timeoutMs)
{
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const uint64_t nanoseconds = uint64_t(deadline.tv_nsec) + uint64_t(timeoutMs % 1000) * 1000000;
    deadline.tv_sec += static_cast<time_t>(timeoutMs / 1000 + nanoseconds / 1000000000);
    deadline.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    return deadline;
}
}

WaitStatus WaitObject::Wait(uint32_t timeoutMs, bool alertable)
{
    Thread* self = Thread::GetCurrent();
    if (timeoutMs != 0 && alertable)
        self->RunQueuedCallbacks();

    const bool infinite = timeoutMs == kInfiniteTimeout;
    const timespec deadline = infinite ? timespec{} : DeadlineAfter(timeoutMs);
    WaitScope scope(*this, *self->Native());
    // Signalled at entry: taken at once, with no callback run in between that could take it first.
    // A zero time-out never touches the queue.
    if (state != 0)
        return Take();
    if (timeoutMs == 0)
        return kWaitTimedOut;
    // Marked before the first look at the queue, so a callback queued from now on wakes the wait.
    if (alertable)
        scope.MarkWaiting();

    // Callbacks run with the object unlocked, so one may signal this object or throw; the object is
    // taken only after the last check for callbacks, under the lock.
    WaitStatus result = kWaitSignalled;
    bool ended = false;
    for (;;)
    {
        if (alertable && self->HasQueuedCallbacks())
        {
            scope.Unlock();
            self->RunQueuedCallbacks();
            scope.Lock();
            continue;
        }
        if (ended)
            return result;
        if (state != 0)
            break;
        waiters += 1;
        const int error = infinite ? pthread_cond_wait(&condition, &lock) : pthread_cond_timedwait(&condition, &lock, &deadline);
        waiters -= 1;
        if (error != 0)
        {
            result = error == ETIMEDOUT ? kWaitTimedOut : kWaitFailed;
            ended = true;
        }
    }
    return Take();
}

WaitStatus WaitObject::Take()
{
    switch (kind)
    {
    case kWaitKindMutex:
    case kWaitKindAutoResetEvent:
        state = 0;
        break;
    case kWaitKindManualResetEvent:
        break;
    case kWaitKindSemaphore:
        state -= 1;
        // A post wakes one waiter; each taker passes the wake-up on while the count lasts.
        if (state > 0 && waiters != 0)
            pthread_cond_signal(&condition);
        break;
    }
    return kWaitSignalled;
}
}
