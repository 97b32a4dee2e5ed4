#pragma once
// Evaluates every leaf clip of one state of one layer: samples it, writes its values, mask, root
// motion and human pose into the next free clip slot, applies the additive and loop-blend steps,
// and records the leaf's final weight and the played clip.

#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"
#include "Runtime/Animation/StateMachine/ControllerConstant.h"
#include "Runtime/Animation/StateMachine/ControllerRuntime.h"
#include "Runtime/Animation/StateMachine/EvaluationMemory.h"
#include "Runtime/Animation/corvalt/ValueArray.h"
#include "Runtime/Animation/corvalt/animation/ClipValues.h"

#include <cstdint>

namespace corvalt::animation
{
// What one animator's binding step made of its controller and avatar: all read only during
// evaluation.
struct ControllerBindings
{
    const ValueArray* m_DefaultValues = nullptr; // the bound properties' values at bind time
    // Per avatar skeleton node: position, rotation and scale value index; -1 = not bound.
    const int32_t* m_SkeletonBindings = nullptr;
    // Per layer: the layer's skeleton mask gives the root-motion node a weight above 0.
    const uint8_t* m_LayerRootFlags = nullptr;
    const AvatarConstant* m_Avatar = nullptr;
    const ControllerConstant* m_Controller = nullptr;
    const AnimationSet* m_AnimationSet = nullptr;
    // Per clip of the animation set, how its curves map onto the animated values.
    const ClipBindingMap* m_ClipBindings = nullptr;
};

// All eight transforms identity, gravity weight 0.
void ClearMotionRecord(MotionOutput& motion);

// Samples the leaves of the layer's current (or next) state into the clip slots from clipCounter
// on, advancing it; slot 0 writes its values into firstValues when that is given. A leaf whose
// clip is unresolved takes no slot; leaves beyond the slots are dropped.
void EvaluateStateClips(const ControllerBindings& bindings, const AnimatorInput& input, uint32_t layerIndex,
                        bool additive, bool useCurrentState, uint32_t& clipCounter, AnimatorScratch& scratch,
                        ValueArray* firstValues, ClipMemorySet& clipMemories, float* outWeights,
                        float stateWeight);

// The current state's leaves of a layer sampled and blended in one pass per clip, straight into
// destination's floats, for a layer whose values are floats only and whose clips each drive every
// float from one run of their curves, with no loop blend: what EvaluateStateClips followed by
// BlendClipValues gives (the same sums in the same order), without the clip slots' copies. The
// written mask gets every float when a clip plays; clipCount is the slots used. Returns false,
// having changed nothing, when the layer does not fit. The caller sees to it that the layer is
// neither additive nor in transition and that the avatar has no motion.
bool EvaluateFloatStateClips(const ControllerBindings& bindings, uint32_t layerIndex, AnimatorScratch& scratch,
                             ClipMemorySet& clipMemories, ValueArray& destination, uint32_t& clipCount);

// Moves a generic avatar's root motion from its root-motion bone to the animator root, so that
// the bone is not moved twice: the bound chain values of the bone are rewritten in values.
void TransferRootMotionBone(const ControllerBindings& bindings, const xform& motionX, ValueArray& values,
                            AnimatorScratch& scratch);
} // namespace corvalt::animation
