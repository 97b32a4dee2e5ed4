#pragma once
// Everything an Animator's evaluation reads and writes apart from the avatar and controller blobs:
// made once when the Animator binds, sized from the blobs so that evaluation never allocates, and
// freed when it unbinds. Records missing for a kind of avatar stay null; evaluation tests for it.

#include "Runtime/Animation/StateMachine/AnimationAllocators.h"
#include "Runtime/Animation/StateMachine/AvatarConstant.h"
#include "Runtime/Animation/StateMachine/ControllerConstant.h"
#include "Runtime/Animation/StateMachine/ControllerRuntime.h"
#include "Runtime/Animation/StateMachine/EvaluationMemory.h"
#include "Runtime/Animation/corvalt/HumanPose.h"
#include "Runtime/Animation/corvalt/Skeleton.h"
#include "Runtime/Animation/corvalt/ValueArray.h"

#include <cstdint>

namespace corvalt::animation
{
// A jump asked of one layer; zero means none.
struct GotoStateRequest
{
    uint32_t m_StateID = 0;
    float m_NormalizedTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionTime = 0;
    float m_StartOffset = 0;
};

// Written by the Animator before each evaluation: only the delta time and the goto requests change.
struct AnimatorInput
{
    GotoStateRequest* m_GotoStateRequests = nullptr; // one per controller layer
    float m_DeltaTime = 0;
    int32_t m_TargetIndex = -1;
    float m_TargetNormalizedTime = 1;
    float m_FeetPivotWeight = 1;
    bool m_StabilizeFeet = false;
    bool m_Reserved = false;
    uint32_t m_ReservedWord = 0;
    bool m_PoseOverride = false;
};

// Rewritten by every evaluation.
struct AnimatorOutput
{
    ValueArray* m_Values = nullptr;                     // with a controller
    skeleton::SkeletonPose* m_SkeletonPose = nullptr;   // a skeleton, and no hierarchy or a humanoid
    MotionOutput* m_Motion = nullptr;                   // humanoid or with a root-motion bone
    HumanPose* m_HumanPose = nullptr;                   // humanoid
    HumanPose* m_SecondHumanPose = nullptr;             // humanoid
};

// Meaningful during one evaluation only.
struct alignas(16) AnimatorScratch
{
    skeleton::SkeletonPose* m_HumanSkeletonPose[3] = {}; // humanoid, one xform per human skeleton node
    skeleton::SkeletonPose* m_RootMotionPose[2] = {};    // generic with a root-motion skeleton
    HumanPose* m_HumanPose = nullptr;                    // as the human skeleton poses
    ControllerScratch* m_ControllerScratch = nullptr;    // with a controller
    xform m_NewAvatarX;
    float4 m_FeetSpeeds{0, 0, 0, 0}; // left translation, left rotation, right translation, right rotation
    bool m_IKOnFeet = false;
};

// Null or zero in every member while unbound.
struct AnimatorRuntime
{
    const AvatarConstant* m_AvatarConstant = nullptr; // the avatar's blob, or an empty one owned here
    AnimatorInput* m_Input = nullptr;
    AnimatorOutput* m_Output = nullptr;
    AvatarMemory* m_Memory = nullptr;
    AnimatorScratch* m_Scratch = nullptr;
    const ControllerConstant* m_ControllerConstant = nullptr;
    const AnimationSet* m_AnimationSet = nullptr; // the controller's, shared by its Animators
    ClipMemorySet* m_ClipMemories = nullptr;
    const ValueArrayConstant* m_CurveValues = nullptr; // the bound curves' descriptors, with a controller
    uint32_t m_MemoryBlockSize = 0; // 0 while the memory is separate allocations
    bool m_OwnsAvatarConstant = false;

    bool IsBound() const { return m_AvatarConstant != nullptr; }
};

// One identity xform per node (a null array for none).
skeleton::SkeletonPose* CreateSkeletonPose(const skeleton::Skeleton& skeleton, memory::Allocator& allocator);
void DestroySkeletonPose(skeleton::SkeletonPose* pose, memory::Allocator& allocator);

// An avatar description pointing at the given parts (never owned), with the human's index maps or,
// for a root-motion bone, the root-motion skeleton's. A bone index other than -1 needs its skeleton.
AvatarConstant* CreateAvatarConstant(const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* skeletonPose,
                                     const skeleton::SkeletonPose* defaultPose, const human::Human* human,
                                     const skeleton::Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const xform& rootMotionBoneX, memory::Allocator& allocator);
// Frees the three index arrays and the record, never the parts it points to.
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);

AnimatorInput* CreateAnimatorInput(memory::Allocator& allocator);
void DestroyAnimatorInput(AnimatorInput* input, memory::Allocator& allocator);
AnimatorOutput* CreateAnimatorOutput(const AvatarConstant& avatar, bool hasTransformHierarchy,
                                     memory::Allocator& allocator);
void DestroyAnimatorOutput(AnimatorOutput* output, memory::Allocator& allocator);
AnimatorScratch* CreateAnimatorScratch(const AvatarConstant& avatar, memory::Allocator& allocator);
void DestroyAnimatorScratch(AnimatorScratch* scratch, memory::Allocator& allocator);

struct AnimatorBinding
{
    const AvatarConstant* avatar = nullptr;         // null: an empty avatar is made
    const ControllerConstant* controller = nullptr; // null: no controller records
    const AnimationSet* animationSet = nullptr;     // the controller's; without it the controller is not bound
    const ValueArrayConstant* curveValues = nullptr; // the controller's bound curves; null reads as none
    xform avatarX;                                   // the Animator's world transform at bind time
    bool constantClipSampling = false;               // clips sample only their bound curves
    bool hasTransformHierarchy = true;
};

// Unbinds, then makes every record the avatar and controller need. Both constants must have passed
// their checks: a refused one is passed as null.
void BindAnimatorRuntime(AnimatorRuntime& runtime, const AnimatorBinding& binding, memory::Allocator& allocator);
// Frees every record and zeroes the runtime; an unbound runtime is left as it is.
void UnbindAnimatorRuntime(AnimatorRuntime& runtime, memory::Allocator& allocator);
} // namespace corvalt::animation
