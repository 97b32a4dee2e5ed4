/*
 * Evaluates a controller's layers for one frame, blending the clips of each layer's states and
 * then the layers over one another into the animator's output. EvaluateLayers runs the loop and
 * tries EvaluatePlannedLayer for float layers at rest, falling back to EvaluateFoundLayer, the
 * general pass. They share the controller scratch: its written mask tells what the current layer
 * set, its pending mask what no layer has set so far, so layers must run in order. After the loop,
 * values still pending take their defaults, and a humanoid gets its foot pivot and new avatar
 * transform. AccumulateRootMotion is a separate step that moves the stored avatar transform by the
 * resulting delta.
 */
#include "Runtime/Animation/corvalt/animation/LayerEvaluation.h"

#include "Runtime/Animation/StateMachine/ControllerConstant.h"
#include "Runtime/Animation/corvalt/Human.h"
#include "Runtime/Animation/corvalt/HumanPose.h"
#include "Runtime/Animation/corvalt/XformMath.h"
#include "Runtime/Animation/corvalt/animation/Blending.h"
#include "Runtime/Animation/corvalt/animation/EvaluationPlan.h"
#include "Runtime/Animation/corvalt/animation/ValueSections.h"
#include "Runtime/Animation/corvalt/animation/ValueMasks.h"

#include <algorithm>
#include <cmath>

namespace corvalt::animation
{
namespace
{
float LayerEvalLength3(const float4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Translation and rotation speed of one foot of one clip slot: its goal now, moved by the slot's
// motion delta, against where the foot was in the previous frame.
void LayerEvalFootSpeeds(const MotionOutput& motion, const xform& goal, const xform& previous, float deltaTime,
                         float& translationSpeed, float& rotationSpeed)
{
    const xform& d = motion.m_DX;
    // The goal is scaled, rotated and translated by the motion delta. The two lines below then
    // undo the previous foot's translation, rotation and scale, so the distance is measured in
    // that foot's own frame.
    const float4 now = d.t + math::rotate(d.q, d.s * goal.t);
    const float4 moved = math::rotate(math::quatConj(previous.q), now - previous.t);
    const float4 local{moved.x / previous.s.x, moved.y / previous.s.y, moved.z / previous.s.z, 0};
    // deltaTime must be above zero, which AccumulateFeetSpeeds ensures. A local distance of 0.02
    // in a step of 0.02 seconds gives a speed of 1.
    translationSpeed = LayerEvalLength3(local) / deltaTime;

    const float4 rotationNow = math::normalize(math::quatMul(d.q, goal.q));
    const float4 e = math::normalize(math::quatMul(math::quatConj(previous.q), rotationNow));
    const float w = e.w == 0 ? 1e-6f : e.w;
    // Dividing by w makes a quaternion and its negative give the same angles. A 90 degree turn
    // about y has equal y and w, so its angle is 2 * atan(1) = 1.571 radians.
    const float4 angles{2 * std::atan(e.x / w), 2 * std::atan(e.y / w), 2 * std::atan(e.z / w), 0};
    rotationSpeed = LayerEvalLength3(angles) / deltaTime;
}

// The layer's state machine memory and output, or null for a layer without a usable machine.
struct LayerMachine
{
    // Null marks the whole record as empty and is what callers test. When it is set, memory and
    // output are set too, but blending may still be null.
    const LayerConstant* layer = nullptr;
    StateMachineMemory* memory = nullptr;
    const StateMachineOutput* output = nullptr;
    BlendingState* blending = nullptr;
};

// The machine's record in this frame's controller memory, which may have been replaced since the
// constants and outputs were found: null when it has none serving the motion set.
StateMachineMemory* MachineMemoryOf(const ControllerMemory& controllerMemory, uint32_t machine,
                                    uint32_t motionSet)
{
    if (machine >= controllerMemory.m_StateMachineCount || controllerMemory.m_StateMachineMemory.IsNull())
        return nullptr;
    StateMachineMemory* machineMemory = controllerMemory.m_StateMachineMemory.Get()[machine].Get();
    // The motion set is checked against this memory's own count because EvaluateLayers indexes the
    // machine's weight array with it.
    return machineMemory != nullptr && motionSet < machineMemory->m_MotionSetCount ? machineMemory : nullptr;
}

BlendingState* BlendingStateOf(const ControllerMemory& controllerMemory, uint32_t layerIndex)
{
    // A null result does not disable the layer: it then cannot resume from a saved blend, and its
    // transitions are not saved.
    if (layerIndex >= controllerMemory.m_LayerCount ||
        controllerMemory.m_InteruptedTransitionsBlendingStateArray.IsNull())
        return nullptr;
    return &controllerMemory.m_InteruptedTransitionsBlendingStateArray.Get()[layerIndex];
}

LayerMachine FindLayerMachine(const ControllerBindings& bindings, const AvatarMemory& memory,
                              const AnimatorScratch& scratch, uint32_t layerIndex)
{
    const ControllerConstant& controller = *bindings.m_Controller;
    const ControllerMemory* controllerMemory = memory.m_ControllerMemory.Get();
    const ControllerScratch* controllerScratch = scratch.m_ControllerScratch;
    if (controllerMemory == nullptr || controllerScratch == nullptr || layerIndex >= controller.m_LayerArray.Size())
        return {};
    const LayerConstant& layer = *controller.m_LayerArray[layerIndex];
    const uint32_t machine = layer.m_StateMachineIndex;
    if (machine == LayerConstant::kNoStateMachine || machine >= controllerScratch->m_StateMachineCount)
        return {};
    const StateMachineOutput* output = controllerScratch->m_StateMachineOutput[machine];
    // The motion set later indexes the output's leaf sets, so it is checked here as well as
    // against the machine memory below.
    if (output == nullptr || layer.m_StateMachineMotionSetIndex >= output->m_MotionSetCount)
        return {};
    StateMachineMemory* machineMemory =
        MachineMemoryOf(*controllerMemory, machine, layer.m_StateMachineMotionSetIndex);
    if (machineMemory == nullptr)
        return {};
    return {&layer, machineMemory, output, BlendingStateOf(*controllerMemory, layerIndex)};
}
} // namespace

void AccumulateFeetSpeeds(const MotionOutput& motion, const HumanPose& pose, float deltaTime, float4& speeds)
{
    // A zero (or invalid) step has no speed: dividing by it would hand infinities to the feet.
    if (!(deltaTime > 0))
        return;
    float t = 0, r = 0;
    LayerEvalFootSpeeds(motion, pose.m_GoalArray[0].m_X, motion.m_PrevLeftFootX, deltaTime, t, r);
    // speeds holds translation and rotation speed of the left foot in x and y, and of the right
    // foot in z and w. The maximum makes it the fastest over all slots and layers since
    // EvaluateLayers zeroed it.
    speeds.x = std::max(speeds.x, t);
    speeds.y = std::max(speeds.y, r);
    LayerEvalFootSpeeds(motion, pose.m_GoalArray[1].m_X, motion.m_PrevRightFootX, deltaTime, t, r);
    speeds.z = std::max(speeds.z, t);
    speeds.w = std::max(speeds.w, r);
}

float FeetPivotWeight(float leftSpeed, float rightSpeed)
{
    // The weight is the right foot's share of the pivot, so the slower foot counts more. Left 0
    // and right 1 give 0.25 / 1.5 = 0.17, near the left foot, and two resting feet give 0.5. The
    // added constants keep the divisor above zero for feet at rest.
    return std::clamp((leftSpeed + 0.25f) / (leftSpeed + rightSpeed + 0.5f), 0.0f, 1.0f);
}

xform ComposeAvatarX(const xform& x, const xform& dx, float scale)
{
    xform result;
    // scale stretches the delta's translation only, not its rotation or scale. From (1, 0, 0) with
    // no rotation and unit scale, a delta of (0, 0, 0.5) at scale 2 leads to (1, 0, 1).
    result.t = x.t + math::rotate(x.q, x.s * (dx.t * scale));
    // Normalized because the result is fed back in as x frame after frame, where rounding errors
    // in the length would build up.
    result.q = math::normalize(math::quatMul(x.q, dx.q));
    result.s = x.s * dx.s;
    return result;
}

namespace
{
// EvaluateLayer for a layer whose machine was found already.
uint32_t EvaluateFoundLayer(const LayerMachine& found, const ControllerBindings& bindings, const AnimatorInput& input,
                            uint32_t layerIndex, ValueArray& layerValues, AnimatorScratch& scratch,
                            const AnimatorOutput* firstOutput, ClipMemorySet& clipMemories, bool& resultInOutput)
{
    resultInOutput = false;
    ControllerScratch& controllerScratch = *scratch.m_ControllerScratch;
    // Cleared before the test for a machine, so a layer without one also leaves no flags from the
    // layer before it.
    SetMask(*controllerScratch.m_LayerWrittenMask, false);
    if (found.layer == nullptr)
        return 0;
    const LayerConstant& layer = *found.layer;
    const StateMachineMemory& machine = *found.memory;
    const StateMachineOutput& output = *found.output;
    BlendingState* blending = found.blending;
    const AvatarConstant& avatar = *bindings.m_Avatar;
    const bool hasHuman = IsHumanoidAvatar(avatar);
    const bool hasRootNode = avatar.m_RootMotionBoneIndex != -1;
    const bool additive = layer.m_LayerBlendingMode == 1;
    const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
    const float blendFactor = output.m_BlendFactor;
    // These decide whether a transition fades at all. With a blend factor of 0.3 and clips on both
    // sides the weights are 0.7 and 0.3; if one state has no clips, the other gets the full weight
    // of 1.
    const bool currentHasClips = output.m_Current.m_LeafSets[motionSet].m_Count != 0;
    const bool nextHasClips = machine.m_InTransition && output.m_Next.m_LeafSets[motionSet].m_Count != 0;
    ClipSlotOutputs& slots = *controllerScratch.m_ClipSlots;
    // Resuming needs a saved blend and a slot to put it in. If either is missing, the current
    // state's clips are evaluated as in an ordinary transition.
    const bool interrupted = machine.m_InInterruptedTransition && blending != nullptr && slots.m_Count != 0 &&
                             !blending->m_DynamicValuesBlending.IsNull();
    // Layer 0's first clip is sampled straight into the output, unless slot 0 holds the saved result.
    ValueArray* firstValues = firstOutput != nullptr && !interrupted ? firstOutput->m_Values : nullptr;

    // The common case of a generic float rig at rest in one state: one pass per clip.
    if (!interrupted && !machine.m_InTransition && !additive && !hasHuman && !hasRootNode)
    {
        uint32_t played = 0;
        if (EvaluateFloatStateClips(bindings, layerIndex, scratch, clipMemories,
                                    firstValues != nullptr ? *firstValues : layerValues, played))
        {
            // Without a played clip the caller is told that the output holds no result, so it goes
            // on with the layer values and the written mask.
            resultInOutput = played != 0 && firstValues != nullptr;
            return played;
        }
    }

    uint32_t n = 0;
    if (interrupted)
    {
        // The saved blend takes slot 0 as if it were a clip and fades out as the next state fades
        // in: a blend factor of 0.25 weighs it 0.75.
        slots.m_Weights[0] = 1 - blendFactor;
        CopyValueArray(*blending->m_DynamicValuesBlending, *slots.m_Values[0]);
        if (!blending->m_DynamicValuesBlendingMask.IsNull())
        {
            CopyMask(*controllerScratch.m_ClipValueMask, *blending->m_DynamicValuesBlendingMask);
            // No clip is sampled into slot 0 in this case, so the saved flags have to be merged by
            // hand into the written mask, which was cleared above.
            OrMask(*controllerScratch.m_LayerWrittenMask, *blending->m_DynamicValuesBlendingMask);
        }
        if ((hasRootNode || hasHuman) && !blending->m_MotionBlending.IsNull())
            CopyMotionRecord(*slots.m_Motions[0], *blending->m_MotionBlending, hasRootNode, hasHuman, layer.m_BodyMask);
        if (hasHuman && !blending->m_HumanPoseBlending.IsNull())
            human::HumanPoseCopy(slots.m_HumanPoses[0], blending->m_HumanPoseBlending.Get(), false);
        n = 1;
    }
    else
        EvaluateStateClips(bindings, input, layerIndex, additive, true, n, scratch, firstValues, clipMemories,
                           slots.m_Weights, nextHasClips ? 1 - blendFactor : 1);
    // n carries on from the slots taken so far, so the next state's clips follow the current
    // state's clips or the saved blend.
    if (machine.m_InTransition)
        EvaluateStateClips(bindings, input, layerIndex, additive, false, n, scratch, firstValues, clipMemories,
                           slots.m_Weights, currentHasClips || interrupted ? blendFactor : 1);
    // During a transition the blended values, mask, motion and pose are also stored in the
    // blending state, which is where the interrupted case above takes slot 0 from.
    const bool saving = machine.m_InTransition && blending != nullptr;
    // The lambda returns null when nothing is to be saved. Its callers still test blending
    // themselves, because forming the argument already dereferences it.
    auto savedRecord = [&](auto& pointer) { return saving ? pointer.Get() : nullptr; };

    resultInOutput = BlendClipValues(
        *bindings.m_DefaultValues, *controllerScratch.m_LayerWrittenMask, slots.m_Values, slots.m_Weights, n,
        layerValues, saving ? blending->m_DynamicValuesBlending.Get() : nullptr,
        saving ? blending->m_DynamicValuesBlendingMask.Get() : nullptr,
        n != 0 ? firstValues : nullptr, additive);
    if (hasRootNode || hasHuman)
        BlendClipMotion(slots.m_Motions, slots.m_Weights, n, *controllerScratch.m_LayerMotion,
                        blending != nullptr ? savedRecord(blending->m_MotionBlending) : nullptr, hasRootNode, hasHuman,
                        layer.m_BodyMask);
    if (hasHuman)
    {
        BlendClipHumanPoses(slots.m_HumanPoses, slots.m_Weights, n, *controllerScratch.m_LayerHumanPose,
                            blending != nullptr ? savedRecord(blending->m_HumanPoseBlending) : nullptr);
        // The slot weights play no part here: a clip at weight 0.1 counts as much towards the foot
        // speeds as one at 0.9.
        for (uint32_t s = 0; s < n; ++s)
            AccumulateFeetSpeeds(*slots.m_Motions[s], *slots.m_HumanPoses[s], input.m_DeltaTime,
                                 scratch.m_FeetSpeeds);
    }
    return n;
}
} // namespace

namespace
{
// The bindings' plan when it was worked out over these records and the output holds its floats.
const LayerEvaluationPlan* UsablePlan(const ControllerBindings& bindings, const AnimatorScratch& scratch,
                                      const ClipMemorySet& clipMemories, const AnimatorOutput& output)
{
    const LayerEvaluationPlan* plan = bindings.m_Plan;
    // Scratch and clip memories are compared by address, since the plan holds pointers into them.
    // On a mismatch every layer of the frame takes the general pass.
    if (plan == nullptr || plan->m_Scratch != scratch.m_ControllerScratch || plan->m_ClipMemories != &clipMemories ||
        output.m_Values == nullptr ||
        SharedSectionCount(output.m_Values->m_FloatValues, output.m_Values->m_FloatValues) < plan->m_FloatCount)
        return nullptr;
    return plan;
}

// What EvaluateFoundLayer gives a layer the plan covers, at rest in its current state and playing
// planned clips only: their float runs blended into destination. False, having changed nothing,
// when the layer needs the general pass in this frame.
bool EvaluatePlannedLayer(const LayerEvaluationPlan& plan, const LayerMachine& found,
                          const ControllerBindings& bindings, uint32_t layerIndex, ValueArray& destination,
                          bool nothingPending, const FloatLayerOverOutput& over, ControllerScratch& controllerScratch,
                          ClipMemorySet& clipMemories, uint32_t& clipCount, bool& landedInOutput)
{
    const LayerEvaluationPlan::Layer& planned = plan.m_Layers[layerIndex];
    // The plan covers the resting state only, so the transition flags are read from this frame's
    // machine memory. found must hold a machine, which the caller has checked.
    if (!planned.m_Planned || found.memory->m_InTransition || found.memory->m_InInterruptedTransition)
        return false;
    // A layer writing every float into the output, or over values that all stand already, blends
    // without the written mask.
    const bool markWritten = !planned.m_MaskKeepsAll || (layerIndex != 0 && !nothingPending);
    // Layer 2 with a full mask blends straight over the output once all floats stand. While some
    // are still pending, it goes through the layer values and the written mask instead.
    const bool overOutput = planned.m_MaskKeepsAll && layerIndex != 0 && nothingPending;
    const LeafClipSet& leaves = planned.m_Output->m_Current.m_LeafSets[planned.m_MotionSet];
    FloatLeaf floatLeaves[kMostFloatLeaves];
    uint32_t n = 0;
    for (uint32_t i = 0; i < leaves.m_Count && n < plan.m_SlotCount; ++i)
    {
        const uint32_t clip = leaves.m_ClipIndices[i];
        const int32_t first = clip < plan.m_ClipCount ? plan.m_FirstCurves[clip] : LayerEvaluationPlan::kUnresolvedClip;
        // Skipped without using up a slot: if the first of three leaves is unresolved, leaves 1
        // and 2 take slots 0 and 1. The record keeps the leaf's own index i beside its clip.
        if (first == LayerEvaluationPlan::kUnresolvedClip)
            continue;
        // Returning here is still free of side effects, as the loop has filled nothing but the
        // local array. n stays within m_FittingSlots, so that count must not exceed
        // kMostFloatLeaves.
        if (first < 0 || n >= plan.m_FittingSlots)
            return false;
        floatLeaves[n++] = {i, clip, uint32_t(first)};
    }
    // With no leaf the caller does not count the layer as a full write and goes on to read the
    // written mask, so flags of an earlier layer must not remain in it.
    if (n == 0)
        SetMask(*controllerScratch.m_LayerWrittenMask, false);
    landedInOutput = BlendFloatLeaves(bindings, layerIndex, controllerScratch, clipMemories,
                                      planned.m_Output->m_Current, leaves, floatLeaves, n, destination, markWritten,
                                      overOutput ? &over : nullptr);
    clipCount = n;
    return true;
}
} // namespace

uint32_t EvaluateLayer(const ControllerBindings& bindings, const AnimatorInput& input, uint32_t layerIndex,
                       ValueArray& layerValues, AvatarMemory& memory, AnimatorScratch& scratch,
                       const AnimatorOutput* firstOutput, ClipMemorySet& clipMemories, bool& resultInOutput)
{
    // The plan is not consulted on this route, and the layer's weight and layer mask are not
    // applied; EvaluateLayers does that for the layers it runs.
    return EvaluateFoundLayer(FindLayerMachine(bindings, memory, scratch, layerIndex), bindings, input, layerIndex,
                              layerValues, scratch, firstOutput, clipMemories, resultInOutput);
}

void EvaluateLayers(const ControllerBindings& bindings, const AnimatorInput& input, AnimatorOutput& output,
                    AvatarMemory& memory, AnimatorScratch& scratch, ClipMemorySet& clipMemories)
{
    const AvatarConstant& avatar = *bindings.m_Avatar;
    const bool hasHuman = IsHumanoidAvatar(avatar);
    const bool hasRootNode = avatar.m_RootMotionBoneIndex != -1;
    const bool hasMotion = (hasHuman || hasRootNode) && output.m_Motion != nullptr;
    ControllerScratch* controllerScratch = scratch.m_ControllerScratch;
    if (controllerScratch != nullptr && controllerScratch->m_PendingOutputMask != nullptr)
        controllerScratch->m_ClipListCount = 0;
    if (hasMotion)
        ClearMotionRecord(*output.m_Motion);
    if (hasHuman)
        scratch.m_FeetSpeeds = {0, 0, 0, 0};

    ControllerMemory* controllerMemory = memory.m_ControllerMemory.Get();
    const ControllerConstant* controller = bindings.m_Controller;
    const AnimationSet* set = bindings.m_AnimationSet;
    // Motion and pose stores are required only for rigs that use them. If a needed store is
    // missing, the layer pass is skipped whole: the output values keep what they held, though the
    // motion has already been cleared.
    const bool scratchBound = controllerScratch != nullptr && controllerScratch->m_ClipSlots != nullptr &&
                              !controllerScratch->m_LayerValues.IsNull() && controllerScratch->m_StartValues != nullptr &&
                              controllerScratch->m_StopValues != nullptr && controllerScratch->m_ClipValueMask != nullptr &&
                              controllerScratch->m_LayerWrittenMask != nullptr &&
                              controllerScratch->m_PendingOutputMask != nullptr &&
                              (!hasMotion || !controllerScratch->m_LayerMotion.IsNull()) &&
                              (!hasHuman || !controllerScratch->m_LayerHumanPose.IsNull());
    if (controller != nullptr && set != nullptr && controllerMemory != nullptr && scratchBound &&
        controllerMemory->m_StateMachineCount != 0 && output.m_Values != nullptr)
    {
        ValueArray& layerValues = *controllerScratch->m_LayerValues;
        ValueArrayMask& written = *controllerScratch->m_LayerWrittenMask;
        ValueArrayMask& pending = *controllerScratch->m_PendingOutputMask;
        const LayerEvaluationPlan* plan = UsablePlan(bindings, scratch, clipMemories, output);
        // Set once a planned layer wrote every float: nothing is pending from then on, as later
        // layers only clear flags.
        bool nothingPending = false;
        // Every value waits for a layer until one writes it. The mask is filled only when a layer
        // reads it: in a frame whose first layer writes every float into the output none does.
        bool pendingFilled = false;
        auto pendingMask = [&]() -> ValueArrayMask&
        {
            if (!pendingFilled)
            {
                SetMask(pending, true);
                // A mask filled late has to show the floats that a planned layer already wrote as
                // taken. Otherwise a general layer 1 would treat layer 0's floats as unwritten.
                // plan is not null here, as only a planned layer sets nothingPending.
                if (nothingPending)
                    std::fill(pending.m_FloatValues.Begin(), pending.m_FloatValues.Begin() + plan->m_FloatCount,
                              false);
                pendingFilled = true;
            }
            return pending;
        };
        for (uint32_t i = 0; i < controller->m_LayerArray.Size(); ++i)
        {
            // A planned layer's constant and output stand in the plan; its memory is looked up each
            // frame, as the animator's memory may be replaced without a new plan.
            const LayerEvaluationPlan::Layer* plannedLayer =
                plan != nullptr && i < plan->m_LayerCount && plan->m_Layers[i].m_Planned ? &plan->m_Layers[i]
                                                                                         : nullptr;
            LayerMachine found;
            if (plannedLayer == nullptr)
                found = FindLayerMachine(bindings, memory, scratch, i);
            else if (StateMachineMemory* machineMemory = MachineMemoryOf(
                         *controllerMemory, plannedLayer->m_Machine, plannedLayer->m_MotionSet))
                found = {plannedLayer->m_Layer, machineMemory, plannedLayer->m_Output,
                         BlendingStateOf(*controllerMemory, i)};
            // A layer without a usable machine contributes nothing, and what it might have driven
            // stays pending for later layers or the defaults.
            if (found.layer == nullptr)
                continue;
            const LayerConstant& layer = *found.layer;
            const bool additive = layer.m_LayerBlendingMode == 1;
            float weight = 1;
            if (i != 0)
            {
                // Layer 0 keeps weight 1 whatever is stored for it. A later layer without a stored
                // weight gets 0, and a layer weight of 0.5 with a motion set weight of 0.5 gives
                // 0.25.
                const float layerWeight =
                    i < controllerMemory->m_LayerCount && !controllerMemory->m_LayerWeights.IsNull()
                        ? controllerMemory->m_LayerWeights.Get()[i]
                        : 0.0f;
                weight = layerWeight * found.memory->m_MotionSetAutoWeightArray.Get()[layer.m_StateMachineMotionSetIndex];
            }
            bool inOutput = false;
            uint32_t n = 0;
            // A planned layer over values that all stand may blend straight over the output.
            bool landedInOutput = false;
            // The planned route is tried first. Since it changes nothing when it returns false,
            // the general pass below can start afresh for the same layer.
            const bool planned =
                plan != nullptr &&
                EvaluatePlannedLayer(*plan, found, bindings, i, i == 0 ? *output.m_Values : layerValues,
                                     nothingPending, {weight, additive, output.m_Values->m_FloatValues.Begin()},
                                     *controllerScratch, clipMemories, n, landedInOutput);
            if (planned)
                inOutput = i == 0 && n != 0;
            else
                n = EvaluateFoundLayer(found, bindings, input, i, layerValues, scratch, i == 0 ? &output : nullptr,
                                       clipMemories, inOutput);
            // A planned layer that played writes every float, and its mask keeps them all or is applied.
            const bool wroteAll = planned && n != 0 && plan->m_Layers[i].m_MaskKeepsAll;
            // A full write may have left the written mask unmarked. It is skipped then, as the
            // layer mask would keep every float anyway.
            if (!wroteAll && set->m_LayerMasks != nullptr && i < set->m_LayerCount && set->m_LayerMasks[i] != nullptr)
                AndMask(written, *set->m_LayerMasks[i]);
            // Layer 0's values already stand in the output, so only the flags are left to settle.
            // A value its layer mask removed becomes pending again, and a later layer or the
            // default replaces what was sampled there.
            if (inOutput)
            {
                // A first layer that wrote every float leaves nothing pending.
                if (!wroteAll)
                    InvertMask(pendingMask(), written);
            }
            else if (wroteAll && nothingPending)
            {
                // Blending again after the planned route landed in the output would apply the
                // layer's weight twice.
                if (!landedInOutput)
                    BlendLayerFloatsOverOutput(layerValues.m_FloatValues.Begin(), plan->m_FloatCount, weight,
                                               additive, output.m_Values->m_FloatValues.Begin());
            }
            else
                BlendLayerValues(*bindings.m_DefaultValues, layerValues, written, weight, additive, *output.m_Values,
                                 pendingMask());
            // Set only after the branches above, which have to see the state before this layer:
            // its own first full write still has to go through the pending mask.
            if (wroteAll)
                nothingPending = true;
            // Layer 0 without a clip resets the motion and poses rather than blending scratch that
            // no clip filled. Later layers are blended even when they played nothing.
            const bool used = n != 0 || i != 0;
            if (hasMotion)
            {
                const bool rootFlag = hasRootNode && bindings.m_LayerRootFlags != nullptr && bindings.m_LayerRootFlags[i];
                if (used)
                    BlendLayerMotion(*controllerScratch->m_LayerMotion, i, weight, additive, *output.m_Motion, rootFlag,
                                     hasHuman, layer.m_BodyMask);
                else
                    ClearMotionRecord(*output.m_Motion);
            }
            if (hasHuman && output.m_HumanPose != nullptr && output.m_SecondHumanPose != nullptr)
            {
                if (used)
                    BlendLayerHumanPose(*avatar.m_Human, *controllerScratch->m_LayerHumanPose, layer.m_BodyMask, i,
                                        weight, additive, *output.m_SecondHumanPose, *output.m_HumanPose);
                else
                {
                    ResetHumanPose(*output.m_HumanPose);
                    ResetHumanPose(*output.m_SecondHumanPose);
                }
            }
        }
        // If no layer ran, pendingMask fills the mask here for the first time and every value
        // takes its default.
        if (!nothingPending)
            CopyMaskedValues(*bindings.m_DefaultValues, *output.m_Values, pendingMask());
        // Runs after the defaults are in place, because the parameters are read from the finished
        // output values.
        if (set->m_AnimatedValues != nullptr && !controller->m_Values.IsNull() && !controllerMemory->m_Values.IsNull() &&
            set->m_ParameterMap != nullptr)
            CopyCurveDrivenParameters(*set->m_AnimatedValues, *output.m_Values, *controller->m_Values,
                                      *controllerMemory->m_Values, set->m_ParameterMap);
    }

    if (!hasHuman || !hasMotion || output.m_SecondHumanPose == nullptr)
        return;
    MotionOutput& motion = *output.m_Motion;
    // The first evaluation has no pivot stored from an earlier frame to compare with.
    if (!memory.m_FirstEval)
    {
        // Uses the pivot weight stored by the previous evaluation, so it has to run before that
        // weight is replaced below. The difference is how far the pivot drifted: from 0.10 to 0.07
        // at a feet pivot weight of 0.5 puts 0.015 back into the delta. Clearing y leaves the
        // height alone.
        const float4 pivotNow = LerpFloat4(motion.m_PrevLeftFootX.t, motion.m_PrevRightFootX.t, memory.m_PivotWeight);
        float4 d = memory.m_Pivot - pivotNow;
        d.y = 0;
        d = d * input.m_FeetPivotWeight;
        motion.m_DX.t = motion.m_DX.t + math::rotate(motion.m_DX.q, motion.m_DX.s * d);
    }
    const float pivotWeight = FeetPivotWeight(scratch.m_FeetSpeeds.x, scratch.m_FeetSpeeds.z);
    memory.m_PivotWeight = pivotWeight;
    const HumanPose& pose = *output.m_SecondHumanPose;
    // Stored for the next evaluation's drift correction, using the same weight that was just
    // saved.
    memory.m_Pivot = LerpFloat4(pose.m_GoalArray[0].m_X.t, pose.m_GoalArray[1].m_X.t, pivotWeight);
    // m_AvatarX itself stays unchanged here; this is where the avatar would stand with the
    // corrected delta applied.
    scratch.m_NewAvatarX = ComposeAvatarX(memory.m_AvatarX, motion.m_DX, avatar.m_Human->m_Scale);
}

void AccumulateRootMotion(const AvatarConstant& avatar, const AnimatorInput&, const AnimatorOutput& output,
                          AvatarMemory& memory)
{
    const bool hasHuman = IsHumanoidAvatar(avatar);
    if ((!hasHuman && avatar.m_RootMotionBoneIndex == -1) || output.m_Motion == nullptr)
        return;
    // Each call adds the delta again, so it belongs once after each evaluation. A rig without a
    // human has no human scale and uses 1.
    memory.m_AvatarX = ComposeAvatarX(memory.m_AvatarX, output.m_Motion->m_DX, hasHuman ? avatar.m_Human->m_Scale : 1.0f);
}
} // namespace corvalt::animation
