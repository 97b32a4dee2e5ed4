// The controller-level runtime records: the clip slot count K from the blend trees, the scratch of
// state machines, blend trees and clip slots for generic, root-motion and humanoid avatars, and
// that each is freed whole, also when the allocator runs out part way.

#include "Runtime/Animation/Clips/ClipMuscleConstant.h"
#include "Runtime/Animation/StateMachine/ControllerRuntime.h"
#include "tests/Animation/RuntimeRecordSupport.h"
#include "tests/Animation/TrackingAllocator.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace corvalt;
using namespace corvalt::animation;
using namespace animationtest;
using samplecontrollers::MakeRecord;

namespace
{
// One blend tree node as a case writes it down. The children are indices into the same vector, so
// a case is a flat list of nodes with the root first.
struct NodeSpec
{
    // The cases use 0 for a 1D blend and both 1 and 2 for 2D blends.
    uint32_t blendType;
    bool clip;
    std::vector<uint32_t> children;
};

// Writes the specs as tree constants into the scope and hangs them on the link, which the caller
// has made in the same scope. Child indices are copied unchecked, so a case may name one child
// twice. An empty list gives a tree with a node array of length zero.
BlendTreeConstant* MakeTree(BlobTransferScope& scope, OffsetPtr<BlendTreeConstant>& link,
                            const std::vector<NodeSpec>& nodes)
{
    BlendTreeConstant* tree = MakeRecord(scope, link);
    tree->m_NodeArray.Allocate(uint32_t(nodes.size()));
    for (uint32_t n = 0; n < nodes.size(); ++n)
    {
        BlendTreeNodeConstant* node = MakeRecord(scope, tree->m_NodeArray[n]);
        node->m_BlendType = nodes[n].blendType;
        // The offset keeps clip IDs distinct and unlike node indices: node 2 gets 302. ~0u marks a
        // node that plays no clip of its own.
        node->m_ClipID = nodes[n].clip ? 300 + n : ~0u;
        node->m_ChildIndices.Allocate(uint32_t(nodes[n].children.size()));
        for (uint32_t c = 0; c < nodes[n].children.size(); ++c)
            node->m_ChildIndices[c] = nodes[n].children[c];
    }
    return tree;
}

const NodeSpec kLeaf{0, true, {}};
} // namespace

// A 1D node counts at most two of its children, a 2D node counts them all. A 2D node's own clip
// adds one, 1 + 3 = 4, while a 1D node with two leaves stays at 2 even with a clip. Counts nest:
// the 1D node over a 2D pair and a leaf gets 2 + 1 = 3.
TEST(ControllerRuntime, BlendCountsFollowTheBlendKind)
{
    const struct
    {
        const char* name;
        std::vector<NodeSpec> nodes;
        // The most clips the tree can blend at once. In the shared children case plain adding
        // would double at each of the three levels, 2 * 2 * 2 = 8, but the tree has four nodes, so
        // the count stops at 4.
        uint32_t count;
    } cases[] = {
        {"no nodes", {}, 0},
        {"one clip", {kLeaf}, 1},
        {"1D over three leaves", {{0, false, {1, 2, 3}}, kLeaf, kLeaf, kLeaf}, 2},
        {"2D over three leaves", {{1, false, {1, 2, 3}}, kLeaf, kLeaf, kLeaf}, 3},
        {"2D with its own clip", {{2, true, {1, 2, 3}}, kLeaf, kLeaf, kLeaf}, 4},
        {"1D with its own clip", {{0, true, {1, 2}}, kLeaf, kLeaf}, 2},
        {"1D over a 2D pair and a leaf", {{0, false, {1, 4}}, {1, false, {2, 3}}, kLeaf, kLeaf, kLeaf}, 3},
        {"1D child without clip", {{0, false, {1, 2}}, {0, false, {}}, kLeaf}, 1},
        // Each 2D node adds both children, which are one shared pair: bounded by the node count.
        {"shared children", {{1, false, {1, 1}}, {1, false, {2, 2}}, {1, false, {3, 3}}, kLeaf}, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        memory::ChainedAllocator constants;
        BlobTransferScope scope(&constants, 0, "built");
        OffsetPtr<BlendTreeConstant>* link = scope.Create<OffsetPtr<BlendTreeConstant>>();
        EXPECT_EQ(BlendTreeMaxBlendCount(*MakeTree(scope, *link, c.nodes)), c.count);
    }
}

// The sample's largest blend is two clips, so K is 2 * 2 = 4. The edits to the one controller add
// up from step to step, and each count is taken after its edit.
TEST(ControllerRuntime, TheClipSlotCountIsTwiceTheLargestBlendAndAtLeastTwo)
{
    memory::ChainedAllocator constants;
    ControllerConstant* controller = BuildSampleController(constants);
    EXPECT_EQ(ClipSlotCount(*controller), 4u) << "a 1D blend of two clips";
    StateConstant& first = *controller->m_StateMachineArray[0]->m_StateConstantArray[0];
    // Only the count is cut. The tree records stay where they are in the constants, but code that
    // goes by the count no longer reaches them.
    first.m_BlendTreeConstantArray.m_Count = 0;
    EXPECT_EQ(ClipSlotCount(*controller), 2u) << "no blend trees";
    controller->m_LayerArray.m_Count = 0;
    EXPECT_EQ(ClipSlotCount(*controller), 2u) << "no layers";

    TrackingAllocator allocator;
    // The set is made from the controller as cut down above, so it has no layers and the minimum
    // of two slots. The 3 is the number of clip records, each to be filled in later.
    AnimationSet* set = CreateAnimationSet(*controller, 3, allocator);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->m_ClipSlotCount, 2u);
    EXPECT_EQ(set->m_LayerCount, 0u);
    ASSERT_EQ(set->m_ClipCount, 3u);
    // The last record is checked to show that the whole array is set up: -1 stands for no clip
    // here, and for no slot or mapping in the fields below.
    EXPECT_EQ(set->m_Clips[2].m_ClipID, -1);
    ASSERT_EQ(set->m_ParameterCount, 2u);
    EXPECT_EQ(set->m_ParameterMap[1], -1);
    EXPECT_EQ(set->m_GravityWeightSlot, -1);
    EXPECT_EQ(set->m_IntegerTableStride, -1);
    DestroyAnimationSet(set, allocator);
    // Destroying null has to do nothing, since callers pass on whatever a failed creation
    // returned.
    DestroyAnimationSet(nullptr, allocator);
    EXPECT_EQ(allocator.Live(), 0u);
}

// Each case changes one condition and names the records that must then exist. Motion records need
// an avatar with root motion or a humanoid one, human poses only come with the humanoid. The bool
// parameters and motion sets matter independently of the avatar.
TEST(ControllerRuntime, ScratchRecordsExistAsTheAvatarAndControllerAsk)
{
    const struct
    {
        const char* name;
        AvatarKind avatar;
        // What the controller is left with before any record is made from it.
        bool boolParameters, motionSets;
        // Which optional records are expected, both in the clip slots and for the layer.
        bool motion, human;
    } cases[] = {
        {"no avatar", AvatarKind::None, true, true, false, false},
        {"generic without root motion", AvatarKind::Generic, true, true, false, false},
        {"root motion", AvatarKind::RootMotion, true, true, true, false},
        {"humanoid", AvatarKind::Humanoid, true, true, true, true},
        {"no bool or trigger parameters", AvatarKind::RootMotion, false, true, true, false},
        {"no motion sets", AvatarKind::Humanoid, true, false, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        memory::ChainedAllocator constants;
        ControllerConstant* controller = BuildSampleController(constants);
        // The sample has two parameters. Keeping only the first leaves no bool or trigger, so no
        // trigger reset mask is made. This edit and the next must come before the creation calls,
        // which size their records from the controller.
        if (!c.boolParameters)
            controller->m_Values->m_ValueArray.m_Count = 1;
        if (!c.motionSets)
            controller->m_StateMachineArray[0]->m_MotionSetCount = 0;
        AvatarConstant* avatar = MakeAvatar(constants, c.avatar);
        // One float and one position curve, which is why the value arrays below have size 1 for
        // those two kinds. The constant refers to a member of curveValues, so that object has to
        // stay alive as long as it is used.
        CurveValues curveValues({{1, 0, kFloatType, 0}, {2, 0, kPositionType, 0}});
        const ValueArrayConstant& curves = curveValues.constant;
        TrackingAllocator allocator;
        AnimationSet* set = CreateAnimationSet(*controller, 2, allocator);
        ASSERT_NE(set, nullptr);

        ControllerScratch* scratch = CreateControllerScratch(*controller, avatar, *set, curves, allocator);
        ASSERT_NE(scratch, nullptr);
        ASSERT_EQ(scratch->m_StateMachineCount, 1u);
        EXPECT_EQ(scratch->m_MotionSetWeights != nullptr, c.motionSets);
        const ClipSlotOutputs& slots = *scratch->m_ClipSlots;
        // Twice the sample's blend of two clips. Index 3 in the checks below is therefore the last
        // slot.
        ASSERT_EQ(slots.m_Count, 4u);
        EXPECT_EQ(slots.m_Values[3]->m_PositionValues.Size(), 1u);
        EXPECT_EQ(slots.m_Motions != nullptr, c.motion);
        EXPECT_EQ(slots.m_HumanPoses != nullptr, c.human);
        EXPECT_EQ(slots.m_Weights[3], 0.0f);
        EXPECT_EQ(scratch->m_LayerMotion.IsNull(), !c.motion);
        EXPECT_EQ(scratch->m_LayerHumanPose.IsNull(), !c.human);
        ASSERT_NE(scratch->m_ClipList, nullptr);
        // An unused list entry holds ~0u for both clip and layer, because 0 is a valid index.
        EXPECT_EQ(scratch->m_ClipList[3].m_ClipID, ~0u);
        EXPECT_EQ(scratch->m_ClipList[3].m_LayerIndex, ~0u);
        EXPECT_EQ(scratch->m_ClipValueMask->m_FloatValues.Size(), 1u);
        EXPECT_EQ(scratch->m_StartValues->m_FloatValues.Size(), 1u);
        EXPECT_EQ(scratch->m_TriggerResetMask != nullptr, c.boolParameters);

        const StateMachineScratch& machine = *scratch->m_StateMachineScratch[0];
        const BlendTreeScratchSet& trees = *machine.m_BlendTrees;
        const StateMachineOutput& output = *scratch->m_StateMachineOutput[0];
        // Without motion sets the arrays are null, not arrays of length zero, so code must look at
        // the count before it indexes them.
        if (!c.motionSets)
        {
            EXPECT_TRUE(trees.m_Inputs == nullptr && trees.m_Outputs == nullptr && trees.m_Workspaces == nullptr);
            EXPECT_TRUE(output.m_Current.m_LeafSets == nullptr && output.m_Next.m_LeafSets == nullptr);
        }
        else
        {
            ASSERT_EQ(trees.m_Count, 1u);
            EXPECT_EQ(trees.m_Inputs[0]->m_Values, nullptr);
            EXPECT_EQ(trees.m_Outputs[0]->m_Capacity, 4u);
            // The blend node and its two clip leaves make three nodes, so pair 2 below is the last
            // one.
            EXPECT_EQ(trees.m_Workspaces[0]->m_NodeCount, 3u) << "the played tree's nodes";
            EXPECT_EQ(trees.m_Workspaces[0]->m_Pairs[2][1], 0.0f);
            EXPECT_EQ(output.m_MotionSetCount, 1u);
            EXPECT_EQ(output.m_Next.m_LeafSets[0].m_Count, 0u);
            EXPECT_NE(output.m_Next.m_LeafSets[0].m_Mirror, nullptr);
        }
        // The scratch goes before the set it was made from, in reverse order of creation. Live()
        // may be read only after both are gone.
        DestroyControllerScratch(scratch, allocator);
        DestroyControllerScratch(nullptr, allocator);
        DestroyAnimationSet(set, allocator);
        EXPECT_EQ(allocator.Live(), 0u);
    }
}

// Each round lets the allocator fail at a different point, so the break falls in turn on the set,
// the scratch and their nested records. Destroying a half-built tree has to skip the members that
// were never made.
TEST(ControllerRuntime, AnAllocatorRunningOutLeavesPointersNullAndLeaksNothing)
{
    memory::ChainedAllocator constants;
    ControllerConstant* controller = BuildSampleController(constants);
    AvatarConstant* avatar = MakeAvatar(constants, AvatarKind::Humanoid);
    ValueArrayConstant curves;
    for (int budget = 0; budget < 120; ++budget)
    {
        SCOPED_TRACE(budget);
        // A new allocator for each budget keeps the count of one round out of the next.
        TrackingAllocator allocator;
        allocator.m_FailAfter = budget;
        AnimationSet* set = CreateAnimationSet(*controller, 2, allocator);
        // The scratch takes the set by reference, so it can be made only from a set that exists.
        // Its own result goes straight to the destroy call, which must accept null as well as a
        // partly filled scratch.
        if (set != nullptr)
            DestroyControllerScratch(CreateControllerScratch(*controller, avatar, *set, curves, allocator), allocator);
        DestroyAnimationSet(set, allocator);
        EXPECT_EQ(allocator.Live(), 0u);
    }
}

// The constant curves kept in memory depend on the sampling mode, while the streamed ones are
// counted in full in all three cases.
TEST(ControllerRuntime, ClipMemoriesAreSizedByWhatEachClipSamples)
{
    memory::ChainedAllocator constants;
    BlobTransferScope scope(&constants, 0, "built");
    // Three streamed, two dense and four constant curves.
    ClipMuscleConstant* muscle = scope.Create<ClipMuscleConstant>();
    Clip* clip = scope.Create<Clip>();
    muscle->m_Clip.Set(clip);
    // Only the counts are set and no keys are stored, as nothing here samples the clip.
    clip->m_StreamedClip.curveCount = 3;
    clip->m_DenseClip.m_CurveCount = 2;
    clip->m_ConstantClip.data.Allocate(4);
    ControllerConstant* controller = BuildSampleController(constants);

    const struct
    {
        const char* name;
        bool constantClipSampling;
        uint32_t boundCurves;
        // With constant clip sampling this is what the bound count leaves after the 3 + 2 varying
        // curves: 6 - 5 = 1. With 2 bound curves the unsigned difference would wrap around, so it
        // has to stop at 0.
        uint32_t constantCurves;
    } cases[] = {
        {"every curve", false, 0, 4},
        {"bound curves only", true, 6, 1},
        {"fewer bound than varying curves", true, 2, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TrackingAllocator allocator;
        AnimationSet* set = CreateAnimationSet(*controller, 2, allocator);
        ASSERT_NE(set, nullptr);
        // The clip goes into record 1 alone and before the memories are made. Record 0 keeps no
        // clip and so must get no memory.
        set->m_Clips[1].m_Clip = muscle;
        set->m_Clips[1].m_BoundCurveCount = c.boundCurves;
        ClipMemorySet* memories = CreateClipMemorySet(*set, c.constantClipSampling, allocator);
        ASSERT_NE(memories, nullptr);
        ASSERT_EQ(memories->m_ClipCount, 2u);
        EXPECT_EQ(memories->m_Clips[0], nullptr) << "a clip record without its clip";
        const ClipMemory& memory = *memories->m_Clips[1];
        EXPECT_EQ(memory.m_StreamedCurveCount, 3u);
        EXPECT_NE(memory.m_KeyCache, nullptr);
        // No finite sample time equals minus infinity, so the first sample cannot be mistaken for
        // a cached one.
        EXPECT_EQ(memory.m_CachedTime, -std::numeric_limits<float>::infinity());
        EXPECT_EQ(memory.m_Cursor, 0u);
        EXPECT_EQ(memory.m_ConstantCurveCount, c.constantCurves);
        // Output values are needed when every curve is sampled or at least one is bound. With 2
        // bound curves they exist although no constant curve is kept.
        EXPECT_EQ(memories->m_Output->m_Values != nullptr, !c.constantClipSampling || c.boundCurves != 0);
        // The clip belongs to the constants and serves all three cases, so only the records from
        // the tracking allocator are given back here.
        DestroyClipMemorySet(memories, allocator);
        DestroyClipMemorySet(nullptr, allocator);
        DestroyAnimationSet(set, allocator);
        EXPECT_EQ(allocator.Live(), 0u);
    }
}
