/*
 * Builds and frees the record that lets a frame blend float layers without repeating its lookups.
 * CreateLayerEvaluationPlan first rejects rigs that do not fit, then allocates the plan with its
 * three arrays and fills them per layer, per state machine and per clip. The plan keeps plain
 * pointers to the controller, its layers and outputs, the scratch and the clip memories, so these
 * must outlive it. DestroyLayerEvaluationPlan needs the allocator that was used to create the
 * plan.
 */
#include "Runtime/Animation/corvalt/animation/EvaluationPlan.h"

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/corvalt/animation/ValueSections.h"

#include <algorithm>

namespace corvalt::animation
{
namespace
{
// The layer's machine output and motion set as the layer pass finds them, or not planned.
LayerEvaluationPlan::Layer PlanLayer(const ControllerBindings& bindings, const ControllerScratch& scratch,
                                     uint32_t layerIndex)
{
    // The early returns hand back this default record with m_Planned false, which makes the layer
    // pass look the layer up itself.
    LayerEvaluationPlan::Layer planned;
    const LayerConstant& layer = *bindings.m_Controller->m_LayerArray[layerIndex];
    const uint32_t machine = layer.m_StateMachineIndex;
    if (machine == LayerConstant::kNoStateMachine || machine >= scratch.m_StateMachineCount ||
        scratch.m_StateMachineOutput[machine] == nullptr || layer.m_LayerBlendingMode == 1)
        return planned;
    const StateMachineOutput& output = *scratch.m_StateMachineOutput[machine];
    if (layer.m_StateMachineMotionSetIndex >= output.m_MotionSetCount)
        return planned;
    planned.m_Planned = true;
    planned.m_Layer = &layer;
    planned.m_Machine = machine;
    planned.m_MotionSet = layer.m_StateMachineMotionSetIndex;
    planned.m_Output = &output;
    const AnimationSet& set = *bindings.m_AnimationSet;
    if (set.m_LayerMasks != nullptr && layerIndex < set.m_LayerCount && set.m_LayerMasks[layerIndex] != nullptr)
    {
        const BlobArray<bool>& mask = set.m_LayerMasks[layerIndex]->m_FloatValues;
        const uint32_t shared = SharedSectionCount(scratch.m_LayerWrittenMask->m_FloatValues, mask);
        // Only a false flag among the floats both masks hold clears this: flags of true, false,
        // true mean that the layer mask has to be applied in each frame. Without a layer mask the
        // default true stands.
        planned.m_MaskKeepsAll = !AnyFlagIs(mask.Begin(), shared, false);
    }
    return planned;
}
} // namespace

LayerEvaluationPlan::Machine PlanStateMachine(const ControllerConstant& controller, uint32_t machine)
{
    LayerEvaluationPlan::Machine planned;
    for (uint32_t l = 0; l < controller.m_LayerArray.Size(); ++l)
    {
        const LayerConstant& layer = *controller.m_LayerArray[l];
        if (layer.m_StateMachineIndex != machine)
            continue;
        // If layers 0 and 2 play motion set 0 of a machine and layer 1 plays its set 1, the
        // request layer is 2 and the weights depend on layers. A machine that no layer plays keeps
        // kNoLayer and false.
        if (layer.m_StateMachineMotionSetIndex == 0)
            planned.m_RequestLayer = int32_t(l);
        else
            planned.m_WeighsByLayers = true;
    }
    return planned;
}

LayerEvaluationPlan* CreateLayerEvaluationPlan(const ControllerBindings& bindings, const AnimatorScratch& scratch,
                                               ClipMemorySet& clipMemories, memory::Allocator& allocator)
{
    const ControllerScratch* controllerScratch = scratch.m_ControllerScratch;
    // These null checks have to stand before the fit checks, which dereference the avatar, the
    // default values, the layer values and the pending mask.
    if (bindings.m_Controller == nullptr || bindings.m_AnimationSet == nullptr || bindings.m_Avatar == nullptr ||
        bindings.m_DefaultValues == nullptr || controllerScratch == nullptr ||
        controllerScratch->m_ClipSlots == nullptr || controllerScratch->m_LayerValues.IsNull() ||
        controllerScratch->m_LayerWrittenMask == nullptr || controllerScratch->m_PendingOutputMask == nullptr ||
        clipMemories.m_Output == nullptr)
        return nullptr;
    // The float path's rig: no motion, and every store of the pass holding the floats and nothing else.
    const ValueArrayMask& pending = *controllerScratch->m_PendingOutputMask;
    const uint32_t floats = bindings.m_DefaultValues->m_FloatValues.Size();
    if (IsHumanoidAvatar(*bindings.m_Avatar) || bindings.m_Avatar->m_RootMotionBoneIndex != -1 ||
        !FloatLayerFits(bindings, *controllerScratch, *controllerScratch->m_LayerValues) ||
        pending.m_PositionValues.Size() != 0 || pending.m_QuaternionValues.Size() != 0 ||
        pending.m_ScaleValues.Size() != 0 || pending.m_IntValues.Size() != 0 ||
        SharedSectionCount(pending.m_FloatValues, bindings.m_DefaultValues->m_FloatValues) != floats)
        return nullptr;

    const ControllerConstant& controller = *bindings.m_Controller;
    const AnimationSet& set = *bindings.m_AnimationSet;
    // The fit checks all lie above, so a rejected rig returns before anything is allocated.
    LayerEvaluationPlan* plan = memory::NewRecords<LayerEvaluationPlan>(allocator);
    if (plan == nullptr)
        return nullptr;
    plan->m_Controller = &controller;
    plan->m_Scratch = controllerScratch;
    plan->m_ClipMemories = &clipMemories;
    plan->m_FloatCount = floats;
    plan->m_LayerCount = controller.m_LayerArray.Size();
    // The smaller count keeps c inside both clip arrays. The layer pass treats a clip index at or
    // past it as unresolved and gives that leaf no slot.
    plan->m_ClipCount = std::min(set.m_ClipCount, clipMemories.m_ClipCount);
    // One record at least, so that an empty array is not taken for a failed allocation.
    plan->m_Layers = memory::NewRecords<LayerEvaluationPlan::Layer>(allocator, std::max(plan->m_LayerCount, 1u));
    plan->m_FirstCurves = memory::NewRecords<int32_t>(allocator, std::max(plan->m_ClipCount, 1u));
    plan->m_MachineCount = controller.m_StateMachineArray.Size();
    plan->m_Machines =
        memory::NewRecords<LayerEvaluationPlan::Machine>(allocator, std::max(plan->m_MachineCount, 1u));
    if (plan->m_Layers == nullptr || plan->m_FirstCurves == nullptr || plan->m_Machines == nullptr)
    {
        DestroyLayerEvaluationPlan(plan, allocator);
        return nullptr;
    }
    for (uint32_t l = 0; l < plan->m_LayerCount; ++l)
        plan->m_Layers[l] = PlanLayer(bindings, *controllerScratch, l);
    for (uint32_t m = 0; m < plan->m_MachineCount; ++m)
        plan->m_Machines[m] = PlanStateMachine(controller, m);
    for (uint32_t c = 0; c < plan->m_ClipCount; ++c)
    {
        const ClipMuscleConstant* clip = set.m_Clips[c].m_Clip;
        ClipMemory* memory = clipMemories.m_Clips[c];
        // Raising the result to at least -1 keeps -2 for clips without data or memory. The two
        // differ in effect: an unresolved clip is skipped, a general one sends its whole layer to
        // the general pass.
        plan->m_FirstCurves[c] = clip == nullptr || memory == nullptr || clip->m_Clip.Get() == nullptr
                                     ? LayerEvaluationPlan::kUnresolvedClip
                                     : std::max(FloatClipFirstCurve(bindings, *clip, *memory, c),
                                                LayerEvaluationPlan::kGeneralClip);
    }
    const ClipSlotOutputs& slots = *controllerScratch->m_ClipSlots;
    plan->m_SlotCount = slots.m_Count;
    // Counts the leading run only: if slots 0, 1 and 3 fit but 2 does not, the result is 2. The
    // loop has no bound of its own, so FloatSlotFits has to return false past the last slot.
    while (FloatSlotFits(bindings, slots, plan->m_FittingSlots))
        ++plan->m_FittingSlots;
    return plan;
}

void DestroyLayerEvaluationPlan(LayerEvaluationPlan* plan, memory::Allocator& allocator)
{
    if (plan == nullptr)
        return;
    // The arrays go before the record that holds their pointers. What the plan merely refers to,
    // such as the controller and the scratch, is not freed here.
    allocator.Deallocate(plan->m_Machines);
    allocator.Deallocate(plan->m_FirstCurves);
    allocator.Deallocate(plan->m_Layers);
    allocator.Deallocate(plan);
}
} // namespace corvalt::animation
