#include "Runtime/ObjectModel/Memory/OvrinDefaultAllocator.h"

#include "Runtime/ObjectModel/Memory/AllocationHeader.h"
#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"

#include <cstring>

template <class LLAllocator>
bool OvrinDefaultAllocator<LLAllocator>::RegisterBlock(const void* pointer, size_t size, size_t overhead)
{
    SpinLockHold lock(m_Lock);
    const size_t tableBytes = m_Owners.GetTableBytes();
    if (!m_Owners.Insert(pointer))
        return false;
    CountBlockUnderLock(size, overhead + (m_Owners.GetTableBytes() - tableBytes), size + overhead);
    return true;
}

template <class LLAllocator>
void OvrinDefaultAllocator<LLAllocator>::UnregisterBlock(const void* pointer, size_t size, size_t overhead)
{
    SpinLockHold lock(m_Lock);
    const size_t tableBytes = m_Owners.GetTableBytes();
    m_Owners.Remove(pointer);
    UncountBlockUnderLock(size, overhead + (tableBytes - m_Owners.GetTableBytes()), size + overhead);
}

template <class LLAllocator> void* OvrinDefaultAllocator<LLAllocator>::Allocate(size_t size, size_t alignment)
{
    size_t rawSize = 0;
    if (!AllocationHeader::RawSizeFor(size, alignment, &rawSize))
        return nullptr;
    void* raw = LLAllocator::Malloc(rawSize);
    if (raw == nullptr)
        return nullptr;
    void* pointer = AllocationHeader::Write(raw, size, alignment);
    if (!RegisterBlock(pointer, size, rawSize - size))
    {
        LLAllocator::Free(raw);
        return nullptr;
    }
    return pointer;
}

template <class LLAllocator> void OvrinDefaultAllocator<LLAllocator>::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    void* raw = AllocationHeader::GetRaw(pointer);
    const size_t size = AllocationHeader::GetSize(pointer);
    UnregisterBlock(pointer, size, LLAllocator::GetSize(raw) - size);
    LLAllocator::Free(raw);
}

template <class LLAllocator>
void* OvrinDefaultAllocator<LLAllocator>::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    size_t rawSize = 0;
    if (!AllocationHeader::RawSizeFor(size, alignment, &rawSize))
        return nullptr;
    void* oldRaw = AllocationHeader::GetRaw(pointer);
    const size_t oldSize = AllocationHeader::GetSize(pointer);
    const size_t oldPadding = AllocationHeader::GetPadding(pointer);
    const size_t oldOverhead = LLAllocator::GetSize(oldRaw) - oldSize;
    void* raw = LLAllocator::Realloc(oldRaw, rawSize);
    if (raw == nullptr)
        return nullptr;
    const size_t padding = AllocationHeader::PaddingFor(raw, alignment);
    if (padding != oldPadding)
        memmove(static_cast<char*>(raw) + padding + AllocationHeader::kHeaderSize,
                static_cast<char*>(raw) + oldPadding + AllocationHeader::kHeaderSize,
                oldSize < size ? oldSize : size);
    void* moved = AllocationHeader::WriteAt(raw, padding, size);
    UnregisterBlock(pointer, oldSize, oldOverhead);
    // The block has already moved: when the table cannot record it the caller still gets it, and
    // its release is then refused by every owner check instead of reaching a wrong allocator.
    RegisterBlock(moved, size, rawSize - size);
    return moved;
}

template <class LLAllocator> bool OvrinDefaultAllocator<LLAllocator>::Contains(const void* pointer)
{
    SpinLockHold lock(m_Lock);
    return m_Owners.Contains(pointer);
}

template <class LLAllocator> size_t OvrinDefaultAllocator<LLAllocator>::GetPtrSize(const void* pointer) const
{
    return AllocationHeader::GetSize(pointer);
}

template class OvrinDefaultAllocator<LowLevelAllocator>;
