#pragma once
// An allocator for the tests of records freed one by one.

#include "Runtime/Animation/StateMachine/AnimationAllocators.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <vector>

namespace animationtest
{
// Engine-free allocator that checks alignments and that every allocation is given back.
class TrackingAllocator final : public corvalt::memory::Allocator
{
public:
    ~TrackingAllocator() override { EXPECT_TRUE(m_Live.empty()) << m_Live.size() << " allocations leaked"; }
    void* Allocate(size_t size, size_t alignment) override
    {
        if (m_FailAfter == 0)
            return nullptr;
        --m_FailAfter;
        void* p = std::aligned_alloc(16, (size + 15) / 16 * 16);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
        m_Live[p] = alignment;
        m_Alignments.push_back(alignment);
        m_AllocationOrder.push_back(p);
        return p;
    }
    void Deallocate(void* pointer) override
    {
        if (pointer == nullptr)
            return;
        EXPECT_EQ(m_Live.erase(pointer), 1u) << "freed what was not allocated";
        m_FreeOrder.push_back(pointer);
        std::free(pointer);
    }
    size_t Live() const { return m_Live.size(); }
    std::vector<size_t> m_Alignments;
    // Every block given and freed, in order (an address may come again once freed).
    std::vector<void*> m_AllocationOrder;
    std::vector<void*> m_FreeOrder;
    int m_FailAfter = std::numeric_limits<int>::max();

private:
    std::map<void*, size_t> m_Live;
};
} // namespace animationtest
