#pragma once
// Helpers for tests that run managed code on threads of their own.

#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/Threads.h"

#include <condition_variable>
#include <mutex>
#include <string>

namespace ovrintest
{
// Attaches the calling thread for the scope (as an engine thread would) and detaches it after,
// unless it was attached already.
class AttachedThread
{
public:
    AttachedThread()
        : m_WasAttached(tavrec::vm::Thread::Current() != nullptr), m_Thread(tavrec::vm::Thread::AttachCurrent())
    {
    }
    ~AttachedThread()
    {
        if (!m_WasAttached)
            tavrec::vm::Thread::Detach(m_Thread);
    }
    AttachedThread(const AttachedThread&) = delete;
    AttachedThread& operator=(const AttachedThread&) = delete;
    tavrec::vm::Thread::ThreadObject* Object() const { return m_Thread; }

private:
    bool m_WasAttached;
    tavrec::vm::Thread::ThreadObject* m_Thread; // managed-pointer-lint: allowed (attached threads are in the scanned list)
};

// A counter threads wait on until it reaches a value: a handshake without sleeps.
class Latch
{
public:
    void Add(int amount = 1)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Count += amount;
        m_Changed.notify_all();
    }
    void WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Count >= count; });
    }
    int Count()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Count;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Count = 0;
};

// The class name and message of the managed exception the call throws; empty when none.
template <class Call>
std::string ManagedExceptionOf(Call call)
{
    try
    {
        call();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        TavrecException* exception = wrapper.GetException();
        std::string text = std::string(exception->klass->name) + ": ";
        if (exception->message != nullptr)
            text += tavrec::vm::String::ToUtf8(exception->message);
        return text;
    }
    return {};
}
}
