#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// Up to Count emptied blocks of a structure (pages, entries), kept for its next new ones: a
// structure whose blocks are made and dropped over and over (IDs handed out and forgotten, one level
// after another) then allocates none. What a kept block must hold, the structure ensures. Block is
// a pointer, raw or owning, or a container's node handle; an empty one is never kept.
template <class Block, size_t Count>
class SpareBlocks
{
public:
    // The last block kept, else an empty one.
    Block Take() { return m_Kept != 0 ? std::move(m_Blocks[--m_Kept]) : Block{}; }
    bool IsFull() const { return m_Kept == Count; }
    // Takes the block when there is room; false leaves it with the caller, to free.
    bool Keep(Block& block)
    {
        if (IsFull() || !block)
            return false;
        m_Blocks[m_Kept++] = std::move(block);
        block = Block{};
        return true;
    }
    // Hands every kept block to release and keeps none.
    template <class Release>
    void ReleaseAll(Release release)
    {
        while (m_Kept != 0)
            release(std::move(m_Blocks[--m_Kept]));
    }

private:
    Block m_Blocks[Count] = {};
    size_t m_Kept = 0;
};

// A working list whose storage is kept from one call to the next, so that a call repeated over and
// over (a level loaded and dropped again and again) allocates nothing for it. The lease takes the
// kept list, empty, and gives it back empty; a call made inside another finds it taken and starts
// an empty one of its own. A list grown past LargestKept elements is freed rather than kept at
// its peak.
template <class T, size_t LargestKept = 4096>
class KeptListLease
{
public:
    // The kept vector, moved from, is left empty.
    explicit KeptListLease(std::vector<T>& kept) : m_Kept(kept), m_List(std::move(kept)) { m_List.clear(); }
    ~KeptListLease()
    {
        if (m_List.capacity() > LargestKept)
            return;
        m_List.clear();
        m_Kept = std::move(m_List);
    }
    KeptListLease(const KeptListLease&) = delete;
    KeptListLease& operator=(const KeptListLease&) = delete;
    std::vector<T>& Get() { return m_List; }

private:
    std::vector<T>& m_Kept;
    std::vector<T> m_List;
};
