/*
 * Backs a cached writer with one contiguous byte vector, enlarged as blocks are locked and cut to
 * the written length on completion.
 */
#include "Runtime/AssetFiles/Serialize/CacherWrite.h"

#include <algorithm>

MemoryCacheWriter::MemoryCacheWriter(std::vector<uint8_t>& target) : m_Target(target)
{
}

int32_t MemoryCacheWriter::LockCacheBlock(int32_t index, uint8_t** begin, uint8_t** end)
{
    const size_t block = static_cast<size_t>(index);
    // Locking block 2 makes the size at least 768 bytes, and a lower block never shrinks it.
    const size_t size = std::max(m_Target.size(), (block + 1) * kBlockSize);
    if (size > m_Target.capacity())
        m_Target.reserve(std::max(size, 2 * m_Target.capacity()));
    m_Target.resize(size);
    *begin = m_Target.data() + block * kBlockSize;
    *end = *begin + kBlockSize;
    return ++m_LockCount;
}

bool MemoryCacheWriter::CompleteWriting(uint32_t size)
{
    if (size > m_Target.capacity())
        m_Target.reserve(size);
    m_Target.resize(size);
    m_Target.shrink_to_fit();
    return true;
}
