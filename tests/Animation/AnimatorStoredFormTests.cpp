// The Animator's stored form: its bytes and type tree, a round trip of every field with the avatar
// and controller references, and a read that changes what a bound Animator was built from.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"
#include "tests/Animation/AnimationTestSupport.h"
#include "tests/Animation/EngineObjectTest.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/SampleAvatars.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <gtest/gtest.h>

using namespace animationtest;

namespace
{
using AnimatorStoredFormTest = EngineObjectTest<>;
} // namespace

TEST_F(AnimatorStoredFormTest, BytesAndTypeTree)
{
    Animator& fresh = New<Animator>();
    EXPECT_EQ(fresh.GetCullingMode(), 0);
    EXPECT_EQ(fresh.GetUpdateMode(), 0);
    EXPECT_TRUE(fresh.GetApplyRootMotion());
    EXPECT_TRUE(fresh.GetHasTransformHierarchy());
    EXPECT_TRUE(fresh.GetAllowConstantClipSamplingOptimization());

    Animator& animator = New<Animator>();
    animator.SetCullingMode(1);
    animator.SetUpdateMode(2);
    animator.SetApplyRootMotion(false);
    animator.SetAllowConstantClipSamplingOptimization(false);
    // Behaviour part, two null references, the two modes, the root-motion toggle aligned to 4, then
    // the two hierarchy toggles with nothing after them.
    ExpectGolden("Animator.hex", HexDump(ovrintest::WriteObject(animator)));
    TypeTreeNode tree;
    GenerateObjectTypeTree(animator, tree, 0);
    ExpectGolden("Animator.typetree", DumpTypeTree(tree));
}

TEST_F(AnimatorStoredFormTest, EveryFieldRoundTripsWithItsReferences)
{
    Avatar& avatar = New<Avatar>();
    avatar.SetConstant(BuildSampleAvatar(avatar.GetBlobAllocator(), true), 0);
    AnimatorController& controller = New<AnimatorController>();
    controller.SetControllerConstant(BuildSampleController(controller.GetBlobAllocator()), 0);
    Animator& animator = New<Animator>();
    animator.SetAvatar(&avatar);
    animator.SetRuntimeAnimatorController(&controller);
    animator.SetCullingMode(7); // kept as stored, read as 0 where it matters
    animator.SetUpdateMode(1);
    animator.SetApplyRootMotion(false);
    animator.SetHasTransformHierarchy(false);
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(animator);

    Animator& back = New<Animator>();
    ovrintest::ReadObject(back, bytes);
    EXPECT_EQ(back.GetAvatar(), &avatar);
    EXPECT_EQ(back.GetRuntimeAnimatorController(), &controller);
    EXPECT_EQ(back.GetCullingMode(), 7);
    EXPECT_EQ(back.GetUpdateMode(), 1);
    EXPECT_FALSE(back.GetApplyRootMotion());
    EXPECT_FALSE(back.GetHasTransformHierarchy());
    EXPECT_TRUE(back.GetAllowConstantClipSamplingOptimization());
    EXPECT_EQ(ovrintest::WriteObject(back), bytes);
}

TEST_F(AnimatorStoredFormTest, AReadUnbindsWhatTheOldFieldsBuilt)
{
    Avatar& avatar = New<Avatar>();
    avatar.SetConstant(BuildSampleAvatar(avatar.GetBlobAllocator(), true), 0);
    Animator& stored = New<Animator>(); // no avatar, no controller
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(stored);

    Animator& animator = New<Animator>();
    animator.SetAvatar(&avatar);
    animator.Bind();
    ASSERT_TRUE(animator.IsBound());
    ovrintest::ReadObject(animator, bytes);
    EXPECT_FALSE(animator.IsBound());
    EXPECT_EQ(animator.GetAvatar(), nullptr);
    EXPECT_EQ(avatar.GetUserList().Size(), 0u) << "the old avatar no longer has it as a user";
}
