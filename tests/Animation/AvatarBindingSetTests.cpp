// The avatar binding set of an Animator: the nodes a humanoid needs tied to the transforms of their
// paths, the exposed children of an Animator without a hierarchy tied to their nodes, the pose
// written to them (never node 0, never a scale), and a destroyed transform leaving the set.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/SampleAvatars.h"

#include <gtest/gtest.h>

namespace
{
// A pose over the caller's three nodes.
corvalt::skeleton::SkeletonPose& PoseOver(corvalt::skeleton::SkeletonPose& pose, corvalt::xform (&nodes)[3])
{
    // The pose points at the caller's array instead of holding nodes of its own, so the array must
    // outlive every use of the pose. Taking it by reference to an array of three makes any other
    // length a compile error, which keeps the count of 3 true.
    pose.m_X.m_Count = 3;
    pose.m_X.m_Data.Set(nodes);
    return pose;
}

// SetUp stops short of binding, so a test can still change the avatar's constant or the hierarchy
// toggle before it calls Bind.
class AvatarBindingSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        GameObject& hero = scene.MakeActive("Hero");
        hips = &scene.MakeActive("Hips", &hero);
        spine = &scene.MakeActive("Spine", hips);
        scene.MakeActive("Cape", &hero); // no node of the avatar
        animator = &scene.AddComponent<Animator>(hero);
        // The humanoid sample's nodes named by their paths below the Animator: "", "Hips", "Hips/Spine".
        avatar = m_Sweeper.Keep(CreateObjectFromCode<Avatar>());
        // Built in the avatar's own blob allocator, so the constant lives as long as the avatar,
        // and edited in place before SetConstant stores it.
        corvalt::animation::AvatarConstant* constant = BuildSampleAvatar(avatar->GetBlobAllocator(), true);
        uint32_t* ids = constant->m_AvatarSkeleton->m_ID.Get();
        ids[0] = 0;
        ids[1] = Animator::StringToHash("Hips");
        ids[2] = Animator::StringToHash("Hips/Spine");
        // A second table of ids, which the test without a hierarchy relies on: entry 1 matches the
        // direct child Hips, while entry 2 hashes a path two levels down, so neither it nor the
        // Cape object can give a match.
        constant->m_SkeletonNameIDArray[1] = Animator::StringToHash("Hips");
        constant->m_SkeletonNameIDArray[2] = Animator::StringToHash("Cape/Lining"); // not a direct child
        avatar->SetConstant(constant, 0);
        animator->SetAvatar(avatar);
    }
    // Hands out the stored constant itself, so a change made through it is what the next Bind
    // reads.
    corvalt::animation::AvatarConstant& Constant() { return *avatar->GetStoredConstant(); }
    // Dereferences without a null check: the game object must still be alive, so it can't be asked
    // for one that a test has destroyed.
    Transform& Of(GameObject* gameObject) { return *gameObject->QueryComponent<Transform>(); }

    // Members are destroyed in reverse order, so the sweeper that keeps the avatar goes before the
    // scene that holds the Animator using it.
    ovrintest::TestScene scene;
    ovrintest::ObjectSweeper m_Sweeper;
    Animator* animator = nullptr;
    Avatar* avatar = nullptr;
    GameObject* hips = nullptr;
    GameObject* spine = nullptr;
};
} // namespace

TEST_F(AvatarBindingSetTest, TheNodesAHumanoidNeedsAreTiedToTheTransformsOfTheirPaths)
{
    const struct
    {
        const char* name;
        // -1 stands for no node, and a node may repeat. With {2, -1, -1} only the spine is named,
        // yet its parents 1 and 0 are needed too, so all three ties are expected.
        int32_t humanNodes[3]; // the human skeleton's nodes in the avatar
        bool root, hips, spine;
    } cases[] = {
        {"all three", {0, 1, 2}, true, true, true},
        {"the hips and their ancestor", {1, 1, -1}, true, true, false},
        {"the spine and its ancestors", {2, -1, -1}, true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (uint32_t i = 0; i < 3; ++i)
            Constant().m_HumanSkeletonIndexArray[i] = c.humanNodes[i];
        // Nothing unbinds between cases, so each Bind has to replace the set made from the
        // previous indices; the set is fetched again afterwards for the same reason.
        animator->Bind();
        const AvatarBindingSet* set = animator->GetAvatarBindings();
        ASSERT_NE(set, nullptr);
        // The count stays 3 even when the spine is not needed, because the transforms are indexed
        // by skeleton node.
        ASSERT_EQ(set->m_NodeCount, 3u);
        // Comparing the equality with a flag checks both ways: a false flag fails if the node is
        // tied after all.
        EXPECT_EQ(set->m_NodeTransforms[0] == animator->GetGameObject().QueryComponent<Transform>(), c.root);
        EXPECT_EQ(set->m_NodeTransforms[1] == &Of(hips), c.hips);
        EXPECT_EQ(set->m_NodeTransforms[2] == &Of(spine), c.spine);
        EXPECT_EQ(set->m_ChangeMask, uint32_t(kPositionChanged | kRotationChanged));
        EXPECT_EQ(set->m_ExposedCount, 0u);
    }
    animator->Unbind();
    EXPECT_EQ(animator->GetAvatarBindings(), nullptr);
}

TEST_F(AvatarBindingSetTest, AGenericAvatarBindsNoNodes)
{
    // Emptying the human index array is what makes this avatar generic. A set is still made, but
    // it has no nodes and an empty change mask.
    Constant().m_HumanSkeletonIndexArray.m_Count = 0;
    animator->Bind();
    ASSERT_NE(animator->GetAvatarBindings(), nullptr);
    EXPECT_EQ(animator->GetAvatarBindings()->m_NodeCount, 0u);
    EXPECT_EQ(animator->GetAvatarBindings()->m_ChangeMask, 0u);
}

TEST_F(AvatarBindingSetTest, ThePoseMovesEveryBoundNodeButTheRootAndNoScale)
{
    animator->Bind();
    const AvatarBindingSet& set = *animator->GetAvatarBindings();
    // Differs from the 9 in the pose, so finding 2 afterwards shows that the scale was left alone.
    Of(hips).SetLocalScale(Vector3f(2, 2, 2));
    corvalt::xform nodes[3];
    for (uint32_t i = 0; i < 3; ++i)
    {
        // x carries the node's number and y is 5 throughout, so a position tells which node it
        // came from: the hips get (1, 5, 0), the spine (2, 5, 0), and a root that was written
        // would no longer be at the origin.
        nodes[i].t = {float(i), 5, 0, 0};
        nodes[i].q = {0, 0, 2, 0}; // written normalised
        nodes[i].s = {9, 9, 9, 1};
    }
    corvalt::skeleton::SkeletonPose pose;
    set.SetSkeletonPose(PoseOver(pose, nodes));
    EXPECT_EQ(animator->GetGameObject().QueryComponent<Transform>()->GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(Of(hips).GetLocalPosition(), Vector3f(1, 5, 0));
    EXPECT_EQ(Of(spine).GetLocalPosition(), Vector3f(2, 5, 0));
    // The pose's (0, 0, 2, 0) has length 2, and dividing by it gives (0, 0, 1, 0).
    EXPECT_EQ(Of(spine).GetLocalRotation(), Quaternionf(0, 0, 1, 0));
    EXPECT_EQ(Of(hips).GetLocalScale(), Vector3f(2, 2, 2));
}

TEST_F(AvatarBindingSetTest, WithoutAHierarchyTheNamedDirectChildrenFollowTheirNodes)
{
    animator->SetHasTransformHierarchy(false);
    animator->Bind();
    const AvatarBindingSet& set = *animator->GetAvatarBindings();
    EXPECT_EQ(set.m_NodeCount, 0u);
    ASSERT_EQ(set.m_ExposedCount, 1u) << "\"Cape\" names no node; \"Cape/Lining\" is no direct child";
    EXPECT_EQ(set.m_Exposed[0].transform, &Of(hips));
    EXPECT_EQ(set.m_Exposed[0].skeletonNode, 1);
    corvalt::xform nodes[3];
    // Only node 1 is filled in, as the one exposed child follows that node. The pose is global, so
    // the result is compared with the world position.
    nodes[1].t = {4, 3, 2, 0};
    corvalt::skeleton::SkeletonPose global;
    set.WriteExposedTransforms(PoseOver(global, nodes));
    EXPECT_EQ(Of(hips).GetPosition(), Vector3f(4, 3, 2));
}

TEST_F(AvatarBindingSetTest, ADestroyedTransformLeavesTheSet)
{
    animator->Bind();
    ASSERT_EQ(animator->GetAvatarBindings()->m_NodeTransforms[2], &Of(spine));
    // There is no new Bind after this: the existing set has to drop the transform by itself.
    DestroyObjectImmediate(spine);
    const AvatarBindingSet& set = *animator->GetAvatarBindings();
    // The slot is cleared rather than removed, so index 1 still means the hips.
    EXPECT_EQ(set.m_NodeTransforms[2], nullptr);
    EXPECT_EQ(set.m_NodeTransforms[1], &Of(hips));
    corvalt::xform nodes[3];
    corvalt::skeleton::SkeletonPose pose;
    set.SetSkeletonPose(PoseOver(pose, nodes)); // skips the gone node (ASan)
    // Unbinding leaves the transforms still there: destroying one afterwards reaches no freed set (ASan).
    animator->Unbind();
    DestroyObjectImmediate(hips);
}
