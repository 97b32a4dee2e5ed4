/*
 * Builds a complete in-memory setup for evaluating clips and layers, with expected values that can
 * be computed by formula. The fixture's constructor creates the controller, avatar and clips in
 * one allocator, then the animation set, memories and scratch in another, and finally ties them
 * together through the input, output and bindings. A test then picks leaves with SetLeaves or
 * ClearLeaves, adjusts weights, parameters or curve maps, and hands the members to the evaluation
 * code. Construction order matters, because each stage takes the results of the earlier ones as
 * arguments or stores pointers to them.
 */
#pragma once
// One animator of the layered sample controller bound for clip and layer evaluation: three animated
// floats, clips whose curves are straight lines over one second (two dense frames), and the state
// machine outputs written by the test rather than by a machine, so that each case names the leaves
// it plays.

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"
#include "Runtime/Animation/StateMachine/ControllerRuntime.h"
#include "Runtime/Animation/StateMachine/EvaluationMemory.h"
#include "Runtime/Animation/corvalt/animation/ClipEvaluation.h"
#include "tests/Animation/StateMachineSupport.h"
#include "tests/Animation/ValueStoreSupport.h"
#include "Runtime/Animation/corvalt/animation/MusclePoses.h"
#include "tools/ContentWriter/SampleAvatars.h"
#include "tools/ContentWriter/SampleClipCurves.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <array>
#include <vector>

namespace animationtest
{
constexpr uint32_t kEvaluatedFloats = 3;
constexpr uint32_t kEvaluatedClips = 12;

// Clip i's curve c runs from its start value at clip time 0 to start + 1 + c at 1.
inline float EvaluatedClipStart(uint32_t clip, uint32_t curve)
{
    // Starts are ten apart per clip and each curve has its own slope, so a result shows which clip
    // and curve it came from. Clip 3, curve 1 starts at 31 and reaches 31 + 2 * 0.5 = 32 at clip
    // time 0.5.
    return 10.0f * float(clip) + float(curve);
}
inline float EvaluatedClipValue(uint32_t clip, uint32_t curve, float clipTime)
{
    return EvaluatedClipStart(clip, curve) + float(1 + curve) * clipTime;
}
// With a humanoid avatar this clip drives the first two body muscles instead of the floats.
constexpr uint32_t kEvaluatedHumanClip = 8;
constexpr uint32_t kEvaluatedMuscles = 2;
inline float EvaluatedMuscleValue(uint32_t muscle, float clipTime)
{
    // Muscle 0 runs from 0.2 to 0.7 and muscle 1 from 0.3 to 0.8, so the two stay 0.1 apart at
    // every clip time.
    return 0.2f + 0.1f * float(muscle) + 0.5f * clipTime;
}

// Holds one animator and all it refers to. The raw pointers among the members lead to objects made
// in the two allocators, and the fixture does not delete them itself. Each fixture builds its own
// controller, so a test may edit layers without affecting another test.
struct LayerEvaluationFixture
{
    // The allocators are declared ahead of the members that point into them, so they are destroyed
    // after those members.
    corvalt::memory::ChainedAllocator constants;
    corvalt::memory::ChainedAllocator records;
    ValueShape shape{0, 0, 0, kEvaluatedFloats, 0};
    corvalt::animation::ControllerConstant* controller = nullptr;
    corvalt::animation::AvatarConstant avatar; // generic; the humanoid sample avatar replaces it
    const corvalt::animation::AvatarConstant* boundAvatar = &avatar;
    corvalt::HumanPose outputPoses[2];
    std::vector<corvalt::ClipMuscleConstant*> clips;
    // Per clip, which floats its curves drive (-1: none).
    std::vector<std::array<int16_t, kEvaluatedFloats>> floatCurves;
    std::vector<corvalt::animation::ClipBindingMap> maps;
    corvalt::animation::AnimationSet* set = nullptr;
    corvalt::animation::ClipMemorySet* clipMemories = nullptr;
    corvalt::animation::AvatarMemory* memory = nullptr;
    corvalt::animation::ControllerMemory* controllerMemory = nullptr;
    corvalt::animation::AnimatorScratch scratch;
    std::vector<corvalt::animation::GotoStateRequest> requests;
    corvalt::animation::AnimatorInput input;
    corvalt::animation::AnimatorOutput output;
    corvalt::animation::MotionOutput outputMotion;
    corvalt::HumanPose scratchPose;
    corvalt::animation::ValueArray* defaults = nullptr;
    corvalt::animation::ControllerBindings bindings;

    // rootMotionBone other than -1 makes a generic avatar with root motion (and motion records).
    explicit LayerEvaluationFixture(int32_t rootMotionBone = -1, bool humanoid = false)
    {
        using namespace corvalt::animation;
        // The controller comes first because the animation set, controller memory and controller
        // scratch are all created from it.
        controller = samplecontrollers::BuildController(constants, samplecontrollers::SampleLayeredControllerPlan());
        avatar.m_RootMotionBoneIndex = rootMotionBone;
        // The sample avatar takes the place of the generic one, so with humanoid set the root
        // motion bone written above is not on the bound avatar.
        if (humanoid)
            boundAvatar = sampleavatars::BuildSampleAvatar(constants, true);
        {
            corvalt::BlobTransferScope scope(&constants, 0, "built");
            for (uint32_t i = 0; i < kEvaluatedClips; ++i)
            {
                corvalt::ClipMuscleConstant* clip = scope.Create<corvalt::ClipMuscleConstant>();
                corvalt::Clip* curves = scope.Create<corvalt::Clip>();
                clip->m_Clip.Set(curves);
                clip->m_StartTime = 0;
                clip->m_StopTime = 1;
                // Clip 8 has two muscle curves under a humanoid avatar, but the usual three float
                // curves under a generic one.
                const bool muscles = humanoid && i == kEvaluatedHumanClip;
                const uint32_t count = muscles ? kEvaluatedMuscles : kEvaluatedFloats;
                auto value = [&](uint32_t c, float t)
                { return muscles ? EvaluatedMuscleValue(c, t) : EvaluatedClipValue(i, c, t); };
                // Values go in frame by frame, with all curves of a frame together. Clip 1 gives
                // 10, 11, 12 for the first frame and 11, 13, 15 for the second.
                std::vector<float> frames;
                for (uint32_t f = 0; f < 2; ++f)
                    for (uint32_t c = 0; c < count; ++c)
                        frames.push_back(value(c, float(f)));
                sampleclips::WriteDenseClip(curves->m_DenseClip, count, 1, 0, frames);
                clip->m_ValueArrayDelta.Allocate(count);
                for (uint32_t c = 0; c < count; ++c)
                {
                    // Holds the curve's values at clip time 0 and 1, taken from the same formula
                    // as the frames so that the two agree. Clip 2, curve 1 gets 21 and 23.
                    clip->m_ValueArrayDelta[c] = {value(c, 0), value(c, 1)};
                    // Points the body muscle slot at the curve that drives it, so muscle c reads
                    // curve c.
                    if (muscles)
                        clip->m_IndexArray[kBodyMuscleSlot + c] = int32_t(c);
                }
                clips.push_back(clip);
            }
        }
        floatCurves.assign(kEvaluatedClips, {0, 1, 2});
        // This clip's curves are muscles, so no float may read them; it does not even have a curve
        // 2.
        if (humanoid)
            floatCurves[kEvaluatedHumanClip] = {-1, -1, -1};
        maps.resize(kEvaluatedClips);
        set = CreateAnimationSet(*controller, kEvaluatedClips, records);
        for (uint32_t i = 0; i < kEvaluatedClips; ++i)
        {
            // The set has to hold its clips before the clip memories and the controller scratch
            // are created from it.
            set->m_Clips[i].m_Clip = clips[i];
            // IDs start at 900, well away from the indices 0 to 11, so using one in place of the
            // other cannot go unnoticed.
            set->m_Clips[i].m_ClipID = int32_t(900 + i);
        }
        RebuildMaps();
        clipMemories = CreateClipMemorySet(*set, false, records);
        memory = CreateAvatarMemory(records);
        controllerMemory = CreateControllerMemory(*controller, boundAvatar, shape.constant, records);
        memory->m_ControllerMemory.Set(controllerMemory);
        scratch.m_ControllerScratch = CreateControllerScratch(*controller, boundAvatar, *set, shape.constant, records);
        scratch.m_HumanPose = &scratchPose;
        // Motion set and layer weights all start at 1, so a test only has to lower the one it is
        // about.
        for (uint32_t m = 0; m < controllerMemory->m_StateMachineCount; ++m)
        {
            StateMachineMemory& machine = Machine(m);
            for (uint32_t k = 0; k < machine.m_MotionSetCount; ++k)
                machine.m_MotionSetAutoWeightArray.Get()[k] = 1;
        }
        for (uint32_t l = 0; l < controllerMemory->m_LayerCount; ++l)
            controllerMemory->m_LayerWeights.Get()[l] = 1;
        // One request per layer. The vector is sized before its address is taken, since a later
        // resize could move it.
        requests.resize(controller->m_LayerArray.Size());
        input.m_GotoStateRequests = requests.data();
        output.m_Values = &shape.NewValues();
        // A generic avatar without root motion gets no motion output from here.
        if (rootMotionBone != -1 || humanoid)
            output.m_Motion = &outputMotion;
        if (humanoid)
        {
            output.m_HumanPose = &outputPoses[0];
            output.m_SecondHumanPose = &outputPoses[1];
        }
        defaults = &shape.NewValues();
        // Defaults are -100, -101 and -102, while the clips' own values lie between 0 and 115, so
        // a float that fell back to its default is easy to tell from an animated one.
        for (uint32_t c = 0; c < kEvaluatedFloats; ++c)
            defaults->m_FloatValues[c] = -100.0f - float(c);
        bindings.m_DefaultValues = defaults;
        bindings.m_Avatar = boundAvatar;
        bindings.m_Controller = controller;
        bindings.m_AnimationSet = set;
        // The bindings keep this address, so maps must not be resized after this.
        bindings.m_ClipBindings = maps.data();
    }
    LayerEvaluationFixture(const LayerEvaluationFixture&) = delete;

    // After floatCurves changed.
    void RebuildMaps()
    {
        // Maps are rewritten in place, which keeps the address in the bindings valid. Each one
        // points at its row of floatCurves, so resizing that vector makes this call necessary. Any
        // other field a test set in a map goes back to its default.
        for (uint32_t i = 0; i < kEvaluatedClips; ++i)
        {
            maps[i] = {};
            maps[i].m_FloatCurves = floatCurves[i].data();
            maps[i].m_CurveCount = kEvaluatedFloats;
        }
    }
    corvalt::animation::StateMachineMemory& Machine(uint32_t m)
    {
        return *controllerMemory->m_StateMachineMemory.Get()[m];
    }
    corvalt::animation::StateMachineOutput& Output(uint32_t m)
    {
        // Outputs live in the scratch, whereas Machine returns the state machine's record in the
        // controller memory.
        return *scratch.m_ControllerScratch->m_StateMachineOutput[m];
    }
    void Write(uint32_t id, float value) { WriteParameter(*controller, *controllerMemory->m_Values, id, value); }
    corvalt::animation::LayerConstant& Layer(uint32_t l) { return *controller->m_LayerArray[l]; }
    corvalt::animation::ClipSlotOutputs& Slots() { return *scratch.m_ControllerScratch->m_ClipSlots; }

    struct LeafPlan
    {
        uint32_t clip = 0;
        float weight = 1;
        bool reverse = false;
    };
    // The leaves a state plays in one motion set at a normalized time.
    void SetLeaves(corvalt::animation::StateBlendOutput& state, uint32_t motionSet, std::vector<LeafPlan> leaves,
                   float time, float previousTime = 0)
    {
        // Only the first leaves.size() entries are written, and the count tells how many are in
        // use. An empty list makes the state play nothing in this motion set.
        corvalt::animation::LeafClipSet& set = state.m_LeafSets[motionSet];
        set.m_Count = uint32_t(leaves.size());
        for (uint32_t i = 0; i < leaves.size(); ++i)
        {
            set.m_ClipIndices[i] = leaves[i].clip;
            set.m_Weights[i] = leaves[i].weight;
            set.m_Reverse[i] = leaves[i].reverse;
            // Mirroring and cycle offset are not part of LeafPlan; they are zeroed so that an
            // earlier setup does not carry over. A test that needs them sets them after this call.
            set.m_Mirror[i] = 0;
            set.m_CycleOffsets[i] = 0;
        }
        // The times belong to the state, not to the motion set, so a call for a second motion set
        // replaces those given for the first.
        state.m_Time = time;
        state.m_PreviousTime = previousTime;
    }
    // Every state of every machine plays nothing.
    void ClearLeaves()
    {
        for (uint32_t m = 0; m < scratch.m_ControllerScratch->m_StateMachineCount; ++m)
            for (uint32_t k = 0; k < Output(m).m_MotionSetCount; ++k)
            {
                // Setting the count to 0 is enough to drop the leaves. Their indices and weights
                // remain in the arrays, and the states' times are unchanged.
                Output(m).m_Current.m_LeafSets[k].m_Count = 0;
                Output(m).m_Next.m_LeafSets[k].m_Count = 0;
            }
    }
};
} // namespace animationtest
