/*
 * Supplies the defaults that concrete allocators inherit: a number taken at construction, a
 * test-then-release pair, a copying resize and the relaxed counters behind the statistics. The
 * release and resize helpers go through the virtual Allocate, Contains and Deallocate, so a
 * derived class does its own counting along the way.
 */
#include "Runtime/ObjectModel/Memory/BaseAllocator.h"

#include <cstring>

namespace
{
// Numbers 1 to 16 are left to the fixed allocator slots: the first allocator built gets 17.
std::atomic<int> g_AllocatorCounter{16};
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name), m_AllocatorNumber(g_AllocatorCounter.fetch_add(1) + 1)
{
}

void* BaseAllocator::Reallocate(void*, size_t, size_t)
{
    return nullptr;
}

bool BaseAllocator::TryDeallocate(void* pointer)
{
    if (!Contains(pointer))
        return false;
    Deallocate(pointer);
    return true;
}

void* BaseAllocator::MoveToNewBlock(void* pointer, size_t oldSize, size_t size, size_t alignment)
{
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    // Growing from 100 to 200 bytes copies 100, shrinking from 200 to 50 copies 50.
    memcpy(moved, pointer, oldSize < size ? oldSize : size);
    Deallocate(pointer);
    return moved;
}

size_t BaseAllocator::GetAllocatorSizeTotalUsed() const
{
    return GetAllocatedMemorySize() + GetBookkeepingMemorySize();
}

void BaseAllocator::AddRequested(size_t bytes, size_t bookkeeping)
{
    const size_t requested = m_RequestedBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    m_BookkeepingBytes.fetch_add(bookkeeping, std::memory_order_relaxed);
    size_t peak = m_PeakRequestedBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop also ends once another thread has stored a
    // higher one.
    while (requested > peak &&
           !m_PeakRequestedBytes.compare_exchange_weak(peak, requested, std::memory_order_relaxed))
    {
    }
}

void BaseAllocator::RemoveRequested(size_t bytes, size_t bookkeeping)
{
    m_RequestedBytes.fetch_sub(bytes, std::memory_order_relaxed);
    m_BookkeepingBytes.fetch_sub(bookkeeping, std::memory_order_relaxed);
}
