/*
 * Spreads a run of writes over a cacher's fixed-size blocks, with one block locked at a time.
 * InitWrite must come first and CompleteWriting last; in between, LockBlock points the block
 * pointers at the current block, and Write, Align and the in-line WriteValue advance through it. A
 * block that fills is unlocked and the next one locked at once, so the position stays strictly
 * inside a block.
 */
#include "Runtime/ObjectModel/Serialize/CachedWriter.h"

#include <algorithm>

void CachedWriter::InitWrite(CacheWriterBase& cacher)
{
    m_Cacher = &cacher;
    LockBlock(0);
}

void CachedWriter::LockBlock(size_t index)
{
    m_BlockIndex = index;
    m_Cacher->LockCacheBlock(static_cast<int32_t>(index), &m_BlockBegin, &m_BlockEnd);
    m_Position = m_BlockBegin;
    // In a 256-byte block the limit is offset 248: at 247 nine bytes are left, so an eight-byte
    // value still does not fill the block.
    m_ValueLimit = m_BlockEnd - m_BlockBegin > ptrdiff_t(kLargestInlineValue) ? m_BlockEnd - kLargestInlineValue
                                                                               : m_BlockBegin;
}

bool CachedWriter::CompleteWriting()
{
    // Taken before the pointers are cleared. It is the current position, not the furthest byte
    // written, so a caller that moved back must return to the end first.
    const size_t length = GetPosition();
    m_Cacher->UnlockCacheBlock(static_cast<int32_t>(m_BlockIndex));
    m_Position = m_BlockBegin = m_BlockEnd = m_ValueLimit = nullptr;
    return m_Cacher->CompleteWriting(static_cast<uint32_t>(length));
}

void CachedWriter::Write(const void* source, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (true)
    {
        const size_t count = std::min(size, size_t(m_BlockEnd - m_Position));
        if (count > 0)
            std::memcpy(m_Position, in, count);
        m_Position += count;
        in += count;
        size -= count;
        if (m_Position < m_BlockEnd)
            return;
        m_Cacher->UnlockCacheBlock(static_cast<int32_t>(m_BlockIndex));
        // The whole blocks in between go to the cacher in one call.
        const size_t wholeBlocks = size / static_cast<size_t>(m_Cacher->GetCacheSize());
        // With 256-byte blocks, 600 bytes written at offset 250 put 6 in the current block, 512
        // straight into the next two and 82 in the one locked after them.
        if (wholeBlocks > 0)
        {
            m_Cacher->WriteWholeBlocks(static_cast<int32_t>(m_BlockIndex + 1), static_cast<int32_t>(wholeBlocks), in);
            const size_t written = wholeBlocks * static_cast<size_t>(m_Cacher->GetCacheSize());
            in += written;
            size -= written;
            m_BlockIndex += wholeBlocks;
        }
        LockBlock(m_BlockIndex + 1);
        if (size == 0)
            return;
    }
}

void CachedWriter::Align()
{
    // The position is found once: every field of a string list ends here, and each look-up asks
    // the cacher for its block size.
    static constexpr uint8_t kZeros[3] = {};
    const size_t padding = (4 - (GetPosition() & 3)) & 3;
    if (padding == 0)
        return;
    // Below the limit more than eight bytes remain, so at most three zeros cannot fill the block.
    if (m_Position < m_ValueLimit)
    {
        std::memcpy(m_Position, kZeros, padding);
        m_Position += padding;
    }
    else
        Write(kZeros, padding);
}

void CachedWriter::SetPosition(size_t position)
{
    const size_t blockSize = static_cast<size_t>(m_Cacher->GetCacheSize());
    const size_t index = position / blockSize;
    if (index != m_BlockIndex)
    {
        m_Cacher->UnlockCacheBlock(static_cast<int32_t>(m_BlockIndex));
        LockBlock(index);
    }
    m_Position = m_BlockBegin + (position - index * blockSize);
}

size_t CachedWriter::GetPosition() const
{
    return m_BlockIndex * static_cast<size_t>(m_Cacher->GetCacheSize()) + size_t(m_Position - m_BlockBegin);
}
