#pragma once
// Builds relocatable blobs: one contiguous block in which structures point at each other through
// offset pointers (the distance from the pointer's own position to its target, 0 for null), so a
// blob can be copied or loaded as raw bytes and used in place. The blob transfer routines say where
// structures begin and where offset pointers lie; the writer lays the bytes out with the target's
// alignment, pointer width and byte order.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class BlobWrite
{
public:
    // Where WriteOffsetPtr put a pointer and its target; all kNullTarget for a null pointer.
    struct PointerTarget
    {
        uint32_t pointerPosition;
        uint32_t targetPosition;
        uint32_t sizeBeforeTarget; // blob size before the target was aligned
    };
    static constexpr uint32_t kNullTarget = 0xFFFFF;
    static constexpr uint32_t kSwapBytes = 0x200; // option: write in the other byte order

    // The structure being written: its blob offset, the bytes of it already laid out, its source.
    struct Context
    {
        uint32_t offset;
        uint32_t cursor;
        const void* source;
        uint32_t size;
    };

    // Writes into buffer (owned by the caller) for the target platform code (-2: the running one).
    BlobWrite(std::vector<uint8_t>& buffer, uint32_t options, int targetPlatform);

    // Starts a structure at the blob size rounded up to alignment (a power of two), grows the blob
    // by size zero bytes and makes the structure the top context. Clears the has-pointee flag.
    void BeginStruct(uint32_t size, const void* source, uint32_t alignment);
    // Pops the finished structure.
    void EndStruct();
    Context& Top() { return m_Contexts.back(); }
    size_t ContextDepth() const { return m_Contexts.size(); }

    // Writes the offset pointer at the top structure's cursor and advances the cursor past its slot.
    // Its target is the blob size rounded up to targetAlignment: the caller writes the pointee next
    // when HasPointee answers true.
    void WriteOffsetPtr(bool nonNull, PointerTarget* record, uint32_t targetAlignment);
    // Stores a word at a blob offset: 4 bytes, or 8 (low then high) with wide offsets, swapped on request.
    void WriteWord(uint32_t offset, uint32_t low, uint32_t high);

    // With de-duplication on, points the recorded pointer at an earlier identical copy of the bytes
    // just written (searched at multiples of step) and drops the new copy. Off by default.
    void ReuseIdenticalData(const PointerTarget& record, uint32_t step);
    void SetReuseIdenticalData(bool enabled) { m_ReuseIdenticalData = enabled; }

    bool HasPointee() const { return m_HasPointee; }
    // The running platform lays structures out with 8-byte pointer slots.
    bool UsesWideLayout() const { return m_TargetPlatform == -2; }
    bool HasWideOffsets() const { return m_WideOffsets; }
    uint32_t GetOptions() const { return m_Options; }
    // The blob transfer routines take the writer itself as their transfer object.
    BlobWrite& AsTransfer() { return *this; }

private:
    uint32_t m_Options;
    std::vector<uint8_t>& m_Buffer;
    int m_TargetPlatform;
    bool m_HasPointee = true;
    bool m_ReuseIdenticalData = false;
    bool m_WideOffsets;
    bool m_Swap;
    std::deque<Context> m_Contexts;
};
