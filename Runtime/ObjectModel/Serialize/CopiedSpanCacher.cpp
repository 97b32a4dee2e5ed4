/*
 * Copies a span of the source once, at construction, then answers requests for the blocks it
 * covers from that copy and forwards other blocks and direct reads. Acquire and release apply the
 * same test, so the source is asked to release only block indexes it also serves.
 */
#include "Runtime/ObjectModel/Serialize/CopiedSpanCacher.h"

#include <algorithm>

CopiedSpanCacher::CopiedSpanCacher(CacheReaderBase& source, size_t position, size_t size)
    : m_Source(source), m_BlockSize(source.GetBlockSize())
{
    const size_t length = source.GetLength();
    // Position is clamped first so that length - position cannot wrap below zero.
    position = std::min(position, length);
    size = std::min(size, length - position);
    m_FirstBlock = position / m_BlockSize;
    m_End = position + size;
    // With 256-byte blocks, position 600 and size 100 give first block 2, head 88 and 188 bytes
    // held.
    const size_t head = position - m_FirstBlock * m_BlockSize;
    m_Bytes.resize(head + size);
    ReadThroughBlocks(source, m_Bytes.data() + head, position, size);
}

void CopiedSpanCacher::AcquireBlock(size_t index, const uint8_t** begin, const uint8_t** end)
{
    if (!HoldsBlock(index))
    {
        m_Source.AcquireBlock(index, begin, end);
        return;
    }
    // The span's last block ends with the span: the reader's range ends there too.
    const size_t offset = (index - m_FirstBlock) * m_BlockSize;
    *begin = m_Bytes.data() + offset;
    *end = *begin + std::min(m_BlockSize, m_Bytes.size() - offset);
}

void CopiedSpanCacher::ReleaseBlock(size_t index)
{
    if (!HoldsBlock(index))
        m_Source.ReleaseBlock(index);
}

void CopiedSpanCacher::ReadRange(void* destination, size_t position, size_t size)
{
    m_Source.ReadRange(destination, position, size);
}
