#pragma once
// Helpers for the operating-system layer's tests: a runtime thread running a lambda, and a bounded
// wait for a condition that another thread makes true.

#include "libtavrec/os/Thread.h"
#include "libtavrec/os/WaitObject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace tavrectest
{
// Runs body on a thread started by the layer; the destructor joins and destroys it.
class RuntimeThread
{
public:
    explicit RuntimeThread(std::function<void()> body)
        : m_Body(std::move(body)), m_Thread(tavrec::os::Thread::Create())
    {
        EXPECT_EQ(0, m_Thread->Run(&RuntimeThread::Enter, this));
    }
    ~RuntimeThread()
    {
        m_Thread->Join();
        tavrec::os::Thread::Destroy(m_Thread);
    }
    RuntimeThread(const RuntimeThread&) = delete;
    RuntimeThread& operator=(const RuntimeThread&) = delete;

    // True when the body has returned within the time.
    bool JoinWithin(uint32_t ms) { return m_Thread->Join(ms) == 0; }
    tavrec::os::Thread* Get() const { return m_Thread; }

private:
    static void Enter(void* self) { static_cast<RuntimeThread*>(self)->m_Body(); }
    std::function<void()> m_Body;
    tavrec::os::Thread* m_Thread;
};

// Polls until the condition holds or ten seconds pass; the outcome never depends on the timing.
inline bool WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline uint32_t Waiters(tavrec::os::WaitObject* object)
{
    pthread_mutex_lock(&object->lock);
    const uint32_t waiters = object->waiters;
    pthread_mutex_unlock(&object->lock);
    return waiters;
}

inline uint32_t State(tavrec::os::WaitObject* object)
{
    pthread_mutex_lock(&object->lock);
    const uint32_t state = object->state;
    pthread_mutex_unlock(&object->lock);
    return state;
}
}
