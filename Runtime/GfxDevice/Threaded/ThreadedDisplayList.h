#pragma once
// A piece of the command stream recorded once and replayed any number of times. It is shared by
// the client, which owns the first reference, by every call queued in the main stream, each of
// which holds one reference until the render thread has replayed the list's end command, and by
// the lists that call it, which hold one reference each for as long as they live (a call inside a
// list is replayed as often as that list is, so it cannot hand its reference over).

#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CommandRingBuffer;

class ThreadedDisplayList
{
public:
    // bytes end with the end-of-list command. calledLists: the lists whose calls the bytes hold, one
    // reference each, kept as long as this list. patches: the float and vector values the bytes
    // took from shader properties, read again at every play.
    ThreadedDisplayList(const void* bytes, uint32_t size, std::vector<ThreadedDisplayList*> calledLists = {},
                        const GfxPatchLists* patches = nullptr);
    ThreadedDisplayList(const ThreadedDisplayList&) = delete;
    ThreadedDisplayList& operator=(const ThreadedDisplayList&) = delete;

    void AddRef() { m_RefCount.fetch_add(1); }
    // The last release deletes the list.
    void Release();

    // The properties' current values after a call command, in the order ApplyPatchesFromStream
    // reads them: the floats, then the vectors.
    void WritePatchValues(CommandRingBuffer& stream) const;
    // Reads the values that follow a call command into the recorded bytes; false when the stream
    // does not hold them.
    bool ApplyPatchesFromStream(CommandRingBuffer& stream);
    // Writes the current values straight into the recorded bytes (no render thread).
    void PatchInPlace();

    const uint8_t* GetData() const { return m_Data.data(); }
    uint32_t GetSize() const { return static_cast<uint32_t>(m_Data.size()); }
    // The levels a play keeps open at its deepest: 1, plus the deepest of the lists it calls.
    int GetNestingDepth() const { return m_NestingDepth; }

private:
    ~ThreadedDisplayList();

    std::atomic<int32_t> m_RefCount{1};
    std::vector<uint8_t> m_Data;
    std::vector<ThreadedDisplayList*> m_CalledLists;
    int m_NestingDepth = 1;
    std::vector<ValuePatch> m_FloatPatches;
    std::vector<ValuePatch> m_VectorPatches;
};
