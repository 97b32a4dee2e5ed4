#pragma once
// The avatar binding set: which transforms an Animator's evaluated skeleton pose moves. With a
// transform hierarchy, the avatar skeleton's nodes that a humanoid needs (the human's nodes and
// the ancestors of its first) are tied to the transforms of the same path below the binding root;
// without one, the root's direct children that are named nodes of the avatar follow their node's
// global pose. A bound transform that is destroyed leaves the set at once. Main thread, except
// SetSkeletonPose, which only stores into transforms and collects their change bits.

#include "Runtime/Animation/StateMachine/AnimationAllocators.h"
#include "Runtime/Animation/StateMachine/AvatarConstant.h"
#include "Runtime/Animation/corvalt/Skeleton.h"

#include <cstdint>

class Object;
class Transform;

// The position of the path hash among the avatar's skeleton name IDs; -1 when absent.
int32_t FindSkeletonName(const corvalt::animation::AvatarConstant& avatar, uint32_t pathHash);

// A transform kept in step with a skeleton node's global pose.
struct ExposedTransform
{
    Transform* transform = nullptr; // none once destroyed
    int32_t nameIndex = -1;         // in the avatar's skeleton name IDs
    int32_t skeletonNode = -1;      // whose global pose drives it
};

struct AvatarBindingSet
{
    uint32_t m_NodeCount = 0;
    Transform** m_NodeTransforms = nullptr; // one or none per avatar skeleton node
    uint32_t m_ChangeMask = 0;              // 1 | 2 when any node is bound
    uint32_t m_ExposedCount = 0;
    ExposedTransform* m_Exposed = nullptr;

    // With a transform hierarchy. Null when the allocator is full.
    static AvatarBindingSet* CreateTransformBindings(Transform& root, const corvalt::animation::AvatarConstant& avatar,
                                                     corvalt::memory::Allocator& allocator);
    // Without one.
    static AvatarBindingSet* CreateSkinnedMeshBindings(Transform& root, const corvalt::animation::AvatarConstant& avatar,
                                                       corvalt::memory::Allocator& allocator);
    // Leaves every bound transform first; null is ignored.
    static void Destroy(AvatarBindingSet* set, corvalt::memory::Allocator& allocator);
    void ReleaseObjects();

    // Local position and rotation (normalised) of every bound node from 1 on; node 0, the
    // skeleton's root, and every scale are left alone. Change bits only, no notification.
    void SetSkeletonPose(const corvalt::skeleton::SkeletonPose& localPose) const;
    // World position and rotation of each exposed transform from its node's global pose, notified.
    // A notified handler may destroy anything, this set included: stillValid(context), when given,
    // is asked after each write and false ends the loop.
    void WriteExposedTransforms(const corvalt::skeleton::SkeletonPose& globalPose,
                                bool (*stillValid)(const void* context) = nullptr, const void* context = nullptr) const;

private:
    void WatchTargets();
    static void OnTargetEvent(void* userData, Object* sender, int eventCode);
};
