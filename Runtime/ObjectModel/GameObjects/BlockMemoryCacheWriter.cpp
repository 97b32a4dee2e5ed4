/*
 * Hands out memory in 256-byte blocks for a serialization writer and keeps them for reading back
 * in place. ResizeBlocks alone allocates and frees blocks: locks and whole-block writes only let
 * it grow the list, CompleteWriting sets the exact count for the final length, and the destructor
 * drops the list to zero. One writer can so take several streams in turn, each overwriting the
 * last one's blocks.
 */
#include "Runtime/ObjectModel/GameObjects/BlockMemoryCacheWriter.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
const size_t kBlockAlignment = 16;
const uint32_t kInitialBlockRoom = 256;
}

uint8_t* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

void CacheWriterBase::WriteWholeBlocks(int32_t first, int32_t count, const uint8_t* source)
{
    for (int32_t index = first; index < first + count; ++index)
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        LockCacheBlock(index, &begin, &end);
        std::memcpy(begin, source, size_t(end - begin));
        source += end - begin;
        UnlockCacheBlock(index);
    }
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(int32_t label) : m_Label(label), m_Blocks(kMemFile)
{
    m_Blocks.Reserve(kInitialBlockRoom);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(uint32_t count)
{
    // The last block first: temporary memory is a stack.
    while (m_Blocks.Size() > count)
    {
        OVRIN_FREE(m_Label, m_Blocks.Back());
        m_Blocks.PopBack();
    }
    // Growth at least doubles the room: with room for 256, a request for 257 reserves 512, while
    // one for 600 reserves 600.
    if (m_Blocks.Capacity() < count)
        m_Blocks.Reserve(std::max(count, 2 * m_Blocks.Capacity()));
    while (m_Blocks.Size() < count)
        m_Blocks.PushBack(static_cast<uint8_t*>(OVRIN_MALLOC_ALIGNED(m_Label, kBlockSize, kBlockAlignment)));
}

int32_t BlockMemoryCacheWriter::LockCacheBlock(int32_t index, uint8_t** begin, uint8_t** end)
{
    ResizeBlocks(std::max(static_cast<uint32_t>(index) + 1, m_Blocks.Size()));
    *begin = m_Blocks[static_cast<uint32_t>(index)];
    *end = *begin + kBlockSize;
    return ++m_LockCount;
}

void BlockMemoryCacheWriter::WriteWholeBlocks(int32_t first, int32_t count, const uint8_t* source)
{
    // Missing blocks are made before the first copy: first 2 and count 3 give at least 5. No lock
    // is taken, so the lock count stays.
    ResizeBlocks(std::max(static_cast<uint32_t>(first + count), m_Blocks.Size()));
    for (uint32_t index = static_cast<uint32_t>(first); index < static_cast<uint32_t>(first + count); ++index, source += kBlockSize)
        std::memcpy(m_Blocks[index], source, kBlockSize);
}

bool BlockMemoryCacheWriter::CompleteWriting(uint32_t size)
{
    m_FileLength = static_cast<int32_t>(size);
    ResizeBlocks(size / kBlockSize + 1);
    return true;
}
