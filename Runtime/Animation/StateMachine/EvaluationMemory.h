#pragma once
// What an Animator's evaluation keeps from one update to the next: one tree of records linked by
// offset pointers below the avatar memory (controller memory, state machine memories, per-layer
// blending states, parameter values). Made when the Animator binds an avatar and a controller
// whose constants passed their checks, and changed in place by every evaluation.

#include "Runtime/Animation/StateMachine/AnimationAllocators.h"
#include "Runtime/Animation/StateMachine/AvatarConstant.h"
#include "Runtime/Animation/StateMachine/BlobShapes.h"
#include "Runtime/Animation/StateMachine/ControllerConstant.h"
#include "Runtime/Animation/corvalt/HumanPose.h"
#include "Runtime/Animation/corvalt/ValueArray.h"

#include <cstddef>
#include <cstdint>

namespace corvalt::animation
{
struct alignas(16) MotionOutput
{
    xform m_DX;
    xform m_MotionX;
    xform m_MotionStartX;
    xform m_MotionStopX;
    xform m_PrevRootX;
    xform m_PrevLeftFootX;
    xform m_PrevRightFootX;
    xform m_TargetX;
    float m_GravityWeight = 0;
};

// Kept per layer for blending out of an interrupted transition.
struct BlendingState
{
    OffsetPtr<ValueArray> m_DynamicValuesBlending;
    OffsetPtr<ValueArrayMask> m_DynamicValuesBlendingMask;
    OffsetPtr<MotionOutput> m_MotionBlending; // with root motion or a human only
    OffsetPtr<HumanPose> m_HumanPoseBlending; // for a humanoid avatar only
    float m_BlendFactor = 0;
};

struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray; // shares m_MotionSetCount; starts uninitialised
    int32_t m_CurrentStateIndex = 0;
    int32_t m_NextStateIndex = 0;
    int32_t m_TransitionId = 0;
    float m_CurrentStatePreviousTime = 0;
    float m_NextStatePreviousTime = 0;
    float m_CurrentStateDuration = 0;
    float m_NextStateDuration = 0;
    float m_ExitStateDuration = 0;
    float m_TransitionTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_ActiveGotoState = false;
};

struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory; // shares m_StateMachineCount
    uint32_t m_LayerCount = 0;
    OffsetPtr<BlendingState> m_InteruptedTransitionsBlendingStateArray; // shares m_LayerCount
    OffsetPtr<float> m_LayerWeights;                                    // shares m_LayerCount
    OffsetPtr<ValueArray> m_Values;
};

struct alignas(16) AvatarMemory
{
    OffsetPtr<ControllerMemory> m_ControllerMemory;
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot{0, 0, 0, 0};
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;
};

static_assert(sizeof(AvatarMemory) == 192 && sizeof(ControllerMemory) == 40 && sizeof(StateMachineMemory) == 60);
static_assert(sizeof(BlendingState) == 36 && sizeof(MotionOutput) == 400 && alignof(MotionOutput) == 16);
static_assert(offsetof(StateMachineMemory, m_ActiveGotoState) == 58);

// Humanoid: a human whose skeleton has nodes. Every record of the human's poses depends on it.
bool IsHumanoidAvatar(const AvatarConstant& avatar);
bool HasRootMotion(const AvatarConstant& avatar);

// Null when the allocator is full.
AvatarMemory* CreateAvatarMemory(memory::Allocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);
// One state machine memory per state machine and one blending state per layer; the parameters
// start at their defaults. curveValues describes the Animator's bound curves (may be empty);
// avatar may be null. A record that cannot be allocated leaves its pointer null.
ControllerMemory* CreateControllerMemory(const ControllerConstant& controller, const AvatarConstant* avatar,
                                         const ValueArrayConstant& curveValues, memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& stateMachine, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
} // namespace corvalt::animation
