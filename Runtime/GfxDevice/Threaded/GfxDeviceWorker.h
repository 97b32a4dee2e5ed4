#pragma once
// The render-thread side of the threaded client: it owns the real device and, when threaded, the
// render thread, which reads commands from the client's command stream one at a time and performs
// each on the real device. Synchronous commands post the reply semaphore the main thread waits on.
//
// A stream that cannot be read as commands (an id this dispatcher does not handle, a payload cut
// short or inconsistent) stops replaying for good: the failure is logged once, the device is marked
// invalid for the client, and anyone waiting for a reply or a present is released.

#include "Runtime/GfxDevice/Threaded/CommandRingBuffer.h"
#include "Runtime/ObjectModel/Threads/Semaphore.h"

#include <atomic>
#include <cstdint>

class GfxThreadableDevice;
class Thread;

// The id of the last command the dispatcher finished (0 before the first).
extern std::atomic<int32_t> g_LastGfxCommand;

class GfxDeviceWorker
{
public:
    static constexpr const char* kThreadName = "OvrinGfxDeviceWorker";
    static constexpr int kRenderThreadPriority = 2;

    GfxDeviceWorker(int maxDisplayListDepth, CommandRingBuffer* mainStream);
    ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Drives an existing device that the worker does not own; with startThread, the calling thread
    // gives the device up and a new render thread takes it. False when the thread cannot start.
    bool Start(GfxThreadableDevice* realDevice, bool startThread);
    // Reads and performs one command; false once the stream has failed.
    bool RunCommand(CommandRingBuffer& stream);
    // The routine of the render thread.
    static int ThreadMain(void* worker);

    void WaitForReply() { m_ReplySemaphore.WaitOrAbort(); }
    void SignalReply() { m_ReplySemaphore.Signal(); }
    void WaitForPresent() { m_PresentSemaphore.WaitOrAbort(); }
    void SignalPresent() { m_PresentSemaphore.Signal(); }
    // Returns once the render thread has performed that many fences.
    void WaitOnCPUFence(int32_t fence) const;
    int32_t GetPassedFences() const { return m_PassedFences.load(); }

    // False once the command stream failed: nothing more is replayed.
    bool IsDeviceValid() const { return !m_StreamFailed.load(); }
    bool HasQuit() const { return m_Quit.load(); }
    int GetMaxDisplayListDepth() const { return m_MaxDisplayListDepth; }
    GfxThreadableDevice* GetRealDevice() const { return m_RealDevice; }

private:
    bool Perform(int32_t command, CommandRingBuffer& stream);
    void FailStream(int32_t command, const char* reason);

    int m_DisplayListDepth = 0;
    int m_MaxDisplayListDepth;
    Thread* m_Thread = nullptr;
    CommandRingBuffer* m_CurrentStream;
    CommandRingBuffer* m_MainStream;
    Semaphore m_PresentSemaphore;
    Semaphore m_ReplySemaphore;
    std::atomic<int32_t> m_PassedFences{0};
    GfxThreadableDevice* m_RealDevice = nullptr;
    std::atomic<bool> m_Quit{false};
    std::atomic<bool> m_StreamFailed{false};
};
