#pragma once
// The animation set bindings of a controller: the curves of all its clips merged into one list of
// generic values, with per clip the maps from those values to the clip's own curves and per layer
// the mask of what the layer drives. Transform bindings come first, those animated in some clip
// before those holding one constant value in every clip, so an Animator may skip the constant
// ones that equal its pose. Read-only once built; every Animator of the controller shares it.

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/StateMachine/AnimationAllocators.h"
#include "Runtime/Animation/StateMachine/ControllerConstant.h"
#include "Runtime/Animation/StateMachine/ControllerRuntime.h"
#include "Runtime/Animation/corvalt/animation/ClipValues.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"

#include <cstdint>
#include <vector>

namespace corvalt::animation
{
// Attributes of a transform binding.
enum TransformBindingAttribute : uint32_t
{
    kBindTransformPosition = 1,
    kBindTransformRotation = 2,
    kBindTransformScale = 3,
};

struct TransformBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;

    bool operator==(const TransformBinding&) const = default;
};

struct AnimationSetBindings
{
    uint32_t m_FloatBindingCount = 0;
    GenericBinding* m_FloatBindings = nullptr; // parameter curves of the Animator's class included
    uint32_t m_PPtrBindingCount = 0;
    GenericBinding* m_PPtrBindings = nullptr;
    // The leading transform bindings animated in at least one clip.
    uint32_t m_AnimatedTransformCount = 0;
    uint32_t m_TransformBindingCount = 0;
    TransformBinding* m_TransformBindings = nullptr;
    // For each transform binding after the animated ones, in order, its value: x, y, z for a
    // position or scale, x, y, z, w for a rotation.
    uint32_t m_ConstantValueCount = 0;
    float* m_ConstantValues = nullptr;
    AnimationSet* m_AnimationSet = nullptr;
    // One per clip of the set (all -1 for a clip that does not resolve or has no muscle clip).
    ClipBindingMap* m_ClipBindings = nullptr;

    // Null without a constant. The clips are the controller's, in clip-index order.
    static AnimationSetBindings* Create(const ControllerConstant* controller,
                                        const std::vector<PPtr<AnimationClip>>& clips,
                                        memory::Allocator& allocator);
    static void Destroy(AnimationSetBindings* bindings, memory::Allocator& allocator);
};

// The order of the merged list: transforms first, by attribute then path; then by class,
// reference flag, custom type, path, script and attribute.
bool AnimationSetBindingLess(const GenericBinding& a, const GenericBinding& b);
} // namespace corvalt::animation
