// An Animator binding its avatar and controller: the runtime records follow the avatar's kind and
// the controller, a refused constant binds as none, and unbinding or destroying the Animator frees
// every record.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/SampleAvatars.h"
#include "tools/ContentWriter/SampleControllers.h"

#include <gtest/gtest.h>

using corvalt::animation::AnimatorRuntime;

namespace
{
// What MakeAvatar and MakeController build: no asset at all (a null pointer), the sample constant,
// or the sample with one index spoilt so that the asset refuses it.
enum class Constant
{
    None,
    Sound,
    Refused
};

class AnimatorBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        GameObject& gameObject = scene.MakeActive("Hero");
        // Three different coordinates away from the origin, so the check of m_AvatarX can tell a
        // copied position from a zeroed one and notices swapped axes.
        gameObject.QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
        animator = &scene.AddComponent<Animator>(gameObject);
    }
    // The constant is built in the avatar's own blob allocator and spoilt, if asked for, before
    // SetConstant checks it. With Constant::None the humanoid flag has no effect.
    Avatar* MakeAvatar(Constant constant, bool humanoid)
    {
        if (constant == Constant::None)
            return nullptr;
        Avatar* avatar = m_Sweeper.Keep(CreateObjectFromCode<Avatar>());
        avatar->SetName("Av");
        corvalt::animation::AvatarConstant* built = BuildSampleAvatar(avatar->GetBlobAllocator(), humanoid);
        // Node 1 names node 2, which comes after it, as its parent.
        if (constant == Constant::Refused)
            built->m_AvatarSkeleton->m_Node.Get()[1].m_ParentId = 2;
        ovrintest::LogCapture log; // a refusal logs one error
        avatar->SetConstant(built, 0);
        return avatar;
    }
    // Works like MakeAvatar: the damage is done before the constant is handed over, and the
    // controller is returned even when its constant is refused.
    AnimatorController* MakeController(Constant constant)
    {
        if (constant == Constant::None)
            return nullptr;
        AnimatorController* controller = m_Sweeper.Keep(CreateObjectFromCode<AnimatorController>());
        controller->SetName("Ctl");
        corvalt::animation::ControllerConstant* built = BuildSampleController(controller->GetBlobAllocator());
        // Layer 0 now asks for state machine 1, the same damage that the controller's own tests
        // expect to be refused.
        if (constant == Constant::Refused)
            built->m_LayerArray[0]->m_StateMachineIndex = 1;
        // Takes in the error that a refused constant logs; it lives until the return, so it covers
        // the call below.
        ovrintest::LogCapture log;
        controller->SetControllerConstant(built, 0);
        return controller;
    }

    // Members are destroyed in reverse order, so the sweeper goes before the scene and its
    // Animator.
    ovrintest::TestScene scene;
    ovrintest::ObjectSweeper m_Sweeper;
    Animator* animator = nullptr;
};
} // namespace

// One Animator goes through all the rows, so each row also shows that nothing of the previous
// binding is left behind.
TEST_F(AnimatorBindingTest, RecordsFollowTheAvatarAndControllerAndARefusedConstantBindsAsNone)
{
    const struct
    {
        const char* name;
        Constant avatar, controller;
        bool humanoid;
        // ownAvatar expects the runtime to have made its own avatar constant for want of a usable
        // one. controllerRecords expects controller memory and scratch. humanPose needs a humanoid
        // avatar that was accepted: the row "refused avatar" is humanoid and still expects none.
        bool ownAvatar, controllerRecords, humanPose;
    } cases[] = {
        {"neither", Constant::None, Constant::None, false, true, false, false},
        {"controller only", Constant::None, Constant::Sound, false, true, true, false},
        {"humanoid and controller", Constant::Sound, Constant::Sound, true, false, true, true},
        {"generic and controller", Constant::Sound, Constant::Sound, false, false, true, false},
        {"refused avatar", Constant::Refused, Constant::Sound, true, true, true, false},
        {"refused controller", Constant::Sound, Constant::Refused, true, false, false, true},
        {"both refused", Constant::Refused, Constant::Refused, false, true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Avatar* avatar = MakeAvatar(c.avatar, c.humanoid);
        animator->SetAvatar(avatar);
        animator->SetRuntimeAnimatorController(MakeController(c.controller));
        // Setting the assets does not bind; only the explicit call below does.
        EXPECT_FALSE(animator->IsBound());
        animator->Bind();
        ASSERT_TRUE(animator->IsBound());
        const AnimatorRuntime& runtime = animator->GetRuntime();
        EXPECT_EQ(runtime.m_OwnsAvatarConstant, c.ownAvatar);
        // The avatar pointer is null in the rows without an avatar, and those rows all expect an
        // owned constant, so it is not followed there. A shared constant must be the avatar's very
        // own, not a copy.
        if (!c.ownAvatar)
            EXPECT_EQ(runtime.m_AvatarConstant, avatar->GetConstant());
        EXPECT_EQ(runtime.m_ControllerConstant != nullptr, c.controllerRecords);
        EXPECT_EQ(runtime.m_Memory->m_ControllerMemory.IsNull(), !c.controllerRecords);
        EXPECT_EQ(runtime.m_Scratch->m_ControllerScratch != nullptr, c.controllerRecords);
        EXPECT_EQ(runtime.m_Output->m_HumanPose != nullptr, c.humanPose);
        EXPECT_EQ(runtime.m_Memory->m_AvatarX.t, (corvalt::float4{1, 2, 3, 0})) << "the Animator's world position";
        animator->Bind(); // binding again rebuilds
        EXPECT_TRUE(animator->IsBound());
        animator->Unbind();
        EXPECT_FALSE(animator->IsBound());
        // Unbinding has to clear the pointer as well as the flag, since tests and callers reach
        // the records through GetRuntime.
        EXPECT_EQ(animator->GetRuntime().m_Memory, nullptr);
    }
}

// Goes through three setters on a bound Animator: controller, avatar and the hierarchy flag. It
// binds again between them, because a setter on an unbound Animator would prove nothing.
TEST_F(AnimatorBindingTest, ChangingTheAvatarOrControllerUnbinds)
{
    animator->SetAvatar(MakeAvatar(Constant::Sound, true));
    animator->Bind();
    ASSERT_TRUE(animator->IsBound());
    animator->SetRuntimeAnimatorController(MakeController(Constant::Sound));
    EXPECT_FALSE(animator->IsBound());
    animator->Bind();
    ASSERT_TRUE(animator->IsBound());
    animator->SetAvatar(nullptr);
    EXPECT_FALSE(animator->IsBound());
    animator->Bind();
    // With the avatar set to null the binding still succeeds, on a constant that the runtime owns.
    EXPECT_TRUE(animator->GetRuntime().m_OwnsAvatarConstant);
    animator->SetHasTransformHierarchy(false);
    EXPECT_FALSE(animator->IsBound());
    animator->Bind(); // destroying the bound Animator with its scene frees its records (ASan)
}

// The user list is how an asset reaches the Animators that read its constant. The link is made by
// Bind and not by the setters, hence the count of 0 before it and again after Unbind.
TEST_F(AnimatorBindingTest, ABoundAnimatorIsAUserOfItsAvatarAndControllerUntilItUnbinds)
{
    Avatar* avatar = MakeAvatar(Constant::Sound, true);
    AnimatorController* controller = MakeController(Constant::Sound);
    animator->SetAvatar(avatar);
    animator->SetRuntimeAnimatorController(controller);
    EXPECT_EQ(avatar->GetUserList().Size(), 0u);
    animator->Bind();
    EXPECT_EQ(avatar->GetUserList().Size(), 1u);
    EXPECT_EQ(controller->GetUserList().Size(), 1u);
    // Without dropping the old links first, a second Bind would leave counts of 2.
    animator->Bind(); // a rebind keeps one link each
    EXPECT_EQ(avatar->GetUserList().Size(), 1u);
    EXPECT_EQ(controller->GetUserList().Size(), 1u);
    animator->Unbind();
    EXPECT_EQ(avatar->GetUserList().Size(), 0u);
    EXPECT_EQ(controller->GetUserList().Size(), 0u);
}

// Every change that replaces what a bound Animator reads unbinds it first, so it never holds a
// constant that is gone; the next Bind reads the assets anew.
TEST_F(AnimatorBindingTest, AChangeOfTheAvatarControllerOrAClipUnbindsTheAnimator)
{
    const struct
    {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers. Each one
        // changes or destroys just one of the three objects it is given.
        void (*change)(Avatar&, AnimatorController&, AnimationClip&);
    } cases[] = {
        {"a new avatar constant",
         [](Avatar& avatar, AnimatorController&, AnimationClip&) {
             // The replacement is a generic avatar where the bound one was humanoid, so the next
             // Bind has to work from a different kind of constant.
             avatar.SetConstant(BuildSampleAvatar(avatar.GetBlobAllocator(), false), 0);
         }},
        {"the avatar loaded again", [](Avatar& avatar, AnimatorController&, AnimationClip&) { avatar.AfterLoad(0); }},
        {"the avatar destroyed", [](Avatar& avatar, AnimatorController&, AnimationClip&) { Object::DeleteObject(&avatar); }},
        {"a new controller constant",
         [](Avatar&, AnimatorController& controller, AnimationClip&) {
             controller.SetControllerConstant(BuildSampleController(controller.GetBlobAllocator()), 0);
         }},
        {"the controller destroyed",
         [](Avatar&, AnimatorController& controller, AnimationClip&) { Object::DeleteObject(&controller); }},
        {"a clip of the controller changed",
         [](Avatar&, AnimatorController&, AnimationClip& clip) { clip.ClearCurves(); }},
        {"a clip of the controller destroyed",
         [](Avatar&, AnimatorController&, AnimationClip& clip) { Object::DeleteObject(&clip); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every row gets new assets, since a row may have destroyed the ones it was given.
        Avatar* avatar = MakeAvatar(Constant::Sound, true);
        AnimatorController* controller = MakeController(Constant::Sound);
        AnimationClip* clip = m_Sweeper.Keep(CreateObjectFromCode<AnimationClip>());
        // The second entry is a default PPtr, which takes a place in the list but gets no link.
        controller->SetAnimationClips({PPtr<AnimationClip>(clip), PPtr<AnimationClip>()});
        EXPECT_EQ(controller->GetClipLinks().Size(), 1u) << "a clip that resolves to nothing is skipped";
        animator->SetAvatar(avatar);
        animator->SetRuntimeAnimatorController(controller);
        animator->Bind();
        ASSERT_TRUE(animator->IsBound());
        // From here on avatar, controller or clip may point to a destroyed object, so the rest of
        // the row goes through the Animator alone.
        c.change(*avatar, *controller, *clip);
        EXPECT_FALSE(animator->IsBound());
        // A pointer left here would lead to a constant that the change has just replaced or freed.
        EXPECT_EQ(animator->GetRuntime().m_AvatarConstant, nullptr);
        animator->Bind(); // what is left binds again (ASan: nothing read from a freed constant)
        EXPECT_TRUE(animator->IsBound());
        animator->Unbind();
    }
}

// Links are counted by listing and not by clip: a clip listed twice holds two entries in its user
// list, and both have to go when the list is replaced.
TEST_F(AnimatorBindingTest, AControllerLinksEachListingOfAClip)
{
    AnimatorController* controller = MakeController(Constant::Sound);
    AnimationClip* clip = m_Sweeper.Keep(CreateObjectFromCode<AnimationClip>());
    controller->SetAnimationClips({PPtr<AnimationClip>(clip), PPtr<AnimationClip>(clip)});
    EXPECT_EQ(controller->GetClipLinks().Size(), 2u);
    EXPECT_EQ(clip->GetUserList().Size(), 2u);
    controller->AfterLoad(0); // linking again replaces the links
    // Still 2: adding links without removing the old ones would give 4.
    EXPECT_EQ(clip->GetUserList().Size(), 2u);
    controller->SetAnimationClips({});
    EXPECT_EQ(clip->GetUserList().Size(), 0u);
}
