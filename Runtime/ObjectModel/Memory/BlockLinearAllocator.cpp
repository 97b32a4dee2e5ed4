/*
 * Serves requests by advancing a cursor in the newest block of a circular list, and gets another
 * block from the memory manager when the request and its alignment gap do not fit. Single pieces
 * cannot be given back: Reset works on whole blocks, newest first. Since only the last block is
 * tried, room left at the end of earlier ones stays unused.
 */
#include "Runtime/ObjectModel/Memory/BlockLinearAllocator.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

namespace
{
size_t GapFor(const char* cursor, size_t alignment)
{
    // Address 0x1008 with alignment 16 leaves a remainder of 8 and so a gap of 8.
    const uintptr_t address = reinterpret_cast<uintptr_t>(cursor);
    const uintptr_t remainder = alignment > 1 ? address % alignment : 0;
    return remainder == 0 ? 0 : alignment - remainder;
}
}

BlockLinearAllocator::BlockLinearAllocator(size_t blockSize, int32_t label)
    : m_BlockSize(blockSize), m_Label(label)
{
    m_Blocks.next = &m_Blocks;
    m_Blocks.previous = &m_Blocks;
}

BlockLinearAllocator::~BlockLinearAllocator()
{
    Reset(true);
}

BlockLinearAllocator::Block* BlockLinearAllocator::LastBlock() const
{
    // The sentinel is a bare Link, so it must be ruled out before the cast to Block.
    return m_Blocks.previous == &m_Blocks ? nullptr : reinterpret_cast<Block*>(m_Blocks.previous);
}

BlockLinearAllocator::Block* BlockLinearAllocator::AddBlock(size_t size)
{
    Block* block = static_cast<Block*>(
        AllocLabelledWithOptions(sizeof(Block), 16, kMemPoolAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    if (block == nullptr)
        return nullptr;
    block->label = m_Label;
    block->size = size > m_BlockSize ? size : m_BlockSize;
    block->start = static_cast<char*>(
        AllocLabelledWithOptions(block->size, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (block->start == nullptr)
    {
        // Nothing is linked yet, so dropping the record leaves the list as it was.
        FreeLabelled(block, kMemPoolAlloc);
        return nullptr;
    }
    block->cursor = block->start;
    block->link.previous = m_Blocks.previous;
    block->link.next = &m_Blocks;
    m_Blocks.previous->next = &block->link;
    m_Blocks.previous = &block->link;
    return block;
}

void* BlockLinearAllocator::Allocate(size_t size, size_t alignment)
{
    Block* block = LastBlock();
    size_t gap = block != nullptr ? GapFor(block->cursor, alignment) : 0;
    // The gap is checked before it is subtracted, which keeps the unsigned room from wrapping.
    // With 90 of 100 bytes used and a gap of 6, a request of 4 still fits.
    const bool fits = block != nullptr &&
                      gap <= block->size - static_cast<size_t>(block->cursor - block->start) &&
                      size <= block->size - static_cast<size_t>(block->cursor - block->start) - gap;
    if (!fits)
    {
        // A new block starts 16-byte aligned; larger alignments get room for their gap.
        const size_t slack = alignment > 16 ? alignment : 0;
        if (size > SIZE_MAX - slack || (block = AddBlock(size + slack)) == nullptr)
            return nullptr;
        gap = GapFor(block->cursor, alignment);
    }
    char* pointer = block->cursor + gap;
    block->cursor = pointer + size;
    return pointer;
}

void BlockLinearAllocator::FreeBlock(Block* block)
{
    block->link.previous->next = block->link.next;
    block->link.next->previous = block->link.previous;
    FreeLabelled(block->start, block->label);
    FreeLabelled(block, kMemPoolAlloc);
}

void BlockLinearAllocator::Reset(bool freeAll)
{
    if (m_Blocks.next == &m_Blocks)
        return;
    Block* first = reinterpret_cast<Block*>(m_Blocks.next);
    // Stops at the sentinel when everything goes, or at the first block when that one is kept.
    while (m_Blocks.previous != (freeAll ? &m_Blocks : &first->link))
        FreeBlock(reinterpret_cast<Block*>(m_Blocks.previous));
    if (!freeAll)
        first->cursor = first->start;
}

int BlockLinearAllocator::GetBlockCount() const
{
    int count = 0;
    for (const Link* link = m_Blocks.next; link != &m_Blocks; link = link->next)
        ++count;
    return count;
}

size_t BlockLinearAllocator::GetLastBlockUsed() const
{
    const Block* block = LastBlock();
    return block != nullptr ? static_cast<size_t>(block->cursor - block->start) : 0;
}
