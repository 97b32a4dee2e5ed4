#pragma once
// The layer pass of an animator's controller job: every layer's current and next state clips
// sampled and mixed into the layer's result, the layers mixed in order into the animator's values,
// root and feet motion and human poses, the unwritten values filled with their defaults, and for
// humanoids the feet speeds, the feet pivot and the new avatar transform. Root motion is committed
// to the avatar by a second entry.

#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"
#include "Runtime/Animation/StateMachine/ControllerRuntime.h"
#include "Runtime/Animation/StateMachine/EvaluationMemory.h"
#include "Runtime/Animation/corvalt/Math.h"
#include "Runtime/Animation/corvalt/ValueArray.h"
#include "Runtime/Animation/corvalt/animation/ClipEvaluation.h"

#include <cstdint>

namespace corvalt::animation
{
// Raises the four feet speeds (left translation, left rotation, right translation, right rotation)
// to one clip slot's where those are higher; a step not above 0 leaves them alone.
void AccumulateFeetSpeeds(const MotionOutput& motion, const HumanPose& pose, float deltaTime, float4& speeds);
// The share of the left foot in the feet pivot: the slower foot draws the pivot towards it.
float FeetPivotWeight(float leftSpeed, float rightSpeed);
// The avatar transform x moved by the motion delta dx whose translation is scaled first.
xform ComposeAvatarX(const xform& x, const xform& dx, float scale);

// One layer into layerValues; returns the clip slots used. firstOutput is the animator's output for
// layer 0 (null for the others); resultInOutput tells that the layer's values already stand there.
uint32_t EvaluateLayer(const ControllerBindings& bindings, const AnimatorInput& input, uint32_t layerIndex,
                       ValueArray& layerValues, AvatarMemory& memory, AnimatorScratch& scratch,
                       const AnimatorOutput* firstOutput, ClipMemorySet& clipMemories, bool& resultInOutput);
void EvaluateLayers(const ControllerBindings& bindings, const AnimatorInput& input, AnimatorOutput& output,
                    AvatarMemory& memory, AnimatorScratch& scratch, ClipMemorySet& clipMemories);
// Commits the frame's motion delta to the avatar's world transform.
void AccumulateRootMotion(const AvatarConstant& avatar, const AnimatorInput& input, const AnimatorOutput& output,
                          AvatarMemory& memory);
} // namespace corvalt::animation
