// Every damaged form of a stored humanoid avatar and of a stored controller reads without a crash,
// a read outside its bytes or a blob beyond what the stream could fill; what the check accepts is
// used (an avatar's default pose composed over its skeleton), and every form writes again.

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"
#include "Runtime/Animation/StateMachine/MemoryBlob.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "tests/Animation/AnimationTestSupport.h"
#include "tests/Animation/EngineObjectTest.h"
#include "tests/Animation/TrackingAllocator.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/DamagedForms.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/SampleAvatars.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Serves as both the range of the test parameter and the shard count given to DamageShard. The two
// must agree, or some damaged forms would never be read.
constexpr size_t kSweepShards = 4;
using AvatarControllerStoredFormSweep = animationtest::EngineObjectTest<::testing::TestWithParam<size_t>>;

// The blob never outgrows what its stream could fill.
void ExpectBoundedBlob(corvalt::memory::ChainedAllocator& allocator, size_t streamSize, const std::string& what)
{
    // A fixed 8192 bytes plus 16 for each stream byte: a 1000-byte stream may lead to at most
    // 24192 bytes of blocks. A damaged element count that was trusted for an allocation would go
    // past this.
    EXPECT_LE(allocator.GetTotalBlockBytes(), 8192 + 16 * streamSize) << what;
}

// The runtime records an Animator binds over accepted constants are made and freed whole.
void BindAndFree(const corvalt::animation::AvatarConstant* avatar,
                 const corvalt::animation::ControllerConstant* controller, const std::string& what)
{
    using namespace corvalt::animation;
    // Everything below is made and freed through this one allocator, so its live count at the end
    // covers the animation set, the runtime and the replaced memory.
    animationtest::TrackingAllocator allocator;
    // Without a controller the set stays null, and that null goes on to both the binding and
    // DestroyAnimationSet.
    AnimationSet* set = controller != nullptr ? CreateAnimationSet(*controller, 0, allocator) : nullptr;
    AnimatorRuntime runtime;
    AnimatorBinding binding;
    binding.avatar = avatar;
    binding.controller = controller;
    binding.animationSet = set;
    binding.hasTransformHierarchy = false;
    BindAnimatorRuntime(runtime, binding, allocator);
    // EXPECT rather than ASSERT, since a fatal failure would return before the runtime and the set
    // are freed.
    EXPECT_TRUE(runtime.IsBound()) << what;
    // The runtime's own memory is passed as the replacement, so the source is the very record
    // being replaced.
    EXPECT_TRUE(ReplaceAnimatorMemory(runtime, *runtime.m_Memory, allocator)) << what;
    // The binding was given the set, so the runtime is unbound before the set is destroyed.
    UnbindAnimatorRuntime(runtime, allocator);
    DestroyAnimationSet(set, allocator);
    EXPECT_EQ(allocator.Live(), 0u) << what;
}

TEST_P(AvatarControllerStoredFormSweep, EveryDamagedAvatarReadsAndWritesCleanly)
{
    ovrintest::LogCapture log;
    Avatar& good = New<Avatar>();
    good.SetConstant(BuildSampleAvatar(good.GetBlobAllocator(), true), 2048);
    const std::vector<uint8_t> stored = ovrintest::WriteObject(good);
    // Declared outside the loop because the intact controller built in it is bound with each
    // accepted avatar.
    corvalt::memory::ChainedAllocator constants;
    const corvalt::animation::ControllerConstant* controller = BuildSampleController(constants);
    // The text in what describes the damage and is attached to the checks, so a failure names its
    // form. The last argument is not needed here.
    ovrintest::ForEachDamagedForm(stored, [&](const std::vector<uint8_t>& bytes, const std::string& what, bool) {
        Avatar& avatar = New<Avatar>();
        ovrintest::ReadObject(avatar, bytes);
        // Runs before GetConstant is asked for, and a form that then yields null skips the pose
        // and the binding but is still written.
        avatar.CheckConsistency();
        ExpectBoundedBlob(avatar.GetBlobAllocator(), bytes.size(), what);
        if (const corvalt::animation::AvatarConstant* constant = avatar.GetConstant())
            if (const corvalt::skeleton::Skeleton* skeleton = constant->m_AvatarSkeleton.Get())
            {
                // Sized from the count that was read, which the damage may have changed, so the
                // composed pose has exactly one slot per node. A parent index wrongly accepted
                // would reach outside this storage.
                std::vector<corvalt::xform> storage(skeleton->m_Count);
                corvalt::skeleton::SkeletonPose global;
                global.m_X.m_Count = skeleton->m_Count;
                global.m_X.m_Data.Set(storage.empty() ? nullptr : storage.data());
                corvalt::skeleton::SkeletonPoseComputeGlobal(skeleton, constant->m_DefaultPose.Get(), &global);
            }
        // Kept apart from the pose above, so an accepted constant without a skeleton is bound as
        // well.
        if (const corvalt::animation::AvatarConstant* constant = avatar.GetConstant())
            BindAndFree(constant, controller, what);
        // Inside the lambda a failed ASSERT leaves only the current call, so the sweep goes on to
        // the next form.
        ASSERT_FALSE(ovrintest::WriteObject(avatar).empty()) << what;
        // Destroyed at once, so that objects don't pile up over the sweep.
        DestroyObjectImmediate(&avatar);
    }, ovrintest::DamageShard{GetParam(), kSweepShards});
}

// The mirror of the avatar sweep: here the avatar is intact and shared, and the controller is
// damaged.
TEST_P(AvatarControllerStoredFormSweep, EveryDamagedControllerReadsAndWritesCleanly)
{
    ovrintest::LogCapture log;
    AnimatorController& good = New<AnimatorController>();
    good.SetControllerConstant(BuildSampleController(good.GetBlobAllocator()), 1024);
    const std::vector<uint8_t> stored = ovrintest::WriteObject(good);
    corvalt::memory::ChainedAllocator constants;
    const corvalt::animation::AvatarConstant* avatar = BuildSampleAvatar(constants, true);
    ovrintest::ForEachDamagedForm(stored, [&](const std::vector<uint8_t>& bytes, const std::string& what, bool) {
        AnimatorController& controller = New<AnimatorController>();
        ovrintest::ReadObject(controller, bytes);
        ExpectBoundedBlob(controller.GetBlobAllocator(), bytes.size(), what);
        if (controller.GetControllerConstant() != nullptr)
        {
            // A null result means no fault, so a constant that the read kept must also pass the
            // checker when it is called directly.
            EXPECT_EQ(corvalt::animation::FindControllerConstantFault(*controller.GetControllerConstant()), nullptr);
            BindAndFree(avatar, controller.GetControllerConstant(), what);
        }
        ASSERT_FALSE(ovrintest::WriteObject(controller).empty()) << what;
        DestroyObjectImmediate(&controller);
    }, ovrintest::DamageShard{GetParam(), kSweepShards});
}

// The end of Range is exclusive, giving shards 0 to 3 for each of the two sweeps, or eight tests.
INSTANTIATE_TEST_SUITE_P(Shards, AvatarControllerStoredFormSweep, testing::Range<size_t>(0, kSweepShards));
} // namespace
