#include "Runtime/AssetFiles/WebStream/StreamBlockTable.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <atomic>
#include <cstring>
#include <new>

namespace
{
uint8_t* AllocateBlock(size_t size)
{
    return static_cast<uint8_t*>(::operator new(size, std::align_val_t(16), std::nothrow));
}

std::atomic<StreamBlockTable::BlockAllocator> g_BlockAllocator{&AllocateBlock};
}

void StreamBlockTable::SetBlockAllocatorForTests(BlockAllocator allocator)
{
    g_BlockAllocator = allocator != nullptr ? allocator : &AllocateBlock;
}

StreamBlockTable::~StreamBlockTable()
{
    for (uint8_t* block : m_Blocks)
        ::operator delete(block, std::align_val_t(16));
}

void StreamBlockTable::Create(uint32_t expectedSize)
{
    m_Blocks.assign(expectedSize / kFileStreamBlockSize + 1, nullptr);
    m_ExpectedSize = expectedSize;
}

bool StreamBlockTable::Store(uint32_t position, const uint8_t* data, uint32_t count)
{
    if (uint64_t(position) + count > m_ExpectedSize)
        return false;
    while (count > 0)
    {
        const size_t index = position / kFileStreamBlockSize;
        if (m_Blocks[index] == nullptr)
        {
            const uint32_t blockStart = static_cast<uint32_t>(index * kFileStreamBlockSize);
            m_Blocks[index] = g_BlockAllocator.load()(std::min(kFileStreamBlockSize, m_ExpectedSize - blockStart));
            if (m_Blocks[index] == nullptr)
            {
                LogPrintf("Could not allocate small decompress buffer block (size %d)\n",
                          int(kFileStreamBlockSize));
                return false;
            }
        }
        const uint32_t inBlock = position % kFileStreamBlockSize;
        const uint32_t piece = std::min(kFileStreamBlockSize - inBlock, count);
        std::memcpy(m_Blocks[index] + inBlock, data, piece);
        position += piece;
        data += piece;
        count -= piece;
    }
    return true;
}

void StreamBlockTable::Read(uint32_t position, void* destination, uint32_t count) const
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    VisitRange(position, position + count,
               [&out](const uint8_t* bytes, uint32_t n)
               {
                   std::memcpy(out, bytes, n);
                   out += n;
               });
}
