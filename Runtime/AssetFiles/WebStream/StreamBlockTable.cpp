#include "Runtime/AssetFiles/WebStream/StreamBlockTable.h"

#include "Platform/System/SanitizerBuild.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <atomic>
#include <cstring>
#include <new>

namespace
{
// One full block is kept from a table to the next: a fresh 100 KB block costs the first touch of
// each of its pages (under the address sanitizer also marking it allocated, then freed), more than
// storing a short body does. Blocks shorter than full are never kept. While kept it is marked
// unaddressable, so a read through a destroyed table is still reported.
std::atomic<uint8_t*> g_SpareFullBlock{nullptr};

uint8_t* AllocateBlock(size_t size)
{
    if (size == kFileStreamBlockSize)
        if (uint8_t* spare = g_SpareFullBlock.exchange(nullptr))
        {
            MarkAddressable(spare, size);
            return spare;
        }
    return static_cast<uint8_t*>(::operator new(size, std::align_val_t(16), std::nothrow));
}

void FreeBlock(uint8_t* block, size_t size)
{
    if (size == kFileStreamBlockSize && block != nullptr)
    {
        // Marked before it is offered: once offered, another table may take it at once.
        MarkUnaddressable(block, size);
        uint8_t* none = nullptr;
        if (g_SpareFullBlock.compare_exchange_strong(none, block))
            return;
        MarkAddressable(block, size);
    }
    ::operator delete(block, std::align_val_t(16));
}

void FreeSpareFullBlock()
{
    if (uint8_t* spare = g_SpareFullBlock.exchange(nullptr))
    {
        MarkAddressable(spare, kFileStreamBlockSize);
        ::operator delete(spare, std::align_val_t(16));
    }
}

[[maybe_unused]] const int s_SpareFullBlockEntry = AddRuntimeInitCleanupEntry(0, nullptr, &FreeSpareFullBlock, 0);

std::atomic<StreamBlockTable::BlockAllocator> g_BlockAllocator{&AllocateBlock};
}

void StreamBlockTable::SetBlockAllocatorForTests(BlockAllocator allocator)
{
    g_BlockAllocator = allocator != nullptr ? allocator : &AllocateBlock;
}

StreamBlockTable::~StreamBlockTable()
{
    for (size_t i = 0; i < m_BlockCount; ++i)
        FreeBlock(m_Blocks[i], BlockSize(i));
}

void StreamBlockTable::Create(uint32_t expectedSize)
{
    m_BlockCount = expectedSize / kFileStreamBlockSize + 1;
    if (m_BlockCount <= kFewBlocks)
        m_Blocks = m_FewBlocks;
    else
    {
        m_ManyBlocks.assign(m_BlockCount, nullptr);
        m_Blocks = m_ManyBlocks.data();
    }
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
            m_Blocks[index] = g_BlockAllocator.load()(BlockSize(index));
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

uint32_t StreamBlockTable::BlockSize(size_t index) const
{
    return std::min(kFileStreamBlockSize, m_ExpectedSize - static_cast<uint32_t>(index * kFileStreamBlockSize));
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
