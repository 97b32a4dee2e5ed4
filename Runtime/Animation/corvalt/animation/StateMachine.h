#pragma once
// Advances an animator's state machines by one frame: which state is current, transitions that
// start, run, are interrupted or end, goto requests, the states' normalized times, and the clip
// sets of the current and the next state with the blend factor between them. Triggers that a
// finished transition used are consumed.

#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"
#include "Runtime/Animation/StateMachine/ControllerConstant.h"
#include "Runtime/Animation/StateMachine/ControllerRuntime.h"
#include "Runtime/Animation/StateMachine/EvaluationMemory.h"

#include <cstdint>

namespace corvalt::animation
{
// Transition IDs: below the any-state base an index into the current state's transitions, from it
// an any-state transition, and the goto ID a jump requested without a transition record.
constexpr uint32_t kAnyStateTransitionBase = 20000;
constexpr uint32_t kGotoStateTransitionID = 30000;
constexpr uint32_t kNoStateIndex = 0xFFFFFFFFu;

struct StateMachineInput
{
    float m_DeltaTime = 0;
    const ValueArray* m_Values = nullptr;
    const float* m_MotionSetWeights = nullptr; // one per motion set, from the layers
    GotoStateRequest* m_GotoStateRequest = nullptr;
};

// The first state whose path ID, or else name ID, is id; kNoStateIndex when none is.
uint32_t FindStateIndex(const StateMachineConstant& stateMachine, uint32_t id);
// Null for the goto ID and for IDs beyond the arrays.
const TransitionConstant* GetTransition(const StateMachineConstant& stateMachine, const StateConstant& state,
                                        uint32_t transitionID);

// Fills the state's clip sets and advances its time; returns its duration in seconds. With a
// cache, sets that still stand for the state are kept rather than computed again.
float EvaluateState(const ValueArrayConstant& parameters, const StateConstant& state,
                    const StateMachineInput& input, StateMachineMemory& memory, StateBlendOutput& result,
                    BlendTreeScratchSet& blendTrees, uint32_t motionSetCount, bool isCurrent,
                    const AnimationSet& set, StateClipSetCache* cache = nullptr);

// The scratch's parameter description and trigger reset mask must be bound.
void EvaluateStateMachine(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory,
                          StateMachineScratch& scratch, const AnimationSet& set);
struct LayerEvaluationPlan;

// Every state machine of the animator's controller, then the consumed triggers are cleared. A plan
// worked out over this controller and scratch gives each machine's owning layer and weights.
void EvaluateStateMachines(const ControllerConstant& controller, const AnimatorInput& input,
                           AvatarMemory& memory, AnimatorScratch& scratch, const AnimationSet& set,
                           const LayerEvaluationPlan* plan = nullptr);
} // namespace corvalt::animation
