#include "Runtime/Animation/corvalt/animation/ClipEvaluation.h"

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/corvalt/HumanPose.h"
#include "Runtime/Animation/corvalt/Skeleton.h"
#include "Runtime/Animation/corvalt/XformMath.h"
#include "Runtime/Animation/corvalt/animation/Blending.h"
#include "Runtime/Animation/corvalt/animation/ClipSampling.h"
#include "Runtime/Animation/corvalt/animation/MusclePoses.h"
#include "Runtime/Animation/corvalt/animation/RootMotion.h"
#include "Runtime/Animation/corvalt/animation/ValueMasks.h"
#include "Runtime/Animation/corvalt/animation/ValueSections.h"

#include <algorithm>
#include <array>
#include <bit>

namespace corvalt::animation
{
void ClearMotionRecord(MotionOutput& motion)
{
    motion.m_DX = motion.m_MotionX = motion.m_MotionStartX = motion.m_MotionStopX = xform{};
    motion.m_PrevRootX = motion.m_PrevLeftFootX = motion.m_PrevRightFootX = motion.m_TargetX = xform{};
    motion.m_GravityWeight = 0;
}

namespace
{
// The skeleton binding of one channel of an avatar node, or -1.
int32_t RootBoneChannelBinding(const ControllerBindings& bindings, int32_t avatarNode, uint32_t channel)
{
    if (bindings.m_SkeletonBindings == nullptr || avatarNode < 0)
        return -1;
    return bindings.m_SkeletonBindings[size_t(avatarNode) * 3 + channel];
}

template <class Section>
bool RootBoneSlotValid(const Section& section, int32_t slot)
{
    return slot >= 0 && uint32_t(slot) < section.Size();
}

// The additive form of a humanoid clip's pose: relative to the clip's first pose, with the motion
// folded into the root, goals and motion identity.
void MakeHumanClipAdditive(const ClipMuscleConstant& clip, HumanPose& pose, MotionOutput& motion,
                           HumanPose& firstPose)
{
    GetHumanPoseFromStartValues(clip, firstPose);
    if (clip.m_Mirror)
        HumanPoseMirror(firstPose, firstPose);
    pose.m_RootX = math::compose(motion.m_MotionX, pose.m_RootX);
    HumanPoseSub(pose, pose, firstPose);
    for (uint32_t g = 0; g < HumanPose::kGoalCount; ++g)
        pose.m_GoalArray[g].m_X = xform{};
    ClearMotionRecord(motion);
}

float ClipGravityWeight(const AnimationSet& set, const ClipMuscleConstant& clip, const ValueArray& values,
                        const ValueArrayMask& clipMask)
{
    const int32_t slot = set.m_GravityWeightSlot;
    if (slot >= 0 && uint32_t(slot) < values.m_FloatValues.Size() &&
        uint32_t(slot) < clipMask.m_FloatValues.Size() && clipMask.m_FloatValues[uint32_t(slot)])
        return values.m_FloatValues[uint32_t(slot)];
    return clip.m_LoopBlendPositionY ? 1.0f : 0.0f;
}
float PreviousClipTime(const ClipMuscleConstant& clip, float previousStateTime, float cycleOffset, bool reverse)
{
    float previousNormalized = 0, previousCycles = 0;
    return ComputeClipTime(previousStateTime, clip.m_StartTime, clip.m_StopTime, cycleOffset, clip.m_LoopTime, reverse,
                           previousNormalized, previousCycles);
}

// Enters sampled clips into the controller's list of played clips while the list has room, which
// is worked out once for a layer's leaves.
class PlayedClipRecorder
{
public:
    PlayedClipRecorder(const ControllerBindings& bindings, ControllerScratch& controllerScratch, uint32_t layerIndex)
        : m_Scratch(controllerScratch), m_Clips(bindings.m_AnimationSet->m_Clips), m_Layer(layerIndex),
          m_Room(controllerScratch.m_ClipList == nullptr
                     ? 0
                     : uint64_t(controllerScratch.m_ClipSlots->m_Count) * bindings.m_Controller->m_LayerArray.Size())
    {
    }

    void Record(uint32_t clipIndex, bool reverse, float weight, float previousClipTime, float clipTime)
    {
        if (m_Scratch.m_ClipListCount < m_Room)
            m_Scratch.m_ClipList[m_Scratch.m_ClipListCount++] = {uint32_t(m_Clips[clipIndex].m_ClipID), m_Layer, weight,
                                                                 previousClipTime, clipTime, reverse};
    }

private:
    ControllerScratch& m_Scratch;
    const AnimationSetClip* m_Clips;
    uint32_t m_Layer;
    uint64_t m_Room;
};

template <class... Values>
std::array<uint32_t, sizeof...(Values)> TimingKey(Values... values)
{
    return {std::bit_cast<uint32_t>(values)...};
}

struct LeafClipTimes
{
    float clipTime, previousClipTime;
};

// The leaves of one state share the state's times, and mostly their clips' timing and frame layout
// too: a leaf whose inputs have the same bits as the previous leaf's takes its clip times and dense
// frames instead of working them out again.
class StateLeafTiming
{
public:
    const LeafClipTimes& Times(const ClipMuscleConstant& clip, const StateBlendOutput& state, float cycleOffset,
                               bool reverse)
    {
        const auto key = TimingKey(clip.m_StartTime, clip.m_StopTime, cycleOffset, uint32_t(clip.m_LoopTime),
                                   uint32_t(reverse));
        if (!m_HasTimes || key != m_TimesKey)
        {
            float normalized = 0, cycles = 0;
            m_Times.clipTime = ComputeClipTime(state.m_Time, clip.m_StartTime, clip.m_StopTime, cycleOffset,
                                               clip.m_LoopTime, reverse, normalized, cycles);
            m_Times.previousClipTime = PreviousClipTime(clip, state.m_PreviousTime, cycleOffset, reverse);
            m_TimesKey = key;
            m_HasTimes = true;
        }
        return m_Times;
    }

    // FindDenseClipRows, for a clip of the same layout at the same time answered from the last lookup.
    bool Rows(const DenseClip& clip, float time, DenseClipRows& rows)
    {
        const auto key = TimingKey(time, clip.m_BeginTime, clip.m_SampleRate, clip.m_FrameCount, clip.m_CurveCount,
                                   clip.m_SampleArray.Size());
        if (!m_HasRows || key != m_RowsKey)
        {
            DenseClipRows found;
            m_RowsFound = FindDenseClipRows(clip, time, found);
            m_FirstRow = m_RowsFound ? size_t(found.first - clip.m_SampleArray.Begin()) : 0;
            m_SecondRow = m_RowsFound ? size_t(found.second - clip.m_SampleArray.Begin()) : 0;
            m_Fraction = found.fraction;
            m_RowsKey = key;
            m_HasRows = true;
        }
        if (m_RowsFound)
            rows = {clip.m_SampleArray.Begin() + m_FirstRow, clip.m_SampleArray.Begin() + m_SecondRow, m_Fraction};
        return m_RowsFound;
    }

private:
    // Made for every layer of every frame: only the flags start set, the rest is written before it
    // is read.
    bool m_HasTimes = false, m_HasRows = false;
    std::array<uint32_t, 5> m_TimesKey;
    LeafClipTimes m_Times;
    std::array<uint32_t, 6> m_RowsKey;
    bool m_RowsFound;
    size_t m_FirstRow, m_SecondRow;
    float m_Fraction;
};

// The first curve of the run the map reads every float value from (value v from curve first + v,
// all within what the clip samples), or -1. Kept in the clip's memory and worked out again only when
// the map, its curve list or the counts differ from what it was worked out from.
int32_t PreparedFloatRun(const ClipBindingMap& map, const Clip& clip, ClipMemory& memory, uint32_t floats)
{
    ClipMemory::FloatRun& run = memory.m_FloatRun;
    const uint32_t sampled = SampledCurveCount(clip, memory);
    if (run.m_Map == &map && run.m_Curves == map.m_FloatCurves && run.m_CurveCount == map.m_CurveCount &&
        run.m_SampledCount == sampled && run.m_FloatCount == floats)
        return run.m_First;
    run = {&map, map.m_FloatCurves, map.m_CurveCount, sampled, floats, -1};
    const int16_t* curves = map.m_FloatCurves;
    if (floats != 0 && (curves == nullptr || curves[0] < 0))
        return -1;
    const uint32_t first = floats != 0 ? uint32_t(curves[0]) : 0;
    if (uint64_t(first) + floats > std::min(map.m_CurveCount, sampled) || first + floats > 32768)
        return -1;
    // With first + v below 2^15, an entry equal to it modulo 2^16 is equal to it.
    uint16_t breaks = 0;
    for (uint32_t v = 0; v < floats; ++v)
        breaks |= uint16_t(uint16_t(curves[v]) - uint16_t(v) - uint16_t(first));
    if (breaks == 0)
        run.m_First = int32_t(first);
    return run.m_First;
}
} // namespace

void TransferRootMotionBone(const ControllerBindings& bindings, const xform& motionX, ValueArray& values,
                            AnimatorScratch& scratch)
{
    const AvatarConstant& avatar = *bindings.m_Avatar;
    const skeleton::Skeleton* chain = avatar.m_RootMotionSkeleton.Get();
    skeleton::SkeletonPose* local = scratch.m_RootMotionPose[0];
    skeleton::SkeletonPose* global = scratch.m_RootMotionPose[1];
    if (chain == nullptr || chain->m_Count < 2 || local == nullptr || global == nullptr ||
        local->m_X.Size() < chain->m_Count || global->m_X.Size() < chain->m_Count ||
        avatar.m_RootMotionSkeletonIndexArray.Size() < chain->m_Count)
        return;
    const skeleton::SkeletonPose* avatarPose = avatar.m_AvatarSkeletonPose.Get();
    const skeleton::SkeletonPose* chainPose = avatar.m_RootMotionSkeletonPose.Get();
    const uint32_t last = chain->m_Count - 1;
    auto restPose = [&](int32_t avatarNode, uint32_t node) -> xform
    {
        if (avatarPose != nullptr && avatarNode >= 0 && uint32_t(avatarNode) < avatarPose->m_X.Size())
            return avatarPose->m_X[uint32_t(avatarNode)];
        if (chainPose != nullptr && node < chainPose->m_X.Size())
            return chainPose->m_X[node];
        return xform{};
    };

    local->m_X[0] = xform{};
    for (uint32_t node = last; node > 0; --node)
    {
        const int32_t avatarNode = avatar.m_RootMotionSkeletonIndexArray[node];
        xform x = restPose(avatarNode, node);
        const int32_t t = RootBoneChannelBinding(bindings, avatarNode, 0);
        const int32_t q = RootBoneChannelBinding(bindings, avatarNode, 1);
        const int32_t s = RootBoneChannelBinding(bindings, avatarNode, 2);
        if (RootBoneSlotValid(values.m_PositionValues, t))
            x.t = values.m_PositionValues[uint32_t(t)];
        if (RootBoneSlotValid(values.m_QuaternionValues, q))
            x.q = values.m_QuaternionValues[uint32_t(q)];
        if (RootBoneSlotValid(values.m_ScaleValues, s))
            x.s = values.m_ScaleValues[uint32_t(s)];
        local->m_X[node] = x;
    }
    skeleton::SkeletonPoseComputeGlobal(chain, local, global);
    local->m_X[0] = motionX;
    if (avatar.m_RootMotionBoneIndex > 0 && last >= 1)
        skeleton::SkeletonPoseComputeGlobalChain(chain, local, global, int32_t(last) - 1, 0);
    // The bone keeps the global transform it had before the motion was placed at the root.
    skeleton::SkeletonPoseComputeLocalChain(chain, global, local, int32_t(last), int32_t(last));
    local->m_X[0] = xform{};

    for (uint32_t node = 1; node <= last; ++node)
    {
        const int32_t avatarNode = avatar.m_RootMotionSkeletonIndexArray[node];
        const int32_t t = RootBoneChannelBinding(bindings, avatarNode, 0);
        const int32_t q = RootBoneChannelBinding(bindings, avatarNode, 1);
        const int32_t s = RootBoneChannelBinding(bindings, avatarNode, 2);
        if (RootBoneSlotValid(values.m_PositionValues, t))
            values.m_PositionValues[uint32_t(t)] = local->m_X[node].t;
        if (RootBoneSlotValid(values.m_QuaternionValues, q))
            values.m_QuaternionValues[uint32_t(q)] = local->m_X[node].q;
        if (RootBoneSlotValid(values.m_ScaleValues, s))
            values.m_ScaleValues[uint32_t(s)] = local->m_X[node].s;
    }
}

void EvaluateStateClips(const ControllerBindings& bindings, const AnimatorInput& input, uint32_t layerIndex,
                        bool additive, bool useCurrentState, uint32_t& clipCounter, AnimatorScratch& scratch,
                        ValueArray* firstValues, ClipMemorySet& clipMemories, float* outWeights,
                        float stateWeight)
{
    const ControllerConstant& controller = *bindings.m_Controller;
    ControllerScratch& controllerScratch = *scratch.m_ControllerScratch;
    if (layerIndex >= controller.m_LayerArray.Size())
        return;
    const LayerConstant& layer = *controller.m_LayerArray[layerIndex];
    if (layer.m_StateMachineIndex == LayerConstant::kNoStateMachine ||
        layer.m_StateMachineIndex >= controllerScratch.m_StateMachineCount)
        return;
    const StateMachineOutput& machine = *controllerScratch.m_StateMachineOutput[layer.m_StateMachineIndex];
    if (layer.m_StateMachineMotionSetIndex >= machine.m_MotionSetCount)
        return;
    const StateBlendOutput& state = useCurrentState ? machine.m_Current : machine.m_Next;
    const LeafClipSet& leaves = state.m_LeafSets[layer.m_StateMachineMotionSetIndex];

    const AvatarConstant& avatar = *bindings.m_Avatar;
    const AnimationSet& set = *bindings.m_AnimationSet;
    PlayedClipRecorder played(bindings, controllerScratch, layerIndex);
    const bool humanoid = IsHumanoidAvatar(avatar);
    const bool rootBone = avatar.m_RootMotionBoneIndex != -1;
    const bool needsMotion = humanoid || rootBone;
    ClipSlotOutputs& slots = *controllerScratch.m_ClipSlots;
    ValueArrayMask& clipMask = *controllerScratch.m_ClipValueMask;
    float* sampled = clipMemories.m_Output->m_Values;

    for (uint32_t i = 0; i < leaves.m_Count && clipCounter < slots.m_Count; ++i)
    {
        const uint32_t clipIndex = leaves.m_ClipIndices[i];
        if (clipIndex >= set.m_ClipCount || clipIndex >= clipMemories.m_ClipCount)
            continue;
        const ClipMuscleConstant* clip = set.m_Clips[clipIndex].m_Clip;
        ClipMemory* memory = clipMemories.m_Clips[clipIndex];
        if (clip == nullptr || memory == nullptr || clip->m_Clip.Get() == nullptr)
            continue;
        const uint32_t k = clipCounter;
        const bool reverse = leaves.m_Reverse[i] != 0;
        const float cycleOffset = clip->m_CycleOffset + leaves.m_CycleOffsets[i];
        ClipLeafInput leaf{state.m_Time, state.m_PreviousTime, kTargetRoot, 1, reverse, leaves.m_Mirror[i] != 0,
                           leaves.m_CycleOffsets[i]};
        MotionOutput* motion = needsMotion ? slots.m_Motions[k] : nullptr;
        if (humanoid)
            EvaluateHumanPreviousFrame(*clip, leaf, *motion, *memory);
        else if (rootBone)
            EvaluateGenericRootMotion(*clip, leaf, *motion, *memory);

        ValueArray& values = (firstValues != nullptr && k == 0) ? *firstValues : *slots.m_Values[k];
        float normalized = 0, cycles = 0;
        const float clipTime = ComputeClipTime(state.m_Time, clip->m_StartTime, clip->m_StopTime, cycleOffset,
                                               clip->m_LoopTime, reverse, normalized, cycles);
        EvaluateClip(*clip->m_Clip, clipTime, *memory, sampled);
        const ClipBindingMap& map = bindings.m_ClipBindings[clipIndex];
        WriteClipValues(*bindings.m_DefaultValues, sampled, map, uint32_t(std::max(set.m_IntegerTableStride, 0)),
                        values, clipMask);
        OrMask(*controllerScratch.m_LayerWrittenMask, clipMask);
        const bool loopBlend = clip->m_LoopTime && clip->m_LoopBlend;
        if (additive || loopBlend)
            WriteClipStartStopValues(*clip, map, clipMask, *controllerScratch.m_StartValues,
                                     *controllerScratch.m_StopValues);

        if (needsMotion)
        {
            if (humanoid)
            {
                leaf.m_TargetIndex = std::clamp(input.m_TargetIndex, 0, 5);
                leaf.m_TargetNormalizedTime = input.m_TargetNormalizedTime;
                HumanPose& pose = *slots.m_HumanPoses[k];
                EvaluateHumanClip(*clip, leaf, sampled, SampledCurveCount(*clip->m_Clip, *memory), *motion, pose,
                                  *memory);
                if (additive)
                    MakeHumanClipAdditive(*clip, pose, *motion, *scratch.m_HumanPose);
            }
            else if (additive)
                ClearMotionRecord(*motion);
            else
            {
                TransferRootMotionBone(bindings, motion->m_MotionStartX, *controllerScratch.m_StartValues, scratch);
                TransferRootMotionBone(bindings, motion->m_MotionStopX, *controllerScratch.m_StopValues, scratch);
                TransferRootMotionBone(bindings, motion->m_MotionX, values, scratch);
            }
            motion->m_GravityWeight = ClipGravityWeight(set, *clip, values, clipMask);
        }
        if (additive)
            MakeValuesAdditive(*controllerScratch.m_StartValues, values, clipMask);
        if (loopBlend)
            ApplyValueLoopBlend(*controllerScratch.m_StartValues, *controllerScratch.m_StopValues, values,
                                normalized, clipMask);

        outWeights[k] = leaves.m_Weights[i] * stateWeight;
        played.Record(clipIndex, reverse, outWeights[k],
                      PreviousClipTime(*clip, state.m_PreviousTime, cycleOffset, reverse), clipTime);
        clipCounter = k + 1;
    }
}

bool FloatLayerFits(const ControllerBindings& bindings, const ControllerScratch& controllerScratch,
                    const ValueArray& destination)
{
    const ValueArray& defaults = *bindings.m_DefaultValues;
    const ValueArrayMask& written = *controllerScratch.m_LayerWrittenMask;
    // Floats only, and every store of the step holds them all.
    return bindings.m_ClipBindings != nullptr && defaults.m_PositionValues.Size() == 0 &&
           defaults.m_QuaternionValues.Size() == 0 && defaults.m_ScaleValues.Size() == 0 &&
           defaults.m_IntValues.Size() == 0 && written.m_PositionValues.Size() == 0 &&
           written.m_QuaternionValues.Size() == 0 && written.m_ScaleValues.Size() == 0 &&
           written.m_IntValues.Size() == 0 &&
           SharedSectionCount(defaults.m_FloatValues, destination.m_FloatValues, written.m_FloatValues) ==
               defaults.m_FloatValues.Size();
}

bool FloatSlotFits(const ControllerBindings& bindings, const ClipSlotOutputs& slots, uint32_t slot)
{
    const BlobArray<float>& defaults = bindings.m_DefaultValues->m_FloatValues;
    return slot < kMostFloatLeaves && slot < slots.m_Count && slots.m_Values[slot] != nullptr &&
           SharedSectionCount(slots.m_Values[slot]->m_FloatValues, defaults) == defaults.Size();
}

int32_t FloatClipFirstCurve(const ControllerBindings& bindings, const ClipMuscleConstant& clip, ClipMemory& memory,
                            uint32_t clipIndex)
{
    if (clip.m_LoopTime && clip.m_LoopBlend)
        return -1;
    return PreparedFloatRun(bindings.m_ClipBindings[clipIndex], *clip.m_Clip, memory,
                            bindings.m_DefaultValues->m_FloatValues.Size());
}

bool EvaluateFloatStateClips(const ControllerBindings& bindings, uint32_t layerIndex, AnimatorScratch& scratch,
                             ClipMemorySet& clipMemories, ValueArray& destination, uint32_t& clipCount)
{
    const ControllerConstant& controller = *bindings.m_Controller;
    ControllerScratch& controllerScratch = *scratch.m_ControllerScratch;
    if (layerIndex >= controller.m_LayerArray.Size() || !FloatLayerFits(bindings, controllerScratch, destination))
        return false;
    const LayerConstant& layer = *controller.m_LayerArray[layerIndex];
    if (layer.m_StateMachineIndex == LayerConstant::kNoStateMachine ||
        layer.m_StateMachineIndex >= controllerScratch.m_StateMachineCount)
        return false;
    const StateMachineOutput& machine = *controllerScratch.m_StateMachineOutput[layer.m_StateMachineIndex];
    if (layer.m_StateMachineMotionSetIndex >= machine.m_MotionSetCount)
        return false;
    const StateBlendOutput& state = machine.m_Current;
    const LeafClipSet& leaves = state.m_LeafSets[layer.m_StateMachineMotionSetIndex];
    const AnimationSet& set = *bindings.m_AnimationSet;
    ClipSlotOutputs& slots = *controllerScratch.m_ClipSlots;

    // Which leaves take a slot, as EvaluateStateClips decides, and where each clip's float run starts.
    FloatLeaf planned[kMostFloatLeaves];
    uint32_t n = 0;
    for (uint32_t i = 0; i < leaves.m_Count && n < slots.m_Count; ++i)
    {
        const uint32_t clipIndex = leaves.m_ClipIndices[i];
        if (clipIndex >= set.m_ClipCount || clipIndex >= clipMemories.m_ClipCount)
            continue;
        const ClipMuscleConstant* clip = set.m_Clips[clipIndex].m_Clip;
        ClipMemory* memory = clipMemories.m_Clips[clipIndex];
        if (clip == nullptr || memory == nullptr || clip->m_Clip.Get() == nullptr)
            continue;
        const int32_t first =
            FloatSlotFits(bindings, slots, n) ? FloatClipFirstCurve(bindings, *clip, *memory, clipIndex) : -1;
        if (first < 0)
            return false;
        planned[n++] = {i, clipIndex, uint32_t(first)};
    }
    BlendFloatLeaves(bindings, layerIndex, controllerScratch, clipMemories, state, leaves, planned, n,
                     destination, true, nullptr);
    clipCount = n;
    return true;
}

namespace
{
// A dense leaf's share of a float: its weight times the value between its two frames' samples.
struct DenseLeafTerm
{
    const float* first;
    const float* second;
    float fraction;
    float weight;
};
constexpr uint32_t kMostFusedLeaves = 4;

// Adds the terms of K dense leaves to every float in one pass, each sum taking them in slot order:
// to[v] (0 for a layer's first leaves) + w0 * x0 + w1 * x1 ..., the sums of a pass per leaf.
template <uint32_t K, bool kFirst>
void AddDenseLeafTerms(const DenseLeafTerm* terms, uint32_t floats, float* __restrict to)
{
    // Copied out, so that the stores to the floats cannot be taken to change them.
    const float* first[K];
    const float* second[K];
    float fraction[K], weight[K];
    for (uint32_t j = 0; j < K; ++j)
    {
        first[j] = terms[j].first;
        second[j] = terms[j].second;
        fraction[j] = terms[j].fraction;
        weight[j] = terms[j].weight;
    }
    for (uint32_t v = 0; v < floats; ++v)
    {
        float sum = kFirst ? 0.0f : to[v];
        for (uint32_t j = 0; j < K; ++j)
            sum += weight[j] * DenseClipLerp(first[j][v], second[j][v], fraction[j]);
        to[v] = sum;
    }
}

// A single leaf of weight 1: its values.
void CopyDenseLeaf(const float* first, const float* second, float fraction, uint32_t floats, float* __restrict to)
{
    for (uint32_t v = 0; v < floats; ++v)
        to[v] = DenseClipLerp(first[v], second[v], fraction);
}

template <bool kFirst>
void AddDenseLeafTerms(const DenseLeafTerm* terms, uint32_t count, uint32_t floats, float* to)
{
    switch (count)
    {
    case 1: AddDenseLeafTerms<1, kFirst>(terms, floats, to); break;
    case 2: AddDenseLeafTerms<2, kFirst>(terms, floats, to); break;
    case 3: AddDenseLeafTerms<3, kFirst>(terms, floats, to); break;
    case 4: AddDenseLeafTerms<4, kFirst>(terms, floats, to); break;
    default: break;
    }
}
} // namespace

bool BlendFloatLeaves(const ControllerBindings& bindings, uint32_t layerIndex, ControllerScratch& controllerScratch,
                      ClipMemorySet& clipMemories, const StateBlendOutput& state, const LeafClipSet& leaves,
                      const FloatLeaf* planned, uint32_t n, ValueArray& destination, bool markWritten,
                      const FloatLayerOverOutput* over)
{
    const ValueArray& defaults = *bindings.m_DefaultValues;
    const uint32_t floats = defaults.m_FloatValues.Size();
    const AnimationSet& set = *bindings.m_AnimationSet;
    float* weights = controllerScratch.m_ClipSlots->m_Weights;
    float total = 0;
    for (uint32_t k = 0; k < n; ++k)
    {
        weights[k] = leaves.m_Weights[planned[k].leaf];
        total += weights[k];
    }
    const bool copy = BlendIsCopy(n, weights);
    const float rest = total < 1.0f ? 1.0f - total : 0.0f;
    float* to = destination.m_FloatValues.Begin();
    float* sampled = clipMemories.m_Output->m_Values;
    StateLeafTiming timing;
    PlayedClipRecorder played(bindings, controllerScratch, layerIndex);
    // Each value's sum takes its additions in slot order, as the blend of the clip slots does; the
    // dense leaves waiting here are added in one pass, before any leaf that is sampled.
    DenseLeafTerm waiting[kMostFusedLeaves];
    uint32_t waitingCount = 0;
    bool started = false;
    auto addWaiting = [&]
    {
        if (waitingCount == 0)
            return;
        if (started)
            AddDenseLeafTerms<false>(waiting, waitingCount, floats, to);
        else
            AddDenseLeafTerms<true>(waiting, waitingCount, floats, to);
        started = true;
        waitingCount = 0;
    };
    for (uint32_t k = 0; k < n; ++k)
    {
        const FloatLeaf& leaf = planned[k];
        const ClipMuscleConstant& clip = *set.m_Clips[leaf.clipIndex].m_Clip;
        const bool reverse = leaves.m_Reverse[leaf.leaf] != 0;
        const float cycleOffset = clip.m_CycleOffset + leaves.m_CycleOffsets[leaf.leaf];
        const LeafClipTimes& times = timing.Times(clip, state, cycleOffset, reverse);
        const float clipTime = times.clipTime;
        const Clip& curves = *clip.m_Clip;
        const uint32_t denseFirst = curves.m_StreamedClip.curveCount;
        DenseClipRows rows;
        const bool dense = denseFirst == 0 && leaf.firstCurve + floats <= curves.m_DenseClip.m_CurveCount &&
                           timing.Rows(curves.m_DenseClip, clipTime, rows);
        const float w = weights[k];
        played.Record(leaf.clipIndex, reverse, w, times.previousClipTime, clipTime);
        if (dense && copy && over != nullptr)
        {
            BlendDenseLeafOverOutput(rows.first + leaf.firstCurve, rows.second + leaf.firstCurve, rows.fraction,
                                     floats, over->weight, over->additive, over->output);
            return true;
        }
        if (dense && copy)
        {
            CopyDenseLeaf(rows.first + leaf.firstCurve, rows.second + leaf.firstCurve, rows.fraction, floats, to);
            continue;
        }
        if (dense)
        {
            waiting[waitingCount++] = {rows.first + leaf.firstCurve, rows.second + leaf.firstCurve, rows.fraction, w};
            if (waitingCount == kMostFusedLeaves)
                addWaiting();
            continue;
        }
        addWaiting();
        EvaluateClip(curves, clipTime, *clipMemories.m_Clips[leaf.clipIndex], sampled);
        const float* from = sampled + leaf.firstCurve;
        if (copy)
            std::copy(from, from + floats, to);
        else if (!started)
            for (uint32_t v = 0; v < floats; ++v)
                to[v] = 0.0f + w * from[v];
        else
            for (uint32_t v = 0; v < floats; ++v)
                to[v] += w * from[v];
        started = true;
    }
    addWaiting();
    if (n != 0 && !copy && rest > 0)
    {
        const float* fromDefaults = defaults.m_FloatValues.Begin();
        for (uint32_t v = 0; v < floats; ++v)
            to[v] += rest * fromDefaults[v];
    }
    if (n != 0 && markWritten)
        std::fill(controllerScratch.m_LayerWrittenMask->m_FloatValues.Begin(),
                  controllerScratch.m_LayerWrittenMask->m_FloatValues.Begin() + floats, true);
    return false;
}
} // namespace corvalt::animation
