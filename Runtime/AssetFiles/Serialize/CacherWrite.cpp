#include "Runtime/AssetFiles/Serialize/CacherWrite.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <new>

namespace
{
constexpr std::align_val_t kMemoryBlockAlignment{16};
}

uint8_t* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

MemoryCacheWriter::MemoryCacheWriter(std::vector<uint8_t>& target) : m_Target(target)
{
}

void MemoryCacheWriter::AcquireBlock(size_t index, uint8_t** begin, uint8_t** end)
{
    const size_t size = std::max(m_Target.size(), (index + 1) * kBlockSize);
    if (size > m_Target.capacity())
        m_Target.reserve(std::max(size, 2 * m_Target.capacity()));
    m_Target.resize(size);
    *begin = m_Target.data() + index * kBlockSize;
    *end = *begin + kBlockSize;
    ++m_LockCount;
}

bool MemoryCacheWriter::Finish(size_t length)
{
    if (length > m_Target.capacity())
        m_Target.reserve(length);
    m_Target.resize(length);
    m_Target.shrink_to_fit();
    return true;
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter()
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count)
    {
        ::operator delete(m_Blocks.back(), kMemoryBlockAlignment);
        m_Blocks.pop_back();
    }
    if (m_Blocks.capacity() < count)
        m_Blocks.reserve(std::max(count, 2 * m_Blocks.capacity()));
    while (m_Blocks.size() < count)
        m_Blocks.push_back(static_cast<uint8_t*>(::operator new(kBlockSize, kMemoryBlockAlignment)));
}

void BlockMemoryCacheWriter::AcquireBlock(size_t index, uint8_t** begin, uint8_t** end)
{
    ResizeBlocks(std::max(index + 1, m_Blocks.size()));
    *begin = m_Blocks[index];
    *end = *begin + kBlockSize;
    ++m_LockCount;
}

bool BlockMemoryCacheWriter::Finish(size_t length)
{
    m_Length = length;
    ResizeBlocks(length / kBlockSize + 1);
    return true;
}
