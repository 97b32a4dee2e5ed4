#include "Runtime/ObjectModel/Memory/OvrinDefaultAllocator.h"

#include "Runtime/ObjectModel/Memory/AllocationHeader.h"
#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"

#include <cstring>

template <class LLAllocator> OvrinDefaultAllocator<LLAllocator>::~OvrinDefaultAllocator()
{
    for (KeptBlock*& list : m_KeptBlocks)
    {
        while (KeptBlock* kept = list)
        {
            list = kept->next;
            LLAllocator::Free(kept);
        }
    }
}

template <class LLAllocator>
bool OvrinDefaultAllocator<LLAllocator>::RawSizeFor(size_t size, size_t alignment, size_t* rawSize) const
{
    if (!AllocationHeader::RawSizeFor(size, alignment, rawSize))
        return false;
    if (!m_KeepReleasedBlocks)
        return true;
    if (*rawSize > SIZE_MAX - (kKeptClassBytes - 1))
        return false;
    *rawSize = (*rawSize + kKeptClassBytes - 1) / kKeptClassBytes * kKeptClassBytes;
    return true;
}

template <class LLAllocator>
bool OvrinDefaultAllocator<LLAllocator>::RegisterBlockUnderLock(const void* pointer, size_t size, size_t overhead,
                                                                size_t reserved)
{
    const size_t tableBytes = m_Owners.GetTableBytes();
    if (!m_Owners.Insert(pointer))
        return false;
    CountBlockUnderLock(size, overhead + (m_Owners.GetTableBytes() - tableBytes), reserved);
    return true;
}

template <class LLAllocator>
bool OvrinDefaultAllocator<LLAllocator>::RegisterBlock(const void* pointer, size_t size, size_t overhead)
{
    SpinLockHold lock(m_Lock);
    return RegisterBlockUnderLock(pointer, size, overhead, size + overhead);
}

template <class LLAllocator>
bool OvrinDefaultAllocator<LLAllocator>::UnregisterBlockUnderLock(const void* pointer, void** rawToFree)
{
    // The header is read only once the table says the block was ours; removal keeps the tables.
    if (!m_Owners.Remove(pointer))
        return false;
    void* raw = AllocationHeader::GetRaw(pointer);
    const size_t size = AllocationHeader::GetSize(pointer);
    const size_t rawSize = LLAllocator::GetSize(raw);
    const bool keep = m_KeepReleasedBlocks && IsKeptSize(rawSize);
    UncountBlockUnderLock(size, rawSize - size, keep ? 0 : rawSize);
    if (keep)
    {
        KeptBlock* kept = static_cast<KeptBlock*>(raw);
        KeptBlock*& list = m_KeptBlocks[KeptClassOf(rawSize)];
        kept->next = list;
        list = kept;
        *rawToFree = nullptr;
    }
    else
        *rawToFree = raw;
    return true;
}

template <class LLAllocator> void* OvrinDefaultAllocator<LLAllocator>::Allocate(size_t size, size_t alignment)
{
    size_t rawSize = 0;
    if (!RawSizeFor(size, alignment, &rawSize))
        return nullptr;
    if (m_KeepReleasedBlocks && IsKeptSize(rawSize))
    {
        SpinLockHold lock(m_Lock);
        KeptBlock*& list = m_KeptBlocks[KeptClassOf(rawSize)];
        if (KeptBlock* kept = list)
        {
            // The header may overwrite the link: unlink first.
            list = kept->next;
            void* pointer = AllocationHeader::Write(kept, size, alignment);
            if (RegisterBlockUnderLock(pointer, size, rawSize - size, 0))
                return pointer;
            kept->next = list;
            list = kept;
            return nullptr;
        }
    }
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

template <class LLAllocator> bool OvrinDefaultAllocator<LLAllocator>::TryDeallocate(void* pointer)
{
    if (pointer == nullptr)
        return false;
    void* rawToFree = nullptr;
    {
        SpinLockHold lock(m_Lock);
        if (!UnregisterBlockUnderLock(pointer, &rawToFree))
            return false;
    }
    LLAllocator::Free(rawToFree);
    return true;
}

template <class LLAllocator> void OvrinDefaultAllocator<LLAllocator>::Deallocate(void* pointer)
{
    TryDeallocate(pointer);
}

template <class LLAllocator>
void* OvrinDefaultAllocator<LLAllocator>::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    size_t rawSize = 0;
    if (!RawSizeFor(size, alignment, &rawSize))
        return nullptr;
    void* oldRaw = AllocationHeader::GetRaw(pointer);
    const size_t oldSize = AllocationHeader::GetSize(pointer);
    const size_t oldPadding = AllocationHeader::GetPadding(pointer);
    const size_t oldRawSize = LLAllocator::GetSize(oldRaw);
    void* raw = LLAllocator::Realloc(oldRaw, rawSize);
    if (raw == nullptr)
        return nullptr;
    const size_t padding = AllocationHeader::PaddingFor(raw, alignment);
    if (padding != oldPadding)
        memmove(static_cast<char*>(raw) + padding + AllocationHeader::kHeaderSize,
                static_cast<char*>(raw) + oldPadding + AllocationHeader::kHeaderSize,
                oldSize < size ? oldSize : size);
    void* moved = AllocationHeader::WriteAt(raw, padding, size);
    SpinLockHold lock(m_Lock);
    m_Owners.Remove(pointer);
    UncountBlockUnderLock(oldSize, oldRawSize - oldSize, oldRawSize);
    // The block has already moved: when the table cannot record it the caller still gets it, and
    // its release is then refused by every owner check instead of reaching a wrong allocator.
    RegisterBlockUnderLock(moved, size, rawSize - size, rawSize);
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
