#pragma once
// What the tests of an Animator's runtime records bind: the sample avatar in each of its kinds and
// a small set of curve values.

#include "Runtime/Animation/StateMachine/AvatarConstant.h"
#include "Runtime/Animation/corvalt/ValueArray.h"
#include "tools/ContentWriter/SampleAvatars.h"

#include <vector>

namespace animationtest
{
enum class AvatarKind
{
    None,
    Generic, // without a root-motion bone
    RootMotion,
    Humanoid
};

inline corvalt::animation::AvatarConstant* MakeAvatar(corvalt::memory::ChainedAllocator& allocator, AvatarKind kind)
{
    if (kind == AvatarKind::None)
        return nullptr;
    corvalt::animation::AvatarConstant* avatar = BuildSampleAvatar(allocator, kind == AvatarKind::Humanoid);
    if (kind == AvatarKind::Generic)
        avatar->m_RootMotionBoneIndex = -1;
    return avatar;
}

// Descriptors of curves the Animator binds, in storage of their own.
struct CurveValues
{
    std::vector<corvalt::ValueConstant> values;
    corvalt::ValueArrayConstant constant;
    explicit CurveValues(std::vector<corvalt::ValueConstant> descriptors) : values(std::move(descriptors))
    {
        constant.m_ValueArray.m_Count = uint32_t(values.size());
        constant.m_ValueArray.m_Data.Set(values.data());
    }
    CurveValues(const CurveValues&) = delete;
};
} // namespace animationtest
