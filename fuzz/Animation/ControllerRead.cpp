// An animator controller read from arbitrary bytes: its constant, table of strings and clip list.
// A constant the check accepts is walked along every index the state-machine evaluation follows
// (layers to state machines and motion sets, states to transitions, conditions and blend trees,
// nodes to children and blend data, parameters to their values), so an index the check let
// through reads outside a blob under ASan. An accepted controller's state machines are then
// advanced through parameter writes, delta times and goto requests drawn from the input's bytes:
// while every value was finite, every state time and transition time stays finite. Its layers are
// evaluated after each step: while the inputs were finite, every output value is. Accepted or
// refused, the controller writes again. An accepted controller also builds its animation set
// bindings, and an Animator plays it through a few frames of the animator manager's passes with
// the calls a script makes between them (trigger writes, jumps, steps by hand, state reads; the
// fuzz build runs no script runtime, whose collector does not run under ASan, so they are made
// natively, as the bindings make them): no crash, and every state time and output value finite.

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Binding/AnimationSetBindings.h"
#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/StateMachine/AnimatorManager.h"
#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"
#include "Runtime/Animation/StateMachine/MemoryBlob.h"
#include "Runtime/Animation/corvalt/animation/EvaluationPlan.h"
#include "Runtime/Animation/corvalt/animation/LayerEvaluation.h"
#include "Runtime/Animation/corvalt/animation/StateMachine.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "fuzz/Support/FuzzInput.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"
#include "tools/ContentWriter/SampleClipCurves.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
using namespace corvalt::animation;

// Sums what the evaluation reads, so nothing is optimised away.
struct Walker
{
    uint64_t sum = 0;

    void Transition(const TransitionConstant& t, const StateMachineConstant& machine)
    {
        sum += machine.m_StateConstantArray[t.m_DestinationState]->m_NameID;
        for (const auto* c = t.m_ConditionConstantArray.Begin(); c != t.m_ConditionConstantArray.End(); ++c)
            sum += (*c)->m_EventID;
    }
    void Tree(const BlendTreeConstant& tree)
    {
        for (uint32_t n = 0; n < tree.m_NodeArray.m_Count; ++n)
        {
            const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
            for (uint32_t c = 0; c < node.m_ChildIndices.m_Count; ++c)
            {
                sum += tree.m_NodeArray[node.m_ChildIndices[c]]->m_ClipID;
                if (node.m_BlendType == 0)
                    sum += node.m_Blend1dData->m_ChildThresholdArray[c] > 0;
                else if (node.m_BlendType <= 3)
                    sum += node.m_Blend2dData->m_ChildPositionArray[c].x > 0;
            }
        }
    }
    void Controller(const ControllerConstant& constant)
    {
        const ValueArrayConstant& values = *constant.m_Values;
        const ValueArray& defaults = *constant.m_DefaultValues;
        for (const ValueConstant* v = values.m_ValueArray.Begin(); v != values.m_ValueArray.End(); ++v)
            switch (v->m_Type)
            {
            case kBoolType:
            case kTriggerType: sum += defaults.m_BoolValues[v->m_Index]; break;
            case kIntType: sum += uint32_t(defaults.m_IntValues[v->m_Index]); break;
            case kFloatType: sum += defaults.m_FloatValues[v->m_Index] > 0; break;
            case kPositionType: sum += defaults.m_PositionValues[v->m_Index].x > 0; break;
            case kQuaternionType: sum += defaults.m_QuaternionValues[v->m_Index].w > 0; break;
            case kScaleType: sum += defaults.m_ScaleValues[v->m_Index].y > 0; break;
            default: break;
            }
        for (const auto* l = constant.m_LayerArray.Begin(); l != constant.m_LayerArray.End(); ++l)
        {
            const LayerConstant& layer = **l;
            if (layer.m_StateMachineIndex == LayerConstant::kNoStateMachine)
                continue;
            const StateMachineConstant& machine = *constant.m_StateMachineArray[layer.m_StateMachineIndex];
            if (machine.m_StateConstantArray.m_Count != 0)
                sum += machine.m_StateConstantArray[machine.m_DefaultState]->m_PathID;
            for (const auto* t = machine.m_AnyStateTransitionConstantArray.Begin();
                 t != machine.m_AnyStateTransitionConstantArray.End(); ++t)
                Transition(**t, machine);
            for (const auto* s = machine.m_StateConstantArray.Begin(); s != machine.m_StateConstantArray.End(); ++s)
            {
                const StateConstant& state = **s;
                const uint32_t set = layer.m_StateMachineMotionSetIndex;
                sum += state.m_LeafInfoArray.Get()[set].m_IndexOffset;
                if (const int32_t tree = state.m_BlendTreeConstantIndexArray.Get()[set]; tree != -1)
                    Tree(*state.m_BlendTreeConstantArray[uint32_t(tree)]);
                for (const auto* t = state.m_TransitionConstantArray.Begin(); t != state.m_TransitionConstantArray.End(); ++t)
                    Transition(**t, machine);
            }
        }
    }
};

// Hostile and plain values the parameter stream picks from by the input's bytes.
constexpr float kControllerReadFloats[] = {0, 1, -1, 0.5f, 1e30f, -1e30f, 3.75f, 1e-30f};
constexpr float kControllerReadNonFinite[] = {std::numeric_limits<float>::quiet_NaN(),
                                              std::numeric_limits<float>::infinity(),
                                              -std::numeric_limits<float>::infinity()};
constexpr float kControllerReadDeltas[] = {0.016f, 0, -0.5f, 1e6f, 0.25f, 2};

bool StateMachineMemoryIsFinite(const StateMachineMemory& m)
{
    return std::isfinite(m.m_CurrentStatePreviousTime) && std::isfinite(m.m_NextStatePreviousTime) &&
           std::isfinite(m.m_CurrentStateDuration) && std::isfinite(m.m_NextStateDuration) &&
           std::isfinite(m.m_TransitionTime);
}

bool ControllerReadOutputIsFinite(const ValueArray& values)
{
    for (uint32_t i = 0; i < values.m_FloatValues.Size(); ++i)
        if (!std::isfinite(values.m_FloatValues[i]))
            return false;
    const corvalt::BlobArray<corvalt::float4>* sections[] = {&values.m_PositionValues, &values.m_QuaternionValues,
                                                            &values.m_ScaleValues};
    for (const auto* section : sections)
        for (uint32_t i = 0; i < section->Size(); ++i)
            if (!corvalt::IsFinite((*section)[i]))
                return false;
    return true;
}

// Steps the bound animator's state machines and layers; the first steps write finite values only.
void EvaluateControllerReadSteps(const ControllerConstant& constant, AnimatorRuntime& runtime, const AnimationSet& set,
                                 const ControllerBindings& bindings, const uint8_t* data, size_t size)
{
    AvatarMemory* avatar = runtime.m_Memory;
    ControllerMemory* memory = avatar != nullptr ? avatar->m_ControllerMemory.Get() : nullptr;
    ValueArray* values = memory != nullptr ? memory->m_Values.Get() : nullptr;
    if (values == nullptr || runtime.m_Input == nullptr || runtime.m_Scratch == nullptr)
        return;
    const ValueArrayConstant& parameters = *constant.m_Values;
    constexpr uint32_t kSteps = 12, kFiniteSteps = 8;
    for (uint32_t step = 0; step < kSteps; ++step)
    {
        const bool finite = step < kFiniteSteps;
        auto pick = [&](uint32_t salt) { return size == 0 ? 0u : uint32_t(data[(step * 31 + salt) % size]); };
        for (uint32_t p = 0; p < parameters.m_ValueArray.Size(); ++p)
        {
            const ValueConstant& parameter = parameters.m_ValueArray[p];
            const uint32_t choice = pick(p);
            const float number = finite || choice % 2 == 0 ? kControllerReadFloats[choice % 8]
                                                           : kControllerReadNonFinite[choice % 3];
            if (parameter.m_Type == kFloatType && parameter.m_Index < values->m_FloatValues.Size())
                values->m_FloatValues[parameter.m_Index] = number;
            else if (parameter.m_Type == kIntType && parameter.m_Index < values->m_IntValues.Size())
                values->m_IntValues[parameter.m_Index] = int32_t(choice) - 128;
            else if ((parameter.m_Type == kBoolType || parameter.m_Type == kTriggerType) &&
                     parameter.m_Index < values->m_BoolValues.Size())
                values->m_BoolValues[parameter.m_Index] = choice % 3 == 0;
        }
        const uint32_t choice = pick(97);
        runtime.m_Input->m_DeltaTime = finite || choice % 2 == 0 ? kControllerReadDeltas[choice % 6]
                                                                 : kControllerReadNonFinite[choice % 3];
        // Goto requests name a state's hash or one no state has.
        if (choice % 5 == 0 && runtime.m_Input->m_GotoStateRequests != nullptr && constant.m_LayerArray.Size() != 0)
        {
            GotoStateRequest& request = runtime.m_Input->m_GotoStateRequests[0];
            request.m_StateID = choice % 2 == 0 ? 0xDEADBEEFu : uint32_t(pick(3)) * 0x01000193u;
            request.m_NormalizedTime = kControllerReadFloats[pick(5) % 8];
            request.m_TransitionDuration = kControllerReadFloats[pick(7) % 8];
            for (uint32_t m = 0; m < memory->m_StateMachineCount; ++m)
                if (StateMachineMemory* machine = memory->m_StateMachineMemory.Get()[m].Get())
                    machine->m_ActiveGotoState = true;
        }
        EvaluateStateMachines(constant, *runtime.m_Input, *avatar, *runtime.m_Scratch, set, bindings.m_Plan);
        for (uint32_t m = 0; finite && m < memory->m_StateMachineCount; ++m)
            if (const StateMachineMemory* machine = memory->m_StateMachineMemory.Get()[m].Get())
                fuzzinput::Require(StateMachineMemoryIsFinite(*machine));
        if (runtime.m_Output == nullptr || runtime.m_ClipMemories == nullptr || bindings.m_DefaultValues == nullptr)
            continue;
        EvaluateLayers(bindings, *runtime.m_Input, *runtime.m_Output, *avatar, *runtime.m_Scratch,
                       *runtime.m_ClipMemories);
        if (finite && runtime.m_Output->m_Values != nullptr)
            fuzzinput::Require(ControllerReadOutputIsFinite(*runtime.m_Output->m_Values));
    }
}

// The clips an accepted controller's leaves play: clip indices below this count resolve, the others
// are unresolved leaves. Each loops over a second of two dense curves.
constexpr uint32_t kControllerReadClips = 8;

struct ControllerReadClips
{
    corvalt::memory::ChainedAllocator allocator;
    corvalt::ClipMuscleConstant* clips[kControllerReadClips] = {};
    ClipBindingMap maps[kControllerReadClips];

    ControllerReadClips()
    {
        corvalt::BlobTransferScope scope(&allocator, 0, "fuzz");
        for (uint32_t i = 0; i < kControllerReadClips; ++i)
        {
            corvalt::ClipMuscleConstant* clip = scope.Create<corvalt::ClipMuscleConstant>();
            corvalt::Clip* curves = scope.Create<corvalt::Clip>();
            clip->m_Clip.Set(curves);
            clip->m_StopTime = 1;
            clip->m_LoopTime = i % 2 == 0;
            clip->m_LoopBlend = i % 4 == 0;
            sampleclips::WriteDenseClip(curves->m_DenseClip, 2, 1, 0, {0, 1, float(i), -float(i)});
            clips[i] = clip;
            maps[i].m_CurveCount = 2;
        }
    }
};

ControllerReadClips& FuzzClips()
{
    static ControllerReadClips clips;
    return clips;
}

AnimatorController& StartOnce()
{
    static AnimatorController* controller = [] {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterAssetFilesTypes, &AddAnimationModule});
        return CreateObjectFromCode<AnimatorController>();
    }();
    return *controller;
}

// One Animator on an active game object, kept for the whole run.
Animator& FuzzAnimator()
{
    static ovrintest::ObjectSweeper* sweeper = new ovrintest::ObjectSweeper();
    static Animator* animator = [] {
        GameObject& gameObject = sweeper->MakeGameObject("FuzzAnimator");
        Animator* component = CreateObjectFromCode<Animator>();
        gameObject.AddComponentInternal(*component);
        return component;
    }();
    return *animator;
}

// The animator manager's passes over an Animator playing the accepted controller, a few frames of
// them, with trigger writes and jumps between the frames as a script makes them.
void UpdateControllerReadAnimator(AnimatorController& controller, const uint8_t* data, size_t size)
{
    Animator& animator = FuzzAnimator();
    animator.SetRuntimeAnimatorController(&controller);
    const ValueArrayConstant* parameters =
        controller.GetControllerConstant() != nullptr ? controller.GetControllerConstant()->m_Values.Get() : nullptr;
    constexpr uint32_t kFrames = 4;
    for (uint32_t frame = 0; frame < kFrames; ++frame)
    {
        auto pick = [&](uint32_t salt) { return size == 0 ? 0u : uint32_t(data[(frame * 57 + salt) % size]); };
        const uint32_t choice = pick(11);
        if (parameters != nullptr && parameters->m_ValueArray.Size() != 0)
        {
            const int32_t id = int32_t(parameters->m_ValueArray[pick(13) % parameters->m_ValueArray.Size()].m_ID);
            if (choice % 2 == 0)
                animator.SetTrigger(id);
            else
                animator.ResetTrigger(id);
        }
        animator.SetTrigger(int32_t(pick(17) * 0x01000193u)); // a name the controller may lack
        // Play: a layer of the controller or -1 (any), a start time or negative infinity (none).
        if (choice % 3 == 0)
            animator.GotoState(int32_t(choice % 4) - 1, int32_t(pick(19) * 0x01000193u),
                               pick(31) % 4 == 0 ? -std::numeric_limits<float>::infinity()
                                                 : kControllerReadFloats[pick(23) % 8],
                               0, 0);
        // A script steps the Animator by hand between the frames.
        if (choice % 4 == 1)
            animator.Update(kControllerReadDeltas[pick(37) % 6]);
        Animator* list[] = {&animator};
        const float delta = kControllerReadDeltas[pick(29) % 6];
        AnimatorManager::UpdateAnimators(list, 1, delta, true, true, delta);
        // And reads a layer's current state, of a layer that may not exist.
        Animator::StateInfo info;
        if (animator.GetAnimatorStateInfo(int32_t(pick(41) % 4) - 1, info))
            fuzzinput::Require(std::isfinite(info.m_NormalizedTime) && std::isfinite(info.m_Length));
        if (!animator.HasEvaluationRecords())
            continue;
        const ControllerMemory& memory = *animator.GetRuntime().m_Memory->m_ControllerMemory;
        for (uint32_t m = 0; m < memory.m_StateMachineCount; ++m)
            if (const StateMachineMemory* machine = memory.m_StateMachineMemory.Get()[m].Get())
                fuzzinput::Require(StateMachineMemoryIsFinite(*machine));
        if (const ValueArray* values = animator.GetRuntime().m_Output->m_Values)
            fuzzinput::Require(ControllerReadOutputIsFinite(*values));
    }
    // The next input reads into the controller again: nothing of this one stays bound.
    animator.SetRuntimeAnimatorController(nullptr);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AnimatorController& controller = StartOnce();
    ReadObjectFromBuffer(controller, data, size, kTransferObjectCopy);
    if (const ControllerConstant* constant = controller.GetControllerConstant())
    {
        Walker walker;
        walker.Controller(*constant);
        fuzzinput::Require(walker.sum != (uint64_t(1) << 63));
        // The merged bindings of its clips (references from the bytes, resolving to nothing) give
        // every layer a mask.
        if (const AnimationSetBindings* merged = controller.GetAnimationSetBindings())
            for (uint32_t l = 0; l < merged->m_AnimationSet->m_LayerCount; ++l)
                fuzzinput::Require(merged->m_AnimationSet->m_LayerMasks[l] != nullptr);
        // The runtime records an Animator binds over it, then frees.
        corvalt::memory::CorvaltAllocator allocator(kMemAnimation);
        AnimationSet* set = CreateAnimationSet(*constant, kControllerReadClips, allocator);
        for (uint32_t i = 0; set != nullptr && i < set->m_ClipCount; ++i)
            set->m_Clips[i].m_Clip = FuzzClips().clips[i];
        AnimatorRuntime runtime;
        AnimatorBinding binding;
        binding.controller = constant;
        binding.animationSet = set;
        BindAnimatorRuntime(runtime, binding, allocator);
        // The layer pass reads the bound values' defaults: the identity of each value type.
        const ValueArrayConstant noCurves;
        ValueArray* defaults = ValueArray::Create(runtime.m_CurveValues != nullptr ? *runtime.m_CurveValues : noCurves,
                                                  allocator);
        ControllerBindings bindings;
        bindings.m_DefaultValues = defaults;
        bindings.m_Avatar = runtime.m_AvatarConstant;
        bindings.m_Controller = constant;
        bindings.m_AnimationSet = set;
        bindings.m_ClipBindings = FuzzClips().maps;
        LayerEvaluationPlan* plan = nullptr;
        if (set != nullptr && defaults != nullptr && runtime.m_Scratch != nullptr && runtime.m_ClipMemories != nullptr)
            plan = CreateLayerEvaluationPlan(bindings, *runtime.m_Scratch, *runtime.m_ClipMemories, allocator);
        bindings.m_Plan = plan;
        if (set != nullptr && runtime.m_AvatarConstant != nullptr)
            EvaluateControllerReadSteps(*constant, runtime, *set, bindings, data, size);
        DestroyLayerEvaluationPlan(plan, allocator);
        ValueArray::Destroy(defaults, allocator);
        if (runtime.m_Memory != nullptr)
            ReplaceAnimatorMemory(runtime, *runtime.m_Memory, allocator);
        UnbindAnimatorRuntime(runtime, allocator);
        DestroyAnimationSet(set, allocator);
        UpdateControllerReadAnimator(controller, data, size);
    }
    std::vector<uint8_t> written;
    WriteObjectToBuffer(controller, written, kTransferObjectCopy);
    return 0;
}
