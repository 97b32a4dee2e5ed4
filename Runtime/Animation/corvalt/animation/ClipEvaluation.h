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
struct LayerEvaluationPlan;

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
    // Worked out from the above when the animator binds; without it every frame looks them up.
    const LayerEvaluationPlan* m_Plan = nullptr;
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

// The pieces of EvaluateFloatStateClips, for a caller that decided once what it checks every frame.
// A leaf taking a slot: its index in the leaf set, its clip and the first curve of the clip's float run.
struct FloatLeaf
{
    uint32_t leaf, clipIndex, firstCurve;
};
constexpr uint32_t kMostFloatLeaves = 16;
// Whether the bound values are floats only and the written mask and destination hold them all.
bool FloatLayerFits(const ControllerBindings& bindings, const ControllerScratch& controllerScratch,
                    const ValueArray& destination);
// Whether a float leaf may take the clip slot (one of the first kMostFloatLeaves, holding every float).
bool FloatSlotFits(const ControllerBindings& bindings, const ClipSlotOutputs& slots, uint32_t slot);
// The first curve of the clip's float run, or -1 when the clip does not fit the float path.
int32_t FloatClipFirstCurve(const ControllerBindings& bindings, const ClipMuscleConstant& clip, ClipMemory& memory,
                            uint32_t clipIndex);
// A layer past the first whose floats all land over output values that all stand: its weight and
// blending mode, and the output.
struct FloatLayerOverOutput
{
    float weight;
    bool additive;
    float* output;
};
// Samples and blends the n planned leaves of the state into destination's floats and records the
// played clips; with markWritten, sets every float of the written mask when a leaf plays (a caller
// that does not read the mask after this layer leaves it). Given over, a lone dense leaf of weight
// 1 is blended over the output at once, and true is returned: destination is left alone.
bool BlendFloatLeaves(const ControllerBindings& bindings, uint32_t layerIndex, ControllerScratch& controllerScratch,
                      ClipMemorySet& clipMemories, const StateBlendOutput& state, const LeafClipSet& leaves,
                      const FloatLeaf* planned, uint32_t n, ValueArray& destination, bool markWritten,
                      const FloatLayerOverOutput* over);

// Moves a generic avatar's root motion from its root-motion bone to the animator root, so that
// the bone is not moved twice: the bound chain values of the bone are rewritten in values.
void TransferRootMotionBone(const ControllerBindings& bindings, const xform& motionX, ValueArray& values,
                            AnimatorScratch& scratch);
} // namespace corvalt::animation
