// An Animator's runtime records: which exist for generic, root-motion and humanoid avatars, with
// and without a controller and a transform hierarchy; the empty avatar made for an Animator without
// one; the node lookups the index maps are built with; and that unbinding frees all binding made,
// also when the allocator runs out part way.

#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"
#include "tests/Animation/RuntimeRecordSupport.h"
#include "tests/Animation/TrackingAllocator.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace corvalt;
using namespace corvalt::animation;
using namespace animationtest;

namespace
{
// Two float curves the Animator binds.
const std::vector<ValueConstant> kCurves{{1, 0, kFloatType, 0}, {2, 0, kFloatType, 1}};
// A skeleton of the given node IDs in caller-owned storage.
struct IdSkeleton
{
    // The order of these members matters: nodes takes its size from ids, which must already have
    // been filled from the moved argument.
    std::vector<uint32_t> ids;
    std::vector<skeleton::Node> nodes;
    skeleton::Skeleton skeleton;
    explicit IdSkeleton(std::vector<uint32_t> nodeIds) : ids(std::move(nodeIds)), nodes(ids.size())
    {
        skeleton.m_Count = uint32_t(ids.size());
        // The skeleton only points into the vectors, so they must not be resized afterwards. An
        // empty list gives null pointers and a count of 0.
        skeleton.m_ID.Set(ids.empty() ? nullptr : ids.data());
        skeleton.m_Node.Set(nodes.empty() ? nullptr : nodes.data());
    }
    // A copy would have its own vectors while its skeleton still pointed into those of the source.
    IdSkeleton(const IdSkeleton&) = delete;
};

// A missing pose counts as 0 nodes, which lets the tables below express both absence and size in
// one number.
uint32_t PoseCount(const skeleton::SkeletonPose* pose)
{
    return pose == nullptr ? 0 : pose->m_X.Size();
}
} // namespace

TEST(AnimatorRuntime, RecordsExistAsTheAvatarAndControllerAsk)
{
    // An avatar without a human gets an output pose only when there is no transform hierarchy,
    // while a humanoid has one of 3 nodes even with a hierarchy. The scratch poses follow the
    // avatar alone: 3 nodes each for a human, 2 each for root motion.
    const struct
    {
        const char* name;
        AvatarKind avatar;
        bool controller, hierarchy;
        uint32_t outputPose;
        bool motion, human;
        uint32_t humanScratchPoses, rootMotionScratchPoses;
    } cases[] = {
        {"no avatar, no controller", AvatarKind::None, false, true, 0, false, false, 0, 0},
        {"no avatar, controller", AvatarKind::None, true, false, 0, false, false, 0, 0},
        {"generic with hierarchy", AvatarKind::Generic, true, true, 0, false, false, 0, 0},
        {"generic without hierarchy", AvatarKind::Generic, true, false, 3, false, false, 0, 0},
        {"root motion", AvatarKind::RootMotion, true, true, 0, true, false, 0, 2},
        {"root motion, no controller", AvatarKind::RootMotion, false, false, 3, true, false, 0, 2},
        {"humanoid with hierarchy", AvatarKind::Humanoid, true, true, 3, true, true, 3, 0},
        {"humanoid, no controller", AvatarKind::Humanoid, false, true, 3, true, true, 3, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        memory::ChainedAllocator constants;
        const ControllerConstant* controller = c.controller ? BuildSampleController(constants) : nullptr;
        const AvatarConstant* avatar = MakeAvatar(constants, c.avatar);
        CurveValues curves(kCurves);
        TrackingAllocator allocator;
        // The set takes its blocks from the tracking allocator and stays with the test. Unbinding
        // does not free it, so it must be destroyed before the live count can reach 0.
        AnimationSet* set = controller != nullptr ? CreateAnimationSet(*controller, 2, allocator) : nullptr;
        AnimatorBinding binding;
        binding.avatar = avatar;
        binding.controller = controller;
        binding.animationSet = set;
        binding.curveValues = &curves.constant;
        binding.hasTransformHierarchy = c.hierarchy;
        // The w values 7 and 5 are wrong on purpose, so the checks on the avatar memory can show
        // that binding replaces them with 0 and 1.
        binding.avatarX.t = {1, 2, 3, 7};
        binding.avatarX.s = {2, 2, 2, 5};

        AnimatorRuntime runtime;
        BindAnimatorRuntime(runtime, binding, allocator);
        ASSERT_TRUE(runtime.IsBound());
        // The runtime owns the avatar constant only when it had to make an empty one, and this
        // flag records that for unbinding. A constant passed in belongs to the caller.
        EXPECT_EQ(runtime.m_OwnsAvatarConstant, avatar == nullptr);
        if (avatar != nullptr)
            EXPECT_EQ(runtime.m_AvatarConstant, avatar) << "the avatar's own constant is used";
        else
        {
            EXPECT_TRUE(runtime.m_AvatarConstant->m_AvatarSkeleton.IsNull());
            EXPECT_TRUE(runtime.m_AvatarConstant->m_Human.IsNull());
            EXPECT_EQ(runtime.m_AvatarConstant->m_RootMotionBoneIndex, -1);
        }
        // A size of 0 means the memory consists of separate records and has not been put into one
        // block.
        EXPECT_EQ(runtime.m_MemoryBlockSize, 0u);

        const AnimatorOutput& output = *runtime.m_Output;
        EXPECT_EQ(PoseCount(output.m_SkeletonPose), c.outputPose);
        // Index 2 is the last node of the three that any output pose in this table has.
        if (output.m_SkeletonPose != nullptr)
            EXPECT_EQ(output.m_SkeletonPose->m_X[2], xform{}) << "poses start at identity";
        EXPECT_EQ(output.m_Motion != nullptr, c.motion);
        if (output.m_Motion != nullptr)
        {
            EXPECT_EQ(output.m_Motion->m_DX, xform{});
            EXPECT_EQ(output.m_Motion->m_GravityWeight, 0.0f);
        }
        EXPECT_EQ(output.m_HumanPose != nullptr, c.human);
        EXPECT_EQ(output.m_SecondHumanPose != nullptr, c.human);
        EXPECT_EQ(output.m_Values != nullptr, c.controller);
        // The two values match the two float curves in the binding.
        if (output.m_Values != nullptr)
            EXPECT_EQ(output.m_Values->m_FloatValues.Size(), 2u);

        const AnimatorScratch& scratch = *runtime.m_Scratch;
        for (const skeleton::SkeletonPose* pose : scratch.m_HumanSkeletonPose)
            EXPECT_EQ(PoseCount(pose), c.humanScratchPoses);
        for (const skeleton::SkeletonPose* pose : scratch.m_RootMotionPose)
            EXPECT_EQ(PoseCount(pose), c.rootMotionScratchPoses);
        EXPECT_EQ(scratch.m_HumanPose != nullptr, c.human);
        EXPECT_EQ(scratch.m_ControllerScratch != nullptr, c.controller);
        if (scratch.m_ControllerScratch != nullptr)
        {
            EXPECT_EQ(scratch.m_ControllerScratch->m_ClipSlots->m_Count, 4u);
            // The layer buffers need both a controller and a fitting avatar. A generic avatar with
            // a controller has controller scratch, but both of these stay null.
            EXPECT_EQ(scratch.m_ControllerScratch->m_LayerMotion.IsNull(), !c.motion);
            EXPECT_EQ(scratch.m_ControllerScratch->m_LayerHumanPose.IsNull(), !c.human);
        }
        EXPECT_EQ(scratch.m_NewAvatarX, xform{});
        EXPECT_FALSE(scratch.m_IKOnFeet);

        const AnimatorInput& input = *runtime.m_Input;
        EXPECT_EQ(input.m_DeltaTime, 0.0f);
        // These defaults are not all zero: -1 stands for no target, and the normalized time and
        // pivot weight start at 1.
        EXPECT_EQ(input.m_TargetIndex, -1);
        EXPECT_EQ(input.m_TargetNormalizedTime, 1.0f);
        EXPECT_EQ(input.m_FeetPivotWeight, 1.0f);
        EXPECT_FALSE(input.m_StabilizeFeet);
        EXPECT_FALSE(input.m_PoseOverride);
        EXPECT_EQ(input.m_GotoStateRequests != nullptr, c.controller);
        if (input.m_GotoStateRequests != nullptr)
            EXPECT_EQ(input.m_GotoStateRequests[0].m_StateID, 0u);

        const AvatarMemory& memory = *runtime.m_Memory;
        EXPECT_TRUE(memory.m_FirstEval);
        EXPECT_EQ(memory.m_AvatarX.t, (float4{1, 2, 3, 0})) << "position w is 0";
        EXPECT_EQ(memory.m_AvatarX.s, (float4{2, 2, 2, 1})) << "scale w is 1";
        EXPECT_EQ(memory.m_ControllerMemory.IsNull(), !c.controller);
        EXPECT_EQ(runtime.m_ControllerConstant, controller);
        EXPECT_EQ(runtime.m_ClipMemories != nullptr, c.controller);
        if (runtime.m_ClipMemories != nullptr)
            EXPECT_EQ(runtime.m_ClipMemories->m_ClipCount, 2u);

        // Unbinding comes before the set is destroyed, so the runtime never holds on to a set that
        // is gone.
        UnbindAnimatorRuntime(runtime, allocator);
        EXPECT_FALSE(runtime.IsBound());
        // The pointers are cleared as well as freed, which is what lets the same runtime be bound
        // or unbound again.
        EXPECT_EQ(runtime.m_Memory, nullptr);
        EXPECT_EQ(runtime.m_ControllerConstant, nullptr);
        EXPECT_FALSE(runtime.m_OwnsAvatarConstant);
        DestroyAnimationSet(set, allocator);
        EXPECT_EQ(allocator.Live(), 0u);
    }
}

// The binding names a controller but leaves the animation set null. The runtime still binds, with
// the empty avatar, but drops the controller and makes none of the records that depend on it.
TEST(AnimatorRuntime, AControllerWithoutItsAnimationSetStaysUnbound)
{
    memory::ChainedAllocator constants;
    AnimatorBinding binding;
    binding.controller = BuildSampleController(constants);
    TrackingAllocator allocator;
    AnimatorRuntime runtime;
    BindAnimatorRuntime(runtime, binding, allocator);
    ASSERT_TRUE(runtime.IsBound());
    EXPECT_EQ(runtime.m_ControllerConstant, nullptr);
    EXPECT_TRUE(runtime.m_Memory->m_ControllerMemory.IsNull());
    EXPECT_EQ(runtime.m_Scratch->m_ControllerScratch, nullptr);
    EXPECT_EQ(runtime.m_Input->m_GotoStateRequests, nullptr);
    UnbindAnimatorRuntime(runtime, allocator);
    EXPECT_EQ(allocator.Live(), 0u);
}

TEST(AnimatorRuntime, RebindingRebuildsEveryRecordAndAnAllocatorRunningOutLeaksNothing)
{
    memory::ChainedAllocator constants;
    const ControllerConstant* controller = BuildSampleController(constants);
    const AvatarConstant* humanoid = MakeAvatar(constants, AvatarKind::Humanoid);
    const AvatarConstant* rootMotion = MakeAvatar(constants, AvatarKind::RootMotion);
    CurveValues curves(kCurves);
    // The set has its own allocator, so the shrinking budget below cannot make its creation fail
    // and its blocks do not appear in the live counts.
    TrackingAllocator setAllocator;
    AnimationSet* set = CreateAnimationSet(*controller, 2, setAllocator);
    // Budgets 0 to 99 are tried one by one and then in steps of 7 from 100 to 394, which gives 143
    // runs. The fine steps cover failures early in binding, and the coarse ones save time later
    // on.
    for (int budget = 0; budget < 400; budget += budget < 100 ? 1 : 7)
    {
        SCOPED_TRACE(budget);
        TrackingAllocator allocator;
        allocator.m_FailAfter = budget;
        AnimatorRuntime runtime;
        // The same runtime is bound three times with no unbinding between, so each bind must first
        // release what the last one left, even if that one stopped part way. The cast is needed
        // because a braced list must have a single element type.
        for (const AvatarConstant* avatar : {humanoid, rootMotion, static_cast<const AvatarConstant*>(nullptr)})
        {
            AnimatorBinding binding;
            binding.avatar = avatar;
            binding.controller = controller;
            binding.animationSet = set;
            binding.curveValues = &curves.constant;
            // Whether this succeeded is not checked, since a small budget may leave the runtime
            // unbound. Only the live count after unbinding matters.
            BindAnimatorRuntime(runtime, binding, allocator);
        }
        UnbindAnimatorRuntime(runtime, allocator);
        EXPECT_EQ(allocator.Live(), 0u);
    }
    DestroyAnimationSet(set, setAllocator);
    TrackingAllocator allocator;
    AnimatorRuntime runtime;
    UnbindAnimatorRuntime(runtime, allocator); // unbound: nothing to do
    AnimatorBinding binding;
    binding.avatar = humanoid;
    BindAnimatorRuntime(runtime, binding, allocator);
    binding.avatar = rootMotion;
    BindAnimatorRuntime(runtime, binding, allocator);
    EXPECT_EQ(runtime.m_Output->m_HumanPose, nullptr) << "the rebind followed the new avatar";
    // The root motion skeleton has 2 nodes, so the scratch was rebuilt for the new avatar and not
    // kept from the humanoid.
    EXPECT_EQ(PoseCount(runtime.m_Scratch->m_RootMotionPose[1]), 2u);
    UnbindAnimatorRuntime(runtime, allocator);
    EXPECT_EQ(allocator.Live(), 0u);
}

TEST(AnimatorRuntime, NodesAreFoundByIdAndMappedBetweenSkeletons)
{
    IdSkeleton empty({});
    // ID 7 appears twice to fix which node a lookup returns, and 8 is absent so that it must give
    // -1.
    IdSkeleton target({5, 7, 7, 9});
    EXPECT_EQ(skeleton::FindNodeByID(empty.skeleton, 5), -1);
    EXPECT_EQ(skeleton::FindNodeByID(target.skeleton, 7), 1) << "the first of two equal IDs";
    EXPECT_EQ(skeleton::FindNodeByID(target.skeleton, 8), -1);

    IdSkeleton source({9, 4, 5, 9});
    // The filler 99 is no valid result here, so it would show any entry the map builders failed to
    // write, including those that should be -1.
    std::vector<int32_t> forward(4, 99), reverse(4, 99);
    // The forward map has one entry per source node: 9 is target node 3, 4 is not in the target
    // and gives -1, 5 is node 0, and the second 9 is node 3 again.
    skeleton::BuildIndexMap(forward.data(), source.skeleton, target.skeleton);
    EXPECT_EQ(forward, (std::vector<int32_t>{3, -1, 0, 3}));
    // The reverse map has one entry per target node and is derived from the forward one. Source 2
    // reaches target 0, nothing reaches targets 1 and 2, and target 3 is written by source 0 and
    // then by source 3, which stays.
    skeleton::BuildReverseIndexMap(reverse.data(), forward.data(), source.skeleton, target.skeleton);
    EXPECT_EQ(reverse, (std::vector<int32_t>{2, -1, -1, 3})) << "a target reached twice keeps the later source";
}

TEST(AnimatorRuntime, AnAvatarConstantBuiltHereMapsItsHumanOrRootMotionSkeleton)
{
    memory::ChainedAllocator constants;
    const AvatarConstant* sample = MakeAvatar(constants, AvatarKind::Humanoid);
    const skeleton::Skeleton* avatarSkeleton = sample->m_AvatarSkeleton.Get();
    // The sample's parts come from the other allocator, so the live count here covers only what
    // CreateAvatarConstant takes.
    TrackingAllocator allocator;

    // Both a human and a root motion skeleton are passed, to show that the human wins and no root
    // motion map is built.
    AvatarConstant* human = CreateAvatarConstant(avatarSkeleton, nullptr, nullptr, sample->m_Human.Get(),
                                                 sample->m_RootMotionSkeleton.Get(), 1, xform{}, allocator);
    ASSERT_NE(human, nullptr);
    ASSERT_EQ(human->m_HumanSkeletonIndexArray.Size(), 3u);
    ASSERT_EQ(human->m_HumanSkeletonReverseIndexArray.Size(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // The human skeleton's nodes match the avatar's in order, so both maps are the identity.
        EXPECT_EQ(human->m_HumanSkeletonIndexArray[i], int32_t(i));
        EXPECT_EQ(human->m_HumanSkeletonReverseIndexArray[i], int32_t(i));
    }
    EXPECT_EQ(human->m_RootMotionSkeletonIndexArray.Size(), 0u) << "a human takes the place of root motion";
    EXPECT_TRUE(human->m_SkeletonNameIDArray.Size() == 0 && human->m_RootMotionSkeletonPose.IsNull());
    DestroyAvatarConstant(human, allocator);

    xform bone;
    bone.t = {4, 0, 0, 0};
    // The same call without the human now builds the root motion map, with 2 entries, and leaves
    // the human map empty.
    AvatarConstant* rooted = CreateAvatarConstant(avatarSkeleton, nullptr, nullptr, nullptr,
                                                  sample->m_RootMotionSkeleton.Get(), 1, bone, allocator);
    ASSERT_NE(rooted, nullptr);
    // The translation of 4 set above tells the passed bone transform apart from a default one.
    EXPECT_EQ(rooted->m_RootMotionBoneX, bone);
    ASSERT_EQ(rooted->m_RootMotionSkeletonIndexArray.Size(), 2u);
    EXPECT_EQ(rooted->m_RootMotionSkeletonIndexArray[1], 1);
    EXPECT_EQ(rooted->m_HumanSkeletonIndexArray.Size(), 0u);
    DestroyAvatarConstant(rooted, allocator);
    // Destroying null must be accepted and leave the live count unchanged.
    DestroyAvatarConstant(nullptr, allocator);
    EXPECT_EQ(allocator.Live(), 0u);
}
