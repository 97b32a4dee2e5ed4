#pragma once
// Which 16-byte granules of the address space hold the start of a block an allocator handed out:
// a radix tree over address bits 4 to 56 (the whole user address space of a 64-bit host), with
// bitmap leaves of 8 KB each. Tables come from the system heap, never from the memory manager.
// Leaves come in slabs and emptied ones are kept for reuse, so the table holds what it needed at
// its peak: blocks far apart (as a sanitizer's allocator places them) would otherwise make and
// free a leaf for nearly every allocation, and a fuzzer would see allocations outlive an input.
// Not synchronised: the owning allocator locks around every call (Contains too, which keeps the
// last leaf found for the next call).

#include <cstddef>
#include <cstdint>

class AllocationOwnerTable
{
public:
    AllocationOwnerTable() = default;
    ~AllocationOwnerTable();
    AllocationOwnerTable(const AllocationOwnerTable&) = delete;
    AllocationOwnerTable& operator=(const AllocationOwnerTable&) = delete;

    // False when a table could not be had or the address lies outside the covered space.
    bool Insert(const void* pointer);
    // Answers whether the pointer's granule held a recorded start. Never shrinks the tables.
    bool Remove(const void* pointer);
    // Whether the pointer's granule holds a recorded start.
    bool Contains(const void* pointer);
    // Bytes held by the tables themselves.
    size_t GetTableBytes() const { return m_TableBytes; }

    static const int kAddressBits = 57;

private:
    struct Leaf;
    struct LeafSlab;
    Leaf* FindLeaf(uintptr_t address, bool create);
    Leaf* NewLeaf();
    Leaf* WalkToLeaf(uintptr_t address, bool create);
    void FreeNode(void** node, int level);

    void** m_Root = nullptr; // each node is an array of child pointers
    size_t m_TableBytes = 0;
    LeafSlab* m_Slabs = nullptr;
    size_t m_UnusedSlabLeaves = 0; // never used yet, at the end of the newest slab
    Leaf* m_SpareLeaves = nullptr; // emptied leaves, linked through their first word
    Leaf* m_LastLeaf = nullptr; // the leaf found last, for the address bits in m_LastLeafKey
    uintptr_t m_LastLeafKey = 0;
};
