#include "Runtime/ObjectModel/Serialize/CacherWrite.h"

#include <algorithm>
#include <cstring>

MemoryCacheWriter::MemoryCacheWriter(std::vector<uint8_t>& target, bool keepCapacity)
    : m_Target(target), m_KeepCapacity(keepCapacity)
{
}

int32_t MemoryCacheWriter::LockCacheBlock(int32_t index, uint8_t** begin, uint8_t** end)
{
    const size_t block = static_cast<size_t>(index);
    const size_t size = std::max(m_Target.size(), (block + 1) * kBlockSize);
    if (size > m_Target.capacity())
        m_Target.reserve(std::max(size, 2 * m_Target.capacity()));
    m_Target.resize(size);
    *begin = m_Target.data() + block * kBlockSize;
    *end = *begin + kBlockSize;
    return ++m_LockCount;
}

void MemoryCacheWriter::WriteWholeBlocks(int32_t first, int32_t count, const uint8_t* source)
{
    const size_t begin = static_cast<size_t>(first) * kBlockSize;
    const size_t end = begin + static_cast<size_t>(count) * kBlockSize;
    // The capacity the locks of these blocks would leave: each lock past it doubles it (or grows it
    // to the lock's end); locks within it change nothing, so the walk jumps past it.
    size_t capacity = m_Target.capacity();
    for (size_t lockEnd = begin + kBlockSize; lockEnd <= end;
         lockEnd = std::max(lockEnd + kBlockSize, (capacity / kBlockSize + 1) * kBlockSize))
        if (lockEnd > capacity)
            capacity = std::max(lockEnd, 2 * capacity);
    m_Target.reserve(capacity);
    if (m_Target.size() < begin)
        m_Target.resize(begin);
    // Bytes already in the buffer are overwritten in place, the rest appended.
    const size_t inPlace = std::min(m_Target.size(), end) - begin;
    std::memcpy(m_Target.data() + begin, source, inPlace);
    m_Target.insert(m_Target.end(), source + inPlace, source + (end - begin));
}

bool MemoryCacheWriter::CompleteWriting(uint32_t size)
{
    if (size > m_Target.capacity())
        m_Target.reserve(size);
    m_Target.resize(size);
    if (!m_KeepCapacity)
        m_Target.shrink_to_fit();
    return true;
}
