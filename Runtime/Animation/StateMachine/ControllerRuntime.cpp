/*
 * Allocates and frees the working memory needed to play a controller, with sizes taken from
 * walking its constant. CreateAnimationSet comes first: it stores the clip slot count that
 * CreateControllerScratch reuses for leaf sets, slot outputs and the clip list, and
 * CreateClipMemorySet reads the set's clips. A function that creates a whole record returns null
 * only when that record itself cannot be had; a failure further down leaves a null member, which
 * users have to test. Constants are indexed here without range tests, so they must have passed the
 * controller check. Each destroy function takes the allocator that was used for creation.
 */
#include "Runtime/Animation/StateMachine/ControllerRuntime.h"

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace corvalt::animation
{
namespace
{

// count default-constructed Ts; null for none or when the allocator is full.
template <class T> T* NewArray(memory::Allocator& allocator, uint32_t count)
{
    // Null is ambiguous here, either nothing asked for or nothing to be had, so code that later
    // loops over the array must test the pointer or correct its count.
    return count != 0 ? memory::NewRecords<T>(allocator, count) : nullptr;
}

uint32_t SaturatingAdd(uint32_t a, uint32_t b)
{
    // ~0u - b is the largest a that still fits. 4294967294 + 3 therefore gives 4294967295, where a
    // plain addition would wrap to 1 and lead to a far too small array.
    return a > ~0u - b ? ~0u : a + b;
}

// Visits once per layer, so a machine shared by two layers comes up twice. That does no harm to a
// maximum but would distort a sum. Machines that no layer plays are not visited.
template <class Visit> void ForEachPlayedStateMachine(const ControllerConstant& controller, Visit visit)
{
    for (uint32_t l = 0; l < controller.m_LayerArray.Size(); ++l)
    {
        const uint32_t index = controller.m_LayerArray[l]->m_StateMachineIndex;
        if (index != LayerConstant::kNoStateMachine)
            visit(*controller.m_StateMachineArray[index]);
    }
}

// The largest node count among the trees the states play in any motion set.
uint32_t LargestPlayedTree(const StateMachineConstant& stateMachine)
{
    uint32_t largest = 0;
    for (uint32_t s = 0; s < stateMachine.m_StateConstantArray.Size(); ++s)
    {
        const StateConstant& state = *stateMachine.m_StateConstantArray[s];
        const int32_t* trees = state.m_BlendTreeConstantIndexArray.Get();
        // A state without the index array is passed over by the loop condition. -1 has to be
        // skipped before the cast, which would turn it into 4294967295.
        for (uint32_t m = 0; trees != nullptr && m < state.m_MotionSetCount; ++m)
            if (trees[m] != -1)
                largest = std::max(largest, state.m_BlendTreeConstantArray[uint32_t(trees[m])]->m_NodeArray.Size());
    }
    return largest;
}

// Triggers count along with bools. The result sizes the trigger reset mask, and a controller
// without parameters gives 0.
uint32_t CountBoolParameters(const ControllerConstant& controller)
{
    uint32_t count = 0;
    if (const ValueArrayConstant* parameters = controller.m_Values.Get())
        for (const ValueConstant* value = parameters->m_ValueArray.Begin(); value != parameters->m_ValueArray.End();
             ++value)
            count += value->m_Type == kBoolType || value->m_Type == kTriggerType;
    return count;
}

// Gives every motion set five arrays of the same length, one entry per clip slot. Without motion
// sets, or if the outer array fails, the result is null and the loop does not run.
LeafClipSet* CreateLeafClipSets(uint32_t motionSets, uint32_t slots, memory::Allocator& allocator)
{
    LeafClipSet* sets = NewArray<LeafClipSet>(allocator, motionSets);
    for (uint32_t m = 0; sets != nullptr && m < motionSets; ++m)
    {
        sets[m].m_ClipIndices = NewArray<uint32_t>(allocator, slots);
        sets[m].m_Weights = NewArray<float>(allocator, slots);
        sets[m].m_Reverse = NewArray<uint8_t>(allocator, slots);
        sets[m].m_Mirror = NewArray<uint8_t>(allocator, slots);
        sets[m].m_CycleOffsets = NewArray<float>(allocator, slots);
    }
    return sets;
}

// Must get the motion set count used at creation, because the sets do not record it themselves.
void DestroyLeafClipSets(LeafClipSet* sets, uint32_t motionSets, memory::Allocator& allocator)
{
    // The test comes before the decrement, so three sets are freed as 2, 1, 0 and the unsigned
    // counter never indexes below zero.
    for (uint32_t m = motionSets; sets != nullptr && m-- > 0;)
    {
        allocator.Deallocate(sets[m].m_CycleOffsets);
        allocator.Deallocate(sets[m].m_Mirror);
        allocator.Deallocate(sets[m].m_Reverse);
        allocator.Deallocate(sets[m].m_Weights);
        allocator.Deallocate(sets[m].m_ClipIndices);
    }
    allocator.Deallocate(sets);
}
} // namespace

// Computes from the leaves up how many clips a tree may have to blend at once, by giving each node
// a count made from those of its children.
uint32_t BlendTreeMaxBlendCount(const BlendTreeConstant& tree)
{
    const uint32_t nodeCount = tree.m_NodeArray.Size();
    // The early return also protects the read of counts[0] at the end.
    if (nodeCount == 0)
        return 0;
    // Children follow their parents, so counting from the last node up sees every child first.
    std::vector<uint32_t> counts(nodeCount, 0);
    for (uint32_t n = nodeCount; n-- > 0;)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
        // A node with a clip contributes one for itself, whatever its children add.
        uint32_t count = node.m_ClipID != ~0u ? 1 : 0;
        // A one-dimensional blend mixes at most two neighbouring children, so only the best
        // adjacent pair matters. Child counts 1, 3 and 2 give the sums 1, 4 and 5, hence 5, while
        // any other blend type adds all three to 6.
        uint32_t previous = 0;
        for (const uint32_t* child = node.m_ChildIndices.Begin(); child != node.m_ChildIndices.End(); ++child)
        {
            const uint32_t childCount = counts[*child];
            if (node.m_BlendType != 0)
                count = SaturatingAdd(count, childCount);
            else
                count = std::max(count, SaturatingAdd(childCount, previous));
            previous = childCount;
        }
        // A child named by several parents is counted for each of them, so the sums could outgrow
        // the tree. The cap keeps every count within the number of nodes.
        counts[n] = std::min(count, nodeCount);
    }
    // Node 0 is the root, so its count stands for the whole tree.
    return counts[0];
}

// The number sizes every per-slot array of the controller, so it is the maximum over the played
// machines and not a figure for each machine.
uint32_t ClipSlotCount(const ControllerConstant& controller)
{
    uint32_t most = 0;
    ForEachPlayedStateMachine(controller, [&](const StateMachineConstant& stateMachine) {
        for (uint32_t s = 0; s < stateMachine.m_StateConstantArray.Size(); ++s)
        {
            const StateConstant& state = *stateMachine.m_StateConstantArray[s];
            // Looks at all trees of the state, including any that no motion set selects, whereas
            // LargestPlayedTree follows the selected indices only.
            for (uint32_t t = 0; t < state.m_BlendTreeConstantArray.Size(); ++t)
                most = std::max(most, BlendTreeMaxBlendCount(*state.m_BlendTreeConstantArray[t]));
        }
    });
    // The largest count is doubled, with 2 as the floor: a tree that may blend 5 clips gives 10
    // slots, and a controller without trees gives 2.
    return std::max(2u, SaturatingAdd(most, most));
}

// Prepares the set but does not fill it. Clips, parameter map, layer masks and m_AnimatedValues
// get their contents from elsewhere; since DestroyAnimationSet frees the masks and
// m_AnimatedValues, those must come from the same allocator.
AnimationSet* CreateAnimationSet(const ControllerConstant& controller, uint32_t clipCount,
                                 memory::Allocator& allocator)
{
    AnimationSet* set = memory::NewRecords<AnimationSet>(allocator);
    if (set == nullptr)
        return nullptr;
    set->m_ClipSlotCount = ClipSlotCount(controller);
    set->m_LayerCount = controller.m_LayerArray.Size();
    set->m_Clips = NewArray<AnimationSetClip>(allocator, clipCount);
    // The count falls to 0 when the array is missing, so loops bounded by m_ClipCount, such as the
    // one in CreateClipMemorySet, never index a null array.
    set->m_ClipCount = set->m_Clips != nullptr ? clipCount : 0;
    set->m_ParameterCount = controller.m_Values.IsNull() ? 0 : controller.m_Values->m_ValueArray.Size();
    set->m_ParameterMap = NewArray<int32_t>(allocator, set->m_ParameterCount);
    // Each entry starts at -1, a value no valid index can have.
    if (set->m_ParameterMap != nullptr)
        std::fill_n(set->m_ParameterMap, set->m_ParameterCount, -1);
    set->m_LayerMasks = NewArray<ValueArrayMask*>(allocator, set->m_LayerCount);
    return set;
}

void DestroyAnimationSet(AnimationSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    // m_LayerCount keeps its value even when the mask array could not be allocated, hence the
    // pointer test in the loop condition.
    for (uint32_t l = 0; set->m_LayerMasks != nullptr && l < set->m_LayerCount; ++l)
        ValueArrayMask::Destroy(set->m_LayerMasks[l], allocator);
    allocator.Deallocate(set->m_Clips);
    allocator.Deallocate(set->m_ParameterMap);
    allocator.Deallocate(set->m_LayerMasks);
    ValueArrayConstant::Destroy(set->m_AnimatedValues, allocator);
    // Goes last, because the lines above still read members of the record.
    allocator.Deallocate(set);
}

// Every slot gets a value array shaped by the curves. Motion outputs and human poses are made only
// when asked for, so code that uses a slot has to test those arrays for null.
ClipSlotOutputs* CreateClipSlotOutputs(uint32_t count, bool motion, bool humanoid, const ValueArrayConstant& curves,
                                       memory::Allocator& allocator)
{
    ClipSlotOutputs* slots = memory::NewRecords<ClipSlotOutputs>(allocator);
    if (slots == nullptr)
        return nullptr;
    slots->m_Count = count;
    slots->m_Values = NewArray<ValueArray*>(allocator, count);
    if (motion)
        slots->m_Motions = NewArray<MotionOutput*>(allocator, count);
    if (humanoid)
        slots->m_HumanPoses = NewArray<HumanPose*>(allocator, count);
    slots->m_Weights = NewArray<float>(allocator, count);
    // The arrays are tested one by one, since any of them may be absent or may have failed while
    // the others exist. A single slot's entry can be null as well.
    for (uint32_t k = 0; k < count; ++k)
    {
        if (slots->m_Values != nullptr)
            slots->m_Values[k] = ValueArray::Create(curves, allocator);
        if (slots->m_Motions != nullptr)
            slots->m_Motions[k] = memory::NewRecords<MotionOutput>(allocator);
        if (slots->m_HumanPoses != nullptr)
            slots->m_HumanPoses[k] = memory::NewRecords<HumanPose>(allocator);
    }
    return slots;
}

void DestroyClipSlotOutputs(ClipSlotOutputs* slots, memory::Allocator& allocator)
{
    if (slots == nullptr)
        return;
    // Frees what each slot points to before the pointer arrays, which are needed to find it.
    for (uint32_t k = slots->m_Count; k-- > 0;)
    {
        if (slots->m_HumanPoses != nullptr)
            allocator.Deallocate(slots->m_HumanPoses[k]);
        if (slots->m_Motions != nullptr)
            allocator.Deallocate(slots->m_Motions[k]);
        if (slots->m_Values != nullptr)
            ValueArray::Destroy(slots->m_Values[k], allocator);
    }
    allocator.Deallocate(slots->m_Weights);
    allocator.Deallocate(slots->m_HumanPoses);
    allocator.Deallocate(slots->m_Motions);
    allocator.Deallocate(slots->m_Values);
    allocator.Deallocate(slots);
}

// Gives each motion set an input, an output and a workspace, so that evaluating a blend tree needs
// no allocation for them.
StateMachineScratch* CreateStateMachineScratch(const StateMachineConstant& stateMachine, uint32_t clipSlotCount,
                                               memory::Allocator& allocator)
{
    StateMachineScratch* scratch = memory::NewRecords<StateMachineScratch>(allocator);
    if (scratch == nullptr)
        return nullptr;
    BlendTreeScratchSet* set = memory::NewRecords<BlendTreeScratchSet>(allocator);
    scratch->m_BlendTrees = set;
    const uint32_t motionSets = stateMachine.m_MotionSetCount;
    // The scratch is returned even without motion sets or without the inner record, so a null
    // result means only that the scratch itself could not be allocated.
    if (set == nullptr || motionSets == 0)
        return scratch;
    // Stored before the elements are made, so the destroy function also covers a set that was only
    // partly filled.
    set->m_Count = motionSets;
    set->m_Inputs = NewArray<BlendTreeInput*>(allocator, motionSets);
    set->m_Outputs = NewArray<BlendTreeOutput*>(allocator, motionSets);
    set->m_Workspaces = NewArray<BlendTreeWorkspace*>(allocator, motionSets);
    // Every motion set gets room for the largest tree any state plays: with trees of 3 and 7 nodes
    // each workspace holds 7, so a change of state needs no new workspace.
    const uint32_t nodes = LargestPlayedTree(stateMachine);
    for (uint32_t m = 0; m < motionSets; ++m)
    {
        if (set->m_Inputs != nullptr)
            set->m_Inputs[m] = memory::NewRecords<BlendTreeInput>(allocator);
        // The output is created only when there is an array to hold it; otherwise nothing would
        // point to it and it could not be freed.
        if (BlendTreeOutput* output = set->m_Outputs != nullptr ? memory::NewRecords<BlendTreeOutput>(allocator) : nullptr)
        {
            set->m_Outputs[m] = output;
            output->m_Leaves = NewArray<BlendTreeLeaf>(allocator, clipSlotCount);
            // A capacity of 0 tells code that fills the leaves that there is no room, so the
            // capacity never exceeds the storage behind it.
            output->m_Capacity = output->m_Leaves != nullptr ? clipSlotCount : 0;
        }
        if (BlendTreeWorkspace* workspace =
                set->m_Workspaces != nullptr ? memory::NewRecords<BlendTreeWorkspace>(allocator) : nullptr)
        {
            set->m_Workspaces[m] = workspace;
            workspace->m_NodeCount = nodes;
            if (nodes != 0)
            {
                workspace->m_NodeWeights = static_cast<float*>(allocator.Allocate(sizeof(float) * nodes, 4));
                workspace->m_ChildWeights = static_cast<float*>(allocator.Allocate(sizeof(float) * nodes, 4));
                workspace->m_Integers = static_cast<int32_t*>(allocator.Allocate(sizeof(int32_t) * nodes, 4));
                // Allocated as a flat run of floats and viewed as rows of two: 5 nodes take 10
                // floats, and row i covers floats 2i and 2i + 1.
                workspace->m_Pairs = reinterpret_cast<float(*)[2]>(NewArray<float>(allocator, 2 * nodes));
            }
        }
    }
    return scratch;
}

void DestroyStateMachineScratch(StateMachineScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    if (BlendTreeScratchSet* set = scratch->m_BlendTrees)
    {
        for (uint32_t m = set->m_Count; m-- > 0;)
        {
            // The array of workspaces may be missing, and so may a single entry. Both cases end as
            // a null pointer here and are skipped.
            if (BlendTreeWorkspace* workspace = set->m_Workspaces != nullptr ? set->m_Workspaces[m] : nullptr)
            {
                allocator.Deallocate(workspace->m_Pairs);
                allocator.Deallocate(workspace->m_Integers);
                allocator.Deallocate(workspace->m_ChildWeights);
                allocator.Deallocate(workspace->m_NodeWeights);
                allocator.Deallocate(workspace);
            }
            if (BlendTreeOutput* output = set->m_Outputs != nullptr ? set->m_Outputs[m] : nullptr)
            {
                allocator.Deallocate(output->m_Leaves);
                allocator.Deallocate(output);
            }
            if (set->m_Inputs != nullptr)
                allocator.Deallocate(set->m_Inputs[m]);
        }
        allocator.Deallocate(set->m_Workspaces);
        allocator.Deallocate(set->m_Outputs);
        allocator.Deallocate(set->m_Inputs);
        allocator.Deallocate(set);
    }
    allocator.Deallocate(scratch);
}

StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& stateMachine, uint32_t clipSlotCount,
                                             memory::Allocator& allocator)
{
    StateMachineOutput* output = memory::NewRecords<StateMachineOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    // Kept in the output because the destroy function is not given the state machine and needs
    // this count to free the leaf sets.
    output->m_MotionSetCount = stateMachine.m_MotionSetCount;
    // The current and the next state each get leaf sets with the full slot count, so one can be
    // filled without overwriting the other.
    output->m_Current.m_LeafSets = CreateLeafClipSets(stateMachine.m_MotionSetCount, clipSlotCount, allocator);
    output->m_Next.m_LeafSets = CreateLeafClipSets(stateMachine.m_MotionSetCount, clipSlotCount, allocator);
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyLeafClipSets(output->m_Next.m_LeafSets, output->m_MotionSetCount, allocator);
    DestroyLeafClipSets(output->m_Current.m_LeafSets, output->m_MotionSetCount, allocator);
    allocator.Deallocate(output);
}

// Builds everything one controller instance evaluates into, combining the constant's layout, the
// slot count from the animation set, the curves' description for value arrays and masks, and the
// avatar for the optional motion and pose parts.
ControllerScratch* CreateControllerScratch(const ControllerConstant& controller, const AvatarConstant* avatar,
                                           const AnimationSet& set, const ValueArrayConstant& curves,
                                           memory::Allocator& allocator)
{
    ControllerScratch* scratch = memory::NewRecords<ControllerScratch>(allocator);
    if (scratch == nullptr)
        return nullptr;
    const bool humanoid = avatar != nullptr && IsHumanoidAvatar(*avatar);
    // A humanoid avatar always gets motion outputs, any other avatar only with root motion.
    // Without an avatar both flags are false and those parts are not allocated.
    const bool motion = humanoid || (avatar != nullptr && HasRootMotion(*avatar));
    const uint32_t machines = controller.m_StateMachineArray.Size();
    const uint32_t slots = set.m_ClipSlotCount;

    scratch->m_StateMachineScratch = NewArray<StateMachineScratch*>(allocator, machines);
    scratch->m_StateMachineOutput = NewArray<StateMachineOutput*>(allocator, machines);
    // Set regardless of whether the two arrays above were obtained; the destroy function tests
    // them inside its loop.
    scratch->m_StateMachineCount = machines;
    // One weight array serves all machines, so it takes the largest count: machines with 1, 3 and
    // 2 motion sets lead to 3 weights.
    uint32_t mostMotionSets = 0;
    for (uint32_t i = 0; i < machines; ++i)
        mostMotionSets = std::max(mostMotionSets, controller.m_StateMachineArray[i]->m_MotionSetCount);
    scratch->m_MotionSetWeights = NewArray<float>(allocator, mostMotionSets);
    // Covers every machine of the controller, also one that no layer plays, so that the same index
    // works in the constant and in both arrays here.
    for (uint32_t i = 0; i < machines; ++i)
    {
        const StateMachineConstant& stateMachine = *controller.m_StateMachineArray[i];
        if (scratch->m_StateMachineOutput != nullptr)
            scratch->m_StateMachineOutput[i] = CreateStateMachineOutput(stateMachine, slots, allocator);
        if (scratch->m_StateMachineScratch != nullptr)
            scratch->m_StateMachineScratch[i] = CreateStateMachineScratch(stateMachine, slots, allocator);
    }
    scratch->m_ClipSlots = CreateClipSlotOutputs(slots, motion, humanoid, curves, allocator);
    scratch->m_LayerValues.Set(ValueArray::Create(curves, allocator));
    if (motion)
        scratch->m_LayerMotion.Set(memory::NewRecords<MotionOutput>(allocator));
    if (humanoid)
        scratch->m_LayerHumanPose.Set(memory::NewRecords<HumanPose>(allocator));
    scratch->m_StartValues = ValueArray::Create(curves, allocator);
    scratch->m_StopValues = ValueArray::Create(curves, allocator);
    // Multiplied in 64 bits, because the product may not fit in 32: 70000 slots for 70000 layers
    // make 4900000000 entries. In such a case no list is allocated, instead of one that is too
    // short.
    const uint64_t clipList = uint64_t(slots) * controller.m_LayerArray.Size();
    if (clipList <= ~0u)
        scratch->m_ClipList = NewArray<ClipListEntry>(allocator, uint32_t(clipList));
    scratch->m_ClipValueMask = ValueArrayMask::Create(curves, allocator);
    scratch->m_LayerWrittenMask = ValueArrayMask::Create(curves, allocator);
    scratch->m_PendingOutputMask = ValueArrayMask::Create(curves, allocator);
    const uint32_t bools = CountBoolParameters(controller);
    // One byte per bool or trigger parameter, and null when there are none.
    scratch->m_TriggerResetMask = bools != 0 ? static_cast<bool*>(allocator.Allocate(bools, 1)) : nullptr;
    return scratch;
}

void DestroyControllerScratch(ControllerScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    // The outputs and scratches of the machines must go before the two pointer arrays, which are
    // freed further down.
    for (uint32_t i = scratch->m_StateMachineCount; i-- > 0;)
    {
        if (scratch->m_StateMachineOutput != nullptr)
            DestroyStateMachineOutput(scratch->m_StateMachineOutput[i], allocator);
        if (scratch->m_StateMachineScratch != nullptr)
            DestroyStateMachineScratch(scratch->m_StateMachineScratch[i], allocator);
    }
    DestroyClipSlotOutputs(scratch->m_ClipSlots, allocator);
    ValueArray::Destroy(scratch->m_LayerValues.Get(), allocator);
    allocator.Deallocate(scratch->m_LayerMotion.Get());
    allocator.Deallocate(scratch->m_LayerHumanPose.Get());
    allocator.Deallocate(scratch->m_ClipList);
    allocator.Deallocate(scratch->m_MotionSetWeights);
    allocator.Deallocate(scratch->m_StateMachineOutput);
    allocator.Deallocate(scratch->m_StateMachineScratch);
    ValueArray::Destroy(scratch->m_StartValues, allocator);
    ValueArray::Destroy(scratch->m_StopValues, allocator);
    ValueArrayMask::Destroy(scratch->m_ClipValueMask, allocator);
    ValueArrayMask::Destroy(scratch->m_LayerWrittenMask, allocator);
    ValueArrayMask::Destroy(scratch->m_PendingOutputMask, allocator);
    allocator.Deallocate(scratch->m_TriggerResetMask);
    allocator.Deallocate(scratch);
}
// Gives each clip a memory of its own for caching keys between samples, and all clips together one
// output buffer large enough for the most demanding of them.
ClipMemorySet* CreateClipMemorySet(const AnimationSet& set, bool constantClipSampling, memory::Allocator& allocator)
{
    ClipMemorySet* memories = memory::NewRecords<ClipMemorySet>(allocator);
    if (memories == nullptr)
        return nullptr;
    memories->m_Clips = NewArray<ClipMemory*>(allocator, set.m_ClipCount);
    memories->m_ClipCount = memories->m_Clips != nullptr ? set.m_ClipCount : 0;
    uint32_t most = 0;
    for (uint32_t i = 0; i < memories->m_ClipCount; ++i)
    {
        const ClipMuscleConstant* muscle = set.m_Clips[i].m_Clip;
        // An entry without a clip gets no memory and does not influence the buffer size; users
        // must expect a null entry there.
        const Clip* clip = muscle != nullptr ? muscle->m_Clip.Get() : nullptr;
        if (clip == nullptr)
            continue;
        const uint32_t streamed = clip->m_StreamedClip.curveCount;
        const uint32_t dense = clip->m_DenseClip.m_CurveCount;
        const uint32_t total = SaturatingAdd(SaturatingAdd(streamed, dense), clip->m_ConstantClip.data.Size());
        // Take 4 streamed, 3 dense and 10 constant curves, 17 in all. Without constant clip
        // sampling, 17 are sampled, 10 of them constant. With it and 9 bound curves, 2 constant
        // ones remain; with 5 bound there are none, and the buffer still needs 7 values.
        const uint32_t sampled = constantClipSampling ? set.m_Clips[i].m_BoundCurveCount : total;
        // A sample writes every streamed and dense curve, also when fewer curves are bound.
        const uint32_t varying = SaturatingAdd(streamed, dense);
        // Raised before the clip's memory is allocated, so the buffer fits this clip even if that
        // allocation fails.
        most = std::max(most, std::max(sampled, varying));
        ClipMemory* clipMemory = memory::NewRecords<ClipMemory>(allocator);
        memories->m_Clips[i] = clipMemory;
        if (clipMemory == nullptr)
            continue;
        // Lies before every finite time, so the first sample cannot be taken for a repeat of a
        // cached one.
        clipMemory->m_CachedTime = -std::numeric_limits<float>::infinity();
        clipMemory->m_StreamedCurveCount = streamed;
        // Fewer bound curves than streamed and dense ones leave no constant curve to sample.
        clipMemory->m_ConstantCurveCount = sampled > varying ? sampled - varying : 0;
        if (streamed != 0)
        {
            // Five floats for each streamed curve, so 4 curves take 80 bytes. The size is computed
            // in size_t, which keeps the product from being cut to 32 bits where size_t is wider.
            clipMemory->m_KeyCache = static_cast<float(*)[5]>(allocator.Allocate(sizeof(float[5]) * size_t(streamed), 4));
            // A curve sampled before its first key reads 0, as after a rebuild of the cache.
            if (clipMemory->m_KeyCache != nullptr)
                std::memset(clipMemory->m_KeyCache, 0, sizeof(float[5]) * size_t(streamed));
        }
    }
    // Made after the loop, since only then is the largest demand known.
    memories->m_Output = memory::NewRecords<ClipOutputBuffer>(allocator);
    if (memories->m_Output != nullptr)
        memories->m_Output->m_Values = NewArray<float>(allocator, most);
    return memories;
}

void DestroyClipMemorySet(ClipMemorySet* memories, memory::Allocator& allocator)
{
    if (memories == nullptr)
        return;
    // m_Clips needs no null test here, because m_ClipCount is 0 whenever that array is missing.
    for (uint32_t i = memories->m_ClipCount; i-- > 0;)
        if (ClipMemory* clipMemory = memories->m_Clips[i])
        {
            allocator.Deallocate(clipMemory->m_KeyCache);
            allocator.Deallocate(clipMemory);
        }
    allocator.Deallocate(memories->m_Clips);
    // The values are reached through the buffer record and so are freed before it.
    if (memories->m_Output != nullptr)
        allocator.Deallocate(memories->m_Output->m_Values);
    allocator.Deallocate(memories->m_Output);
    allocator.Deallocate(memories);
}
} // namespace corvalt::animation
