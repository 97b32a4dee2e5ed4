/*
 * Lays structures out in the caller's byte buffer, with a stack of contexts recording where each
 * open one starts and how far its cursor has moved. A pointer is written before its target exists,
 * as the distance to where the next structure will start, so that BeginStruct must use the same
 * alignment with nothing appended in between. De-duplication can afterwards redirect the pointer
 * and cut the buffer back.
 */
#include "Runtime/AssetFiles/BlobWrite/BlobWrite.h"

#include "Runtime/AssetFiles/BlobWrite/TargetPlatform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <cstring>

namespace
{
uint32_t AlignUp(size_t value, uint32_t alignment)
{
    // An alignment of 0 counts as 1. With 8 the mask is 7, so 13 becomes 20 & ~7 = 16.
    const size_t mask = alignment == 0 ? 0 : alignment - 1;
    return static_cast<uint32_t>((value + mask) & ~mask);
}

// Grows to exactly the new size (no doubling), new bytes zero.
void ResizeFill(std::vector<uint8_t>& buffer, size_t size)
{
    if (size > buffer.capacity())
        buffer.reserve(size);
    buffer.resize(size, 0);
}

void StoreLittleEndian(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}
}

BlobWrite::BlobWrite(std::vector<uint8_t>& buffer, uint32_t options, int targetPlatform)
    : m_Options(options), m_Buffer(buffer), m_TargetPlatform(targetPlatform),
      m_WideOffsets(TargetUsesWideOffsetPointers(static_cast<uint32_t>(targetPlatform))), m_Swap((options & kSwapBytes) != 0)
{
}

void BlobWrite::BeginStruct(uint32_t size, const void* source, uint32_t alignment)
{
    const uint32_t position = AlignUp(m_Buffer.size(), alignment);
    m_Contexts.push_back(Context{position, 0, source, size});
    // Growing may move the bytes, which is why contexts hold offsets and not addresses.
    ResizeFill(m_Buffer, size_t(position) + size);
    m_HasPointee = false;
}

void BlobWrite::EndStruct()
{
    if (!m_Contexts.empty())
        m_Contexts.pop_back();
}

void BlobWrite::WriteWord(uint32_t offset, uint32_t low, uint32_t high)
{
    const size_t width = m_WideOffsets ? 8 : 4;
    if (size_t(offset) + width > m_Buffer.size())
    {
        AssertString("Blob offset pointer lies outside the blob");
        return;
    }
    uint8_t* out = m_Buffer.data() + offset;
    if (!m_WideOffsets)
        StoreLittleEndian(out, m_Swap ? __builtin_bswap32(low) : low);
    else if (!m_Swap)
    {
        StoreLittleEndian(out, low);
        StoreLittleEndian(out + 4, high);
    }
    else
    {
        // Reversing all eight bytes also exchanges the halves, so the high word comes first.
        StoreLittleEndian(out, __builtin_bswap32(high));
        StoreLittleEndian(out + 4, __builtin_bswap32(low));
    }
}

void BlobWrite::WriteOffsetPtr(bool nonNull, PointerTarget* record, uint32_t targetAlignment)
{
    m_HasPointee = nonNull;
    Context& top = Top();
    const uint32_t pointer = top.offset + top.cursor;
    const uint32_t target = AlignUp(m_Buffer.size(), targetAlignment);
    // The target lies at or past the blob's end, so the distance is never negative and its high
    // half is 0: a pointer at 8 with its target at 32 stores 24.
    WriteWord(pointer, nonNull ? target - pointer : 0, 0);
    if (record != nullptr)
        *record = nonNull ? PointerTarget{pointer, target, static_cast<uint32_t>(m_Buffer.size())}
                          : PointerTarget{kNullTarget, kNullTarget, kNullTarget};
    top.cursor += m_WideOffsets ? 8 : 4;
    // The running platform's code is not a wide one: 4 bytes are written, but the slot takes 4 +
    // 4.
    if (m_TargetPlatform == kTargetPlatformRunning)
        top.cursor += 4;
}

void BlobWrite::ReuseIdenticalData(const PointerTarget& record, uint32_t step)
{
    if (!m_ReuseIdenticalData || record.targetPosition == 0 || record.targetPosition == kNullTarget ||
        step == 0 || record.targetPosition > m_Buffer.size())
        return;
    const uint32_t target = record.targetPosition;
    const size_t length = m_Buffer.size() - target;
    for (uint32_t k = 0; k < target; k += step)
    {
        if (size_t(k) + length > m_Buffer.size() ||
            std::memcmp(m_Buffer.data() + k, m_Buffer.data() + target, length) != 0)
            continue;
        // A backward distance wraps: k = 16 for a pointer at 40 gives 0xFFFFFFE8, or -24, and a
        // high word of all ones extends the sign to 64 bits.
        const uint32_t value = k - record.pointerPosition;
        WriteWord(record.pointerPosition, value, k < record.pointerPosition ? 0xFFFFFFFFu : 0);
        m_Buffer.resize(record.sizeBeforeTarget);
        return;
    }
}
