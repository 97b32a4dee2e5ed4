#include "Runtime/Animation/StateMachine/AnimationAllocators.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"

namespace corvalt::memory
{
void* CorvaltAllocator::Allocate(size_t size, size_t alignment)
{
    return AllocLabelledWithOptions(size, alignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
}

void CorvaltAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        FreeLabelled(pointer, m_Label);
}

ChainedAllocator::Block* ChainedAllocator::AppendBlock(size_t capacity)
{
    void* memory =
        AllocLabelledWithOptions(capacity + kBlockOverhead, 16, kMemAnimation, kAllocateOptionNone, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->data = reinterpret_cast<uint8_t*>(AlignAddress(reinterpret_cast<uintptr_t>(block) + sizeof(Block), 16));
    block->capacity = capacity;
    if (m_Current != nullptr)
        m_Current->next = block;
    else
        m_First = block;
    m_Current = block;
    m_Position = block->data;
    return block;
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    if (m_Current == nullptr && AppendBlock(m_DefaultBlockSize) == nullptr)
        return nullptr;
    const uintptr_t position = reinterpret_cast<uintptr_t>(m_Position);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Current->data) + m_Current->capacity;
    if (size > end - position || end - position - size < alignment - 1)
    {
        if (AppendBlock(size > m_DefaultBlockSize ? size : m_DefaultBlockSize) == nullptr)
            return nullptr;
    }
    uint8_t* result = reinterpret_cast<uint8_t*>(AlignAddress(reinterpret_cast<uintptr_t>(m_Position), alignment));
    m_Position = result + size;
    return result;
}

void ChainedAllocator::Reserve(size_t size)
{
    if (size == 0)
        return;
    AppendBlock(m_Current == nullptr || size > m_DefaultBlockSize ? size : m_DefaultBlockSize);
}

void ChainedAllocator::Reset()
{
    for (Block* block = m_First; block != nullptr;)
    {
        Block* next = block->next;
        FreeLabelled(block, kMemAnimation);
        block = next;
    }
    m_First = m_Current = nullptr;
    m_Position = nullptr;
}

size_t ChainedAllocator::GetBlockCount() const
{
    size_t count = 0;
    for (const Block* block = m_First; block != nullptr; block = block->next)
        ++count;
    return count;
}

size_t ChainedAllocator::GetBlockCapacity(size_t index) const
{
    for (const Block* block = m_First; block != nullptr; block = block->next, --index)
        if (index == 0)
            return block->capacity;
    return 0;
}

size_t ChainedAllocator::GetTotalBlockBytes() const
{
    size_t total = 0;
    for (const Block* block = m_First; block != nullptr; block = block->next)
        total += block->capacity + kBlockOverhead;
    return total;
}

void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    uint8_t* rounded = reinterpret_cast<uint8_t*>(AlignAddress(reinterpret_cast<uintptr_t>(m_Position), alignment));
    if (rounded > m_Start + m_Size || size > size_t(m_Start + m_Size - rounded))
        return nullptr;
    m_Position = rounded + size;
    return rounded;
}
} // namespace corvalt::memory
