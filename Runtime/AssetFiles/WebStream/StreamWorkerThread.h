#pragma once
// The thread a download decodes on. A small seam of its own until downloads move to the engine's
// thread class; it only starts a routine and joins it.

#include <thread>

class StreamWorkerThread
{
public:
    StreamWorkerThread() = default;
    ~StreamWorkerThread() { WaitForExit(); }
    StreamWorkerThread(const StreamWorkerThread&) = delete;
    StreamWorkerThread& operator=(const StreamWorkerThread&) = delete;

    void Run(void (*routine)(void*), void* argument) { m_Thread = std::thread(routine, argument); }
    // Joins the thread; does nothing when it never ran, was joined already, or is the caller.
    void WaitForExit()
    {
        if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id())
            m_Thread.join();
    }

private:
    std::thread m_Thread;
};
