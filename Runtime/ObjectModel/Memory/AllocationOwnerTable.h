#pragma once
// Which 16-byte granules of the address space hold the start of a block an allocator handed out:
// a radix tree over address bits 4 to 56 (the whole user address space of a 64-bit host), with
// bitmap leaves of 8 KB each. Tables come from the system heap, never from the memory manager.
// Leaves come in slabs and emptied ones are kept for reuse, so the table holds what it needed at
// its peak: blocks far apart (as a sanitizer's allocator places them) would otherwise make and
// free a leaf for nearly every allocation, and a fuzzer would see allocations outlive an input.
// Not synchronised: the owning allocator locks around every call (Contains too, which keeps the
// leaves found last for the next calls).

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
    bool Insert(const void* pointer)
    {
        if (InsertIntoRecentLeaf(pointer))
            return true;
        return InsertSlow(reinterpret_cast<uintptr_t>(pointer));
    }
    // Answers whether the pointer's granule held a recorded start. Never shrinks the tables.
    bool Remove(const void* pointer)
    {
        const Removal removal = RemoveFromRecentLeaf(pointer);
        if (removal == Removal::kUndecided)
            return RemoveSlow(reinterpret_cast<uintptr_t>(pointer));
        return removal == Removal::kRemoved;
    }
    // Whether the pointer's granule holds a recorded start.
    bool Contains(const void* pointer)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
        const Leaf* leaf = FindRecentLeaf(address >> kLeafKeyShift);
        if (leaf == nullptr)
            return ContainsSlow(address);
        const size_t granule = GranuleInLeaf(address);
        return (leaf->bits[granule / 64] >> (granule % 64)) & 1;
    }
    // Bytes held by the tables themselves.
    size_t GetTableBytes() const { return m_TableBytes; }

    static const int kAddressBits = 57;
    static const int kGranuleShift = 4;
    static const int kLeafBits = 9; // 512 granules: 8 KB per leaf
    // The address bits above one leaf's range: equal keys share a leaf.
    static const int kLeafKeyShift = kGranuleShift + kLeafBits;

private:
    struct Leaf
    {
        uint64_t bits[(1 << kLeafBits) / 64];
        uint32_t count;
    };
    struct LeafSlab;

    // Insert's common case: the block lands in a leaf found lately and its bit is set. False, and
    // nothing changed, otherwise.
    bool InsertIntoRecentLeaf(const void* pointer)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
        Leaf* leaf = FindRecentLeaf(address >> kLeafKeyShift);
        if (leaf == nullptr)
            return false;
        SetGranule(*leaf, address);
        return true;
    }
    enum class Removal
    {
        kRemoved,
        kNotRecorded,
        // Nothing changed: the full Remove decides.
        kUndecided,
    };
    // Remove's common case: the pointer's leaf is a recent one that keeps other blocks.
    Removal RemoveFromRecentLeaf(const void* pointer)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
        Leaf* leaf = FindRecentLeaf(address >> kLeafKeyShift);
        if (leaf == nullptr || leaf->count == 1)
            return Removal::kUndecided;
        const size_t granule = GranuleInLeaf(address);
        const uint64_t bit = uint64_t(1) << (granule % 64);
        if ((leaf->bits[granule / 64] & bit) == 0)
            return Removal::kNotRecorded;
        leaf->bits[granule / 64] &= ~bit;
        --leaf->count;
        return Removal::kRemoved;
    }

    // A recent leaf for the key (only keys of covered addresses are ever kept), or null. Two ways
    // per set, the newer first: a stream of blocks in one leaf keeps the compares predictable.
    Leaf* FindRecentLeaf(uintptr_t key) const
    {
        const size_t way = 2 * (key % kRecentSetCount);
        if (m_RecentLeafKeys[way] == key)
            return m_RecentLeaves[way];
        return m_RecentLeafKeys[way + 1] == key ? m_RecentLeaves[way + 1] : nullptr;
    }
    void RememberRecentLeaf(uintptr_t key, Leaf* leaf);
    void ForgetRecentLeaf(uintptr_t key, const Leaf* leaf);
    static size_t GranuleInLeaf(uintptr_t address)
    {
        return (address >> kGranuleShift) & ((uintptr_t(1) << kLeafBits) - 1);
    }
    static void SetGranule(Leaf& leaf, uintptr_t address)
    {
        const size_t granule = GranuleInLeaf(address);
        const uint64_t bit = uint64_t(1) << (granule % 64);
        if ((leaf.bits[granule / 64] & bit) == 0)
        {
            leaf.bits[granule / 64] |= bit;
            ++leaf.count;
        }
    }
    bool InsertSlow(uintptr_t address);
    bool RemoveSlow(uintptr_t address);
    bool ContainsSlow(uintptr_t address);
    Leaf* FindLeaf(uintptr_t address, bool create);
    Leaf* NewLeaf();
    Leaf* WalkToLeaf(uintptr_t address, bool create);
    void FreeNode(void** node, int level);

    void** m_Root = nullptr; // each node is an array of child pointers
    size_t m_TableBytes = 0;
    LeafSlab* m_Slabs = nullptr;
    size_t m_UnusedSlabLeaves = 0; // never used yet, at the end of the newest slab
    Leaf* m_SpareLeaves = nullptr; // emptied leaves, linked through their first word
    // The leaves found last, in the set of their key's low bits, with the address bits above a
    // leaf's range in the matching key. Several, because blocks made in turn often come from runs
    // of different size classes, each in leaves of its own; two ways per set, because two such
    // streams whose keys met in one slot evicted each other on every block until one moved on
    // (with one way, a fifth of a file's objects walked the tree). A null leaf matches no lookup.
    static const int kRecentSetCount = 32;
    Leaf* m_RecentLeaves[2 * kRecentSetCount] = {};
    uintptr_t m_RecentLeafKeys[2 * kRecentSetCount] = {};
};
