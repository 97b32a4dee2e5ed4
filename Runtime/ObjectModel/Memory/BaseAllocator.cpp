#include "Runtime/ObjectModel/Memory/BaseAllocator.h"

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

size_t BaseAllocator::GetAllocatorSizeTotalUsed() const
{
    return GetAllocatedMemorySize() + GetBookkeepingMemorySize();
}

void BaseAllocator::AddRequested(size_t bytes, size_t bookkeeping)
{
    const size_t requested = m_RequestedBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    m_BookkeepingBytes.fetch_add(bookkeeping, std::memory_order_relaxed);
    size_t peak = m_PeakRequestedBytes.load(std::memory_order_relaxed);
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
