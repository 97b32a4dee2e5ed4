/*
 * Serves blocks from the system heap and records their start addresses in an owner table, which
 * Contains consults. Allocation takes memory first and records it second; release forgets the
 * address first and frees it second. The spin lock covers the table and its bookkeeping, while the
 * system heap calls run outside it.
 */
#include "Runtime/ObjectModel/Memory/IphoneNewLabelAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace
{
// The system heap aligns every block to this already.
const size_t kSystemAlignment = alignof(max_align_t);

size_t PowerOfTwoAtLeast(size_t value)
{
    // With a system alignment of 16, a request for 48 goes 16, 32, 64. A value above the largest
    // power shifts the bit out and gives 0, which AllocateFromSystem turns into null.
    size_t power = kSystemAlignment;
    while (power < value && power != 0)
        power <<= 1;
    return power;
}
}

bool IphoneNewLabelAllocator::Record(const void* pointer)
{
    SpinLockHold lock(m_Lock);
    const size_t tableBytes = m_Owners.GetTableBytes();
    const bool recorded = m_Owners.Insert(pointer);
    ChangeBookkeepingUnderLock(m_Owners.GetTableBytes() - tableBytes, 0);
    return recorded;
}

void IphoneNewLabelAllocator::Forget(const void* pointer)
{
    SpinLockHold lock(m_Lock);
    const size_t tableBytes = m_Owners.GetTableBytes();
    m_Owners.Remove(pointer);
    ChangeBookkeepingUnderLock(0, tableBytes - m_Owners.GetTableBytes());
}

void* IphoneNewLabelAllocator::AllocateFromSystem(size_t size, size_t alignment)
{
    if (alignment <= kSystemAlignment)
        return malloc(size);
    // The manager's alignments are multiples of 16; the system wants a power of two.
    void* pointer = nullptr;
    const size_t power = PowerOfTwoAtLeast(alignment);
    if (power == 0 || posix_memalign(&pointer, power, size) != 0)
        return nullptr;
    return pointer;
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
    void* pointer = AllocateFromSystem(size, alignment);
    if (pointer != nullptr && !Record(pointer))
    {
        // Without an entry Contains would deny the block, so it goes back and the caller sees a
        // failed allocation.
        free(pointer);
        return nullptr;
    }
    return pointer;
}

void* IphoneNewLabelAllocator::Reallocate(void* pointer, size_t size, size_t alignment)
{
    // A zero size would let the system free the block and answer null: keep one byte instead.
    if (size == 0)
        size = 1;
    if (pointer != nullptr && alignment <= kSystemAlignment)
    {
        // Must precede realloc: once the old block is released, another thread can receive and
        // record the same address, and a late Forget would erase that entry.
        Forget(pointer);
        void* moved = realloc(pointer, size);
        if (moved == nullptr)
        {
            Record(pointer);
            return nullptr;
        }
        Record(moved);
        return moved;
    }
    // Null pointers and larger alignments come here, as realloc keeps only the system alignment.
    // On failure the old block stays untouched.
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    if (pointer != nullptr)
    {
        const size_t oldSize = GetSystemBlockSize(pointer);
        // Copies the smaller size: 112 usable bytes moving to 64 copy 64.
        memcpy(moved, pointer, oldSize < size ? oldSize : size);
        Deallocate(pointer);
    }
    return moved;
}

void IphoneNewLabelAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    Forget(pointer);
    free(pointer);
}

bool IphoneNewLabelAllocator::Contains(const void* pointer)
{
    // System blocks start aligned: anything else is inside a block, never its start.
    if (pointer == nullptr || reinterpret_cast<uintptr_t>(pointer) % kSystemAlignment != 0)
        return false;
    SpinLockHold lock(m_Lock);
    return m_Owners.Contains(pointer);
}

size_t IphoneNewLabelAllocator::GetSystemBlockSize(const void* pointer) const
{
    return pointer != nullptr ? malloc_usable_size(const_cast<void*>(pointer)) : 0;
}
