#pragma once
// Value stores and masks of one shape for the tests of clip values and blending: a description
// with a given count of each type (IDs 1000 onward in that order) and stores made from it.

#include "Runtime/Animation/StateMachine/AnimationAllocators.h"
#include "Runtime/Animation/corvalt/ValueArray.h"

#include <vector>

namespace animationtest
{
struct ValueShape
{
    std::vector<corvalt::ValueConstant> descriptors;
    corvalt::ValueArrayConstant constant;
    corvalt::memory::ChainedAllocator allocator;

    ValueShape(uint32_t positions, uint32_t quaternions, uint32_t scales, uint32_t floats, uint32_t ints,
               uint32_t bools = 0)
    {
        using namespace corvalt::animation;
        const std::pair<uint32_t, uint32_t> counts[] = {
            {kPositionType, positions}, {kQuaternionType, quaternions},
            {kScaleType, scales},       {kFloatType, floats},
            {kIntType, ints},           {kBoolType, bools}};
        for (auto [type, count] : counts)
            for (uint32_t i = 0; i < count; ++i)
                descriptors.push_back({1000 + uint32_t(descriptors.size()), 0, type, i});
        constant.m_ValueArray.m_Count = uint32_t(descriptors.size());
        constant.m_ValueArray.m_Data.Set(descriptors.empty() ? nullptr : descriptors.data());
    }
    ValueShape(const ValueShape&) = delete;

    corvalt::animation::ValueArray& NewValues()
    {
        return *corvalt::animation::ValueArray::Create(constant, allocator);
    }
    corvalt::animation::ValueArrayMask& NewMask()
    {
        return *corvalt::animation::ValueArrayMask::Create(constant, allocator);
    }
};
} // namespace animationtest
