#include "Runtime/ObjectModel/Memory/AllocationOwnerTable.h"

#include "Runtime/ObjectModel/Memory/LowLevelAllocator.h"

namespace
{
constexpr int kGranuleShift = AllocationOwnerTable::kGranuleShift;
constexpr int kLeafBits = AllocationOwnerTable::kLeafBits;
// Index widths of the node levels from the root down; with the leaf they cover bits 4 to 56.
constexpr int kLevelBits[] = {12, 11, 11, 10};
constexpr int kLevelCount = 4;
// Leaves come in slabs of about 64 KB: a slab is allocated only when every leaf is in use, and
// emptied leaves are kept for the next ones, so the heap sees no allocation per leaf.
constexpr size_t kSlabBytes = 65536;

static_assert(kGranuleShift + kLeafBits + 12 + 11 + 11 + 10 == AllocationOwnerTable::kAddressBits);

constexpr int LevelShift(int level)
{
    int shift = kGranuleShift + kLeafBits;
    for (int below = kLevelCount - 1; below > level; --below)
        shift += kLevelBits[below];
    return shift;
}

constexpr int kLevelShifts[] = {LevelShift(0), LevelShift(1), LevelShift(2), LevelShift(3)};

size_t LevelIndex(uintptr_t address, int level)
{
    return (address >> kLevelShifts[level]) & ((uintptr_t(1) << kLevelBits[level]) - 1);
}
}

// A slab's first leaf-sized slot links the slabs; the rest are leaves.
struct AllocationOwnerTable::LeafSlab
{
    LeafSlab* next;
};

namespace
{
size_t NodeBytes(int level)
{
    return sizeof(void*) << kLevelBits[level];
}
}

AllocationOwnerTable::~AllocationOwnerTable()
{
    if (m_Root != nullptr)
        FreeNode(m_Root, 0);
    while (m_Slabs != nullptr)
    {
        LeafSlab* slab = m_Slabs;
        m_Slabs = slab->next;
        LowLevelFree(slab);
    }
}

void AllocationOwnerTable::FreeNode(void** node, int level)
{
    const size_t count = size_t(1) << kLevelBits[level];
    if (level + 1 < kLevelCount)
        for (size_t i = 0; i < count; ++i)
            if (node[i] != nullptr)
                FreeNode(static_cast<void**>(node[i]), level + 1);
    LowLevelFree(node);
}

AllocationOwnerTable::Leaf* AllocationOwnerTable::NewLeaf()
{
    constexpr size_t kLeavesPerSlab = kSlabBytes / sizeof(Leaf) - 1;
    if (m_SpareLeaves != nullptr)
    {
        Leaf* spare = m_SpareLeaves;
        m_SpareLeaves = reinterpret_cast<Leaf*>(uintptr_t(spare->bits[0]));
        spare->bits[0] = 0;
        // A stream of blocks (a file being read) takes spares one after another, each emptied long
        // before and cold: the next one's lines are fetched now, for its link and its first bits.
        if (m_SpareLeaves != nullptr)
        {
            __builtin_prefetch(m_SpareLeaves, 1);
            __builtin_prefetch(reinterpret_cast<const char*>(m_SpareLeaves + 1) - 1, 1);
        }
        return spare;
    }
    if (m_UnusedSlabLeaves == 0)
    {
        const size_t bytes = (kLeavesPerSlab + 1) * sizeof(Leaf);
        LeafSlab* slab = static_cast<LeafSlab*>(LowLevelCalloc(1, bytes));
        if (slab == nullptr)
            return nullptr;
        slab->next = m_Slabs;
        m_Slabs = slab;
        m_UnusedSlabLeaves = kLeavesPerSlab;
        m_TableBytes += bytes;
    }
    return reinterpret_cast<Leaf*>(m_Slabs) + 1 + (kLeavesPerSlab - m_UnusedSlabLeaves--);
}

AllocationOwnerTable::Leaf* AllocationOwnerTable::FindLeaf(uintptr_t address, bool create)
{
    if ((address >> kAddressBits) != 0)
        return nullptr;
    // Neighbouring blocks mostly share a leaf: a recent one answers without the walk.
    const uintptr_t key = address >> kLeafKeyShift;
    if (Leaf* recent = FindRecentLeaf(key))
        return recent;
    Leaf* leaf = WalkToLeaf(address, create);
    if (leaf != nullptr)
        RememberRecentLeaf(key, leaf);
    return leaf;
}

void AllocationOwnerTable::RememberRecentLeaf(uintptr_t key, Leaf* leaf)
{
    // The newer entry moves to the second way and the new one takes the first.
    const size_t way = 2 * (key % kRecentSetCount);
    m_RecentLeaves[way + 1] = m_RecentLeaves[way];
    m_RecentLeafKeys[way + 1] = m_RecentLeafKeys[way];
    m_RecentLeaves[way] = leaf;
    m_RecentLeafKeys[way] = key;
}

void AllocationOwnerTable::ForgetRecentLeaf(uintptr_t key, const Leaf* leaf)
{
    const size_t way = 2 * (key % kRecentSetCount);
    for (size_t i = way; i < way + 2; ++i)
        if (m_RecentLeaves[i] == leaf)
            m_RecentLeaves[i] = nullptr;
}

AllocationOwnerTable::Leaf* AllocationOwnerTable::WalkToLeaf(uintptr_t address, bool create)
{
    void*** slot = &m_Root;
    for (int level = 0; level < kLevelCount; ++level)
    {
        if (*slot == nullptr)
        {
            if (!create)
                return nullptr;
            *slot = static_cast<void**>(LowLevelCalloc(1, NodeBytes(level)));
            if (*slot == nullptr)
                return nullptr;
            m_TableBytes += NodeBytes(level);
        }
        void** entry = &(*slot)[LevelIndex(address, level)];
        if (level + 1 < kLevelCount)
        {
            slot = reinterpret_cast<void***>(entry);
            continue;
        }
        if (*entry == nullptr && create)
            *entry = NewLeaf();
        return static_cast<Leaf*>(*entry);
    }
    return nullptr;
}

bool AllocationOwnerTable::InsertSlow(uintptr_t address)
{
    Leaf* leaf = FindLeaf(address, true);
    if (leaf == nullptr)
        return false;
    SetGranule(*leaf, address);
    return true;
}

bool AllocationOwnerTable::RemoveSlow(uintptr_t address)
{
    if ((address >> kAddressBits) != 0 || m_Root == nullptr)
        return false;
    Leaf* leaf = FindLeaf(address, false);
    if (leaf == nullptr)
        return false;
    const size_t granule = GranuleInLeaf(address);
    const uint64_t bit = uint64_t(1) << (granule % 64);
    if ((leaf->bits[granule / 64] & bit) == 0)
        return false;
    leaf->bits[granule / 64] &= ~bit;
    if (--leaf->count != 0)
        return true;
    // The empty leaf is kept for the next one: walk down again to the slot that holds it.
    void** node = m_Root;
    for (int level = 0; level + 1 < kLevelCount; ++level)
        node = static_cast<void**>(node[LevelIndex(address, level)]);
    node[LevelIndex(address, kLevelCount - 1)] = nullptr;
    // A leaf is kept only in its key's set; it may serve another range from now on.
    ForgetRecentLeaf(address >> kLeafKeyShift, leaf);
    // All its bits are clear but the first word, which links the spares.
    leaf->bits[0] = uint64_t(reinterpret_cast<uintptr_t>(m_SpareLeaves));
    m_SpareLeaves = leaf;
    return true;
}

bool AllocationOwnerTable::ContainsSlow(uintptr_t address)
{
    Leaf* leaf = FindLeaf(address, false);
    if (leaf == nullptr)
        return false;
    const size_t granule = GranuleInLeaf(address);
    return (leaf->bits[granule / 64] >> (granule % 64)) & 1;
}
