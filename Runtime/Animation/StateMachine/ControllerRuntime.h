#pragma once
// The controller-level records an Animator makes when it binds a controller: the per-evaluation
// scratch of its state machines, blend trees and clip slots, and the controller-wide animation set
// whose clip slot count K bounds every per-clip array, so that blending never allocates.

#include "Runtime/Animation/StateMachine/AnimationAllocators.h"
#include "Runtime/Animation/StateMachine/AvatarConstant.h"
#include "Runtime/Animation/StateMachine/ControllerConstant.h"
#include "Runtime/Animation/StateMachine/EvaluationMemory.h"
#include "Runtime/Animation/corvalt/HumanPose.h"
#include "Runtime/Animation/corvalt/ValueArray.h"

#include <cstdint>

namespace corvalt
{
struct ClipMuscleConstant;
}

namespace corvalt::animation
{
struct BlendTreeLeaf
{
    float m_Weight = 0;
    uint32_t m_ClipID = 0;
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
};

// The float parameters one evaluation of a state's blend trees read, by slot and bit pattern, up
// to a fixed count; more reads leave it full, and a full record vouches for nothing.
struct BlendParameterReads
{
    static constexpr uint32_t kCapacity = 8;
    uint32_t m_Count = 0;
    bool m_Full = false;
    uint32_t m_Slots[kCapacity] = {};
    uint32_t m_Bits[kCapacity] = {};
};

// Set by the evaluation before use; the reads are recorded when m_Reads is given.
struct BlendTreeInput
{
    const ValueArrayConstant* m_Parameters = nullptr;
    const ValueArray* m_Values = nullptr;
    BlendParameterReads* m_Reads = nullptr;
};

struct BlendTreeOutput
{
    BlendTreeLeaf* m_Leaves = nullptr; // m_Capacity entries
    uint32_t m_Capacity = 0;
    float m_Duration = 0;
};

// Per node of the largest tree a state machine plays; the first three are not initialised.
struct BlendTreeWorkspace
{
    float* m_NodeWeights = nullptr;
    float* m_ChildWeights = nullptr;
    int32_t* m_Integers = nullptr;
    float (*m_Pairs)[2] = nullptr; // zero
    uint32_t m_NodeCount = 0;
};

// One of each per motion set; null arrays without motion sets.
struct BlendTreeScratchSet
{
    BlendTreeInput** m_Inputs = nullptr;
    BlendTreeOutput** m_Outputs = nullptr;
    BlendTreeWorkspace** m_Workspaces = nullptr;
    uint32_t m_Count = 0;
};

struct LeafClipSet;
struct AnimationSet;

// What a machine's current clip sets were last computed from. While the same state fills the same
// clip sets from the same animation set, weight and float parameters, its leaves and its trees'
// durations stand and the trees are not evaluated again.
struct StateClipSetCache
{
    static constexpr uint32_t kMotionSets = 4;
    const StateConstant* m_State = nullptr; // null: nothing is kept
    const LeafClipSet* m_LeafSets = nullptr;
    const AnimationSet* m_Set = nullptr;
    const ValueArrayConstant* m_Parameters = nullptr;
    const ValueArray* m_Values = nullptr;
    uint32_t m_MotionSetCount = 0; // as asked for
    uint32_t m_TreeCount = 0;      // the motion sets the state's trees filled
    float m_Weight = 0;
    uint32_t m_EvaluatedTrees = 0; // bit k: motion set k's tree was evaluated
    float m_TreeDurations[kMotionSets] = {};
    BlendParameterReads m_Reads;
    // The state's duration and normalized step of the last frame, kept while its sets stand and the
    // delta time, speed and motion set weights they came from are the same: a state at rest then
    // advances without its divisions.
    bool m_StepKnown = false;
    float m_StepDeltaTime = 0;
    float m_StepSpeed = 0;
    float m_StepWeights[kMotionSets] = {};
    float m_Duration = 0;
    float m_NormalizedDelta = 0;
};

struct StateMachineScratch
{
    BlendTreeScratchSet* m_BlendTrees = nullptr;
    const ValueArrayConstant* m_Parameters = nullptr; // bound by the evaluation
    bool* m_TriggerResetMask = nullptr;               // bound by the evaluation
    StateClipSetCache m_CurrentClipSets;
};

// The leaves one state plays in one motion set: K entries per array, null with K = 0.
struct LeafClipSet
{
    uint32_t m_Count = 0;
    uint32_t* m_ClipIndices = nullptr;
    float* m_Weights = nullptr;
    uint8_t* m_Reverse = nullptr;
    uint8_t* m_Mirror = nullptr;
    float* m_CycleOffsets = nullptr;
};

struct StateBlendOutput
{
    LeafClipSet* m_LeafSets = nullptr; // one per motion set
    float m_Time = 0;
    float m_PreviousTime = 0;
    bool m_IKOnFeet = false;
};

struct StateMachineOutput
{
    float m_BlendFactor = 0;
    StateBlendOutput m_Current;
    StateBlendOutput m_Next;
    uint32_t m_MotionSetCount = 0;
};

// One slot per clip one evaluation can blend.
struct ClipSlotOutputs
{
    ValueArray** m_Values = nullptr;
    MotionOutput** m_Motions = nullptr; // humanoid or with a root-motion bone
    HumanPose** m_HumanPoses = nullptr; // humanoid
    float* m_Weights = nullptr;
    uint32_t m_Count = 0;
};

struct ClipListEntry
{
    uint32_t m_ClipID = ~0u;
    uint32_t m_LayerIndex = ~0u;
    float m_Weight = 0;
    float m_PreviousTime = 0;
    float m_Time = 0;
    bool m_Reverse = false;
};

struct ControllerScratch
{
    StateMachineScratch** m_StateMachineScratch = nullptr;
    StateMachineOutput** m_StateMachineOutput = nullptr;
    uint32_t m_StateMachineCount = 0;
    float* m_MotionSetWeights = nullptr; // as many as the state machine with the most motion sets
    ClipSlotOutputs* m_ClipSlots = nullptr;
    OffsetPtr<ValueArray> m_LayerValues;
    uint32_t m_ReservedWords[2] = {};
    OffsetPtr<MotionOutput> m_LayerMotion;
    OffsetPtr<HumanPose> m_LayerHumanPose;
    uint32_t m_ReservedWord = 0;
    uint32_t m_ClipListCount = 0;
    ClipListEntry* m_ClipList = nullptr; // K entries per layer
    ValueArray* m_StartValues = nullptr;
    ValueArray* m_StopValues = nullptr;
    ValueArrayMask* m_ClipValueMask = nullptr;
    ValueArrayMask* m_LayerWrittenMask = nullptr;
    ValueArrayMask* m_PendingOutputMask = nullptr;
    bool* m_TriggerResetMask = nullptr; // one per bool or trigger parameter; null without any
    bool m_Flags[2] = {};
};

struct AnimationSetClip
{
    const ClipMuscleConstant* m_Clip = nullptr;
    int32_t m_ClipID = -1;
    uint32_t m_BoundCurveCount = 0;
};

// Shared by every Animator playing the controller; the binding code fills clips and maps.
struct AnimationSet
{
    uint32_t m_ClipSlotCount = 0; // K
    uint32_t m_LayerCount = 0;
    uint32_t m_ClipCount = 0;
    AnimationSetClip* m_Clips = nullptr;
    uint32_t m_ParameterCount = 0;
    int32_t* m_ParameterMap = nullptr; // per parameter, the animated value driving it or -1
    ValueArrayConstant* m_AnimatedValues = nullptr;
    ValueArrayMask** m_LayerMasks = nullptr;
    int32_t m_GravityWeightSlot = -1;
    int32_t m_IntegerTableStride = -1;
};

// The sampling memory of one clip.
struct ClipMemory
{
    float (*m_KeyCache)[5] = nullptr; // one entry per streamed curve; null without any
    uint32_t m_StreamedCurveCount = 0;
    float m_CachedTime = 0;           // negative infinity: nothing cached yet
    uint32_t m_Cursor = 0;
    uint32_t m_ConstantCurveCount = 0; // what is sampled beyond the streamed and dense curves
    // Whether the clip's binding reads every float value from one run of its sampled curves, and
    // the run's first curve (-1: not such a run). It depends on the binding alone, so it is worked
    // out on the first evaluation and again only when what it was worked out from changes.
    struct FloatRun
    {
        const void* m_Map = nullptr;
        const int16_t* m_Curves = nullptr;
        uint32_t m_CurveCount = 0;
        uint32_t m_SampledCount = 0;
        uint32_t m_FloatCount = 0;
        int32_t m_First = -1;
    } m_FloatRun;
};

// Where one clip's sampled values land: as many floats as the clip sampling the most curves.
struct ClipOutputBuffer
{
    float* m_Values = nullptr;
};

// Per Animator, one memory per clip of the animation set.
struct ClipMemorySet
{
    uint32_t m_ClipCount = 0;
    ClipMemory** m_Clips = nullptr; // null for a clip record without its clip
    ClipOutputBuffer* m_Output = nullptr;
};

// Clips the tree blends at once: a one-dimensional node mixes two neighbouring children, a
// two-dimensional one all of them, and a node's own clip adds one. Never more than the tree's
// node count, so that a tree sharing children between parents cannot ask for more slots than
// it has nodes.
uint32_t BlendTreeMaxBlendCount(const BlendTreeConstant& tree);
// 2 x the most clips any blend tree a layer plays can blend, and at least 2.
uint32_t ClipSlotCount(const ControllerConstant& controller);

AnimationSet* CreateAnimationSet(const ControllerConstant& controller, uint32_t clipCount,
                                 memory::Allocator& allocator);
void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator);

// K slots, each with a value store of the curves' shape, and a motion record and human pose as
// the avatar needs them.
ClipSlotOutputs* CreateClipSlotOutputs(uint32_t count, bool motion, bool humanoid, const ValueArrayConstant& curves,
                                       memory::Allocator& allocator);
void DestroyClipSlotOutputs(ClipSlotOutputs* slots, memory::Allocator& allocator);
StateMachineScratch* CreateStateMachineScratch(const StateMachineConstant& stateMachine, uint32_t clipSlotCount,
                                               memory::Allocator& allocator);
void DestroyStateMachineScratch(StateMachineScratch* scratch, memory::Allocator& allocator);
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& stateMachine, uint32_t clipSlotCount,
                                             memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);
// With constantClipSampling a clip samples only its bound curves, otherwise all of them.
ClipMemorySet* CreateClipMemorySet(const AnimationSet& set, bool constantClipSampling, memory::Allocator& allocator);
void DestroyClipMemorySet(ClipMemorySet* set, memory::Allocator& allocator);
// avatar may be null (no motion, no human).
ControllerScratch* CreateControllerScratch(const ControllerConstant& controller, const AvatarConstant* avatar,
                                           const AnimationSet& set, const ValueArrayConstant& curves,
                                           memory::Allocator& allocator);
void DestroyControllerScratch(ControllerScratch* scratch, memory::Allocator& allocator);
} // namespace corvalt::animation
