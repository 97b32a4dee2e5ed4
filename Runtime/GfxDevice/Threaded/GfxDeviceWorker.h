#pragma once
// The render-thread side of the threaded client: it owns the real device and, when threaded, the
// render thread, which reads commands from the client's command stream one at a time and performs
// each on the real device. Synchronous commands post the reply semaphore the main thread waits on.
//
// A stream that cannot be read as commands (an id this dispatcher does not handle, a payload cut
// short or inconsistent) stops replaying for good: the failure is logged once, the device is marked
// invalid for the client, and anyone waiting for a reply or a present is released.

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/Threaded/CommandRingBuffer.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/ObjectModel/Threads/Semaphore.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class GfxThreadableDevice;
class ThreadedDisplayList;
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

    // Drives the device; with startThread, the calling thread gives the device up and a new render
    // thread takes it. ownsDevice: it is the process's real device, destroyed with the worker.
    // False when the thread cannot start.
    bool Start(GfxThreadableDevice* realDevice, bool startThread, bool ownsDevice = false);
    // Reads and performs one command; false once the stream has failed.
    bool RunCommand(CommandRingBuffer& stream);
    // Replays a list at once on the calling thread (no render thread), with its nested calls; false
    // when it could not be replayed to its end.
    bool ExecuteDisplayListNow(ThreadedDisplayList& list);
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
    // The draw, batch and vertex counters the render thread last copied (command 10095).
    void GetStatsCopy(GfxDeviceStats& destination);
    // A stream from outside this process (or a fuzzer) cannot carry addresses of this process's
    // records: with false, every command that carries one stops the stream.
    void SetAcceptsAddresses(bool accepts) { m_AcceptsAddresses = accepts; }
    GfxThreadableDevice* GetRealDevice() const { return m_RealDevice; }

private:
    static constexpr bool kMayBeNull = true;

    bool Perform(int32_t command, CommandRingBuffer& stream);
    void FailStream(int32_t command, const char* reason);
    bool IsUsable(const void* address, bool mayBeNull = false) const
    {
        return address == nullptr ? mayBeNull : m_AcceptsAddresses;
    }
    // An address of a record this process owns; null only where the command allows it.
    template <class T> bool ReadAddress(CommandRingBuffer& stream, T*& address, bool mayBeNull = false)
    {
        return stream.ReadValue(address) && IsUsable(address, mayBeNull);
    }
    // A payload block by the large-data rule: chunked into the scratch memory when it is larger than
    // half the stream and no display list is replayed, else inline in the stream.
    bool ReadDataBlock(CommandRingBuffer& stream, int32_t length, const uint8_t*& data);
    // A block that is always chunked, into the scratch memory.
    bool ReadChunked(CommandRingBuffer& stream, int32_t length);
    // Takes one more reference to the list and replays from it next; refused beyond the depth.
    bool PushDisplayList(ThreadedDisplayList* list);
    bool PopDisplayList();
    // The count of a compute-style array: refused beyond the arrays' capacity.
    bool ReadComputeCount(CommandRingBuffer& stream, int32_t& count);

    int m_DisplayListDepth = 0;
    int m_MaxDisplayListDepth;
    Thread* m_Thread = nullptr;
    CommandRingBuffer* m_CurrentStream;
    CommandRingBuffer* m_MainStream;
    std::unique_ptr<CommandRingBuffer[]> m_DisplayListStreams;
    std::vector<ThreadedDisplayList*> m_DisplayListStack;
    Semaphore m_PresentSemaphore;
    Semaphore m_ReplySemaphore;
    std::atomic<int32_t> m_PassedFences{0};
    Mutex m_StatsMutex;
    GfxDeviceStats m_StatsCopy;
    std::vector<uint8_t> m_ScratchData;
    GfxThreadableDevice* m_RealDevice = nullptr;
    bool m_OwnsRealDevice = false;
    bool m_AcceptsAddresses = true;
    std::atomic<bool> m_Quit{false};
    std::atomic<bool> m_StreamFailed{false};
};
