// The messages the batched update sends to an Animator's game object: an "OnAnimatorMove" handler
// takes the object's motion over; without one the built-in move offers itself as
// "OnAnimatorMoveBuiltin" and, unless a handler consumes it, places the object at the avatar's
// position and normalised rotation; "OnAnimatorIK" reaches a humanoid once per layer that asks for
// an IK pass, in a list that mixes one- and three-layer controllers; and handlers that destroy,
// deactivate, disable or rebind Animators between the job groups end only what they touched.

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/StateMachine/AnimatorManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/SupportedMessages.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Animation/AnimatorMessageProbe.h"
#include "tests/Animation/AnimatorUpdateSupport.h"
#include "tools/ContentWriter/SampleAvatars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using animationtest::AnimatorMessageNames;
using animationtest::AnimatorMessages;
using animationtest::AnimatorUpdateScene;
using animationtest::OnAnimatorProbeMessage;

namespace
{
// The triggered controller with three layers; layer l asks for an IK pass when bit l of ikLayers is
// set. The two upper layers play no state machine.
corvalt::animation::ControllerConstant* BuildLayeredController(corvalt::memory::ChainedAllocator& allocator,
                                                               uint32_t layerCount, uint32_t ikLayers)
{
    using namespace corvalt::animation;
    ControllerConstant* c = animationtest::BuildTriggeredController(allocator);
    corvalt::BlobTransferScope scope(&allocator, 0, "built");
    c->m_LayerArray.Allocate(layerCount);
    for (uint32_t l = 0; l < layerCount; ++l)
    {
        LayerConstant* layer = samplecontrollers::MakeRecord(scope, c->m_LayerArray[l]);
        layer->m_StateMachineIndex = l == 0 ? 0 : LayerConstant::kNoStateMachine;
        layer->m_IKPass = (ikLayers & (1u << l)) != 0;
    }
    return c;
}

class AnimatorMessageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        human = s.sweeper.Keep(CreateObjectFromCode<Avatar>());
        human->SetConstant(BuildSampleAvatar(human->GetBlobAllocator(), true), 0);
        AnimatorMessages().clear();
        OnAnimatorProbeMessage() = nullptr;
    }
    void TearDown() override { OnAnimatorProbeMessage() = nullptr; }

    // A humanoid without a hierarchy, whose probe says its object handles the messages of mask.
    Animator& MakeHumanoid(const std::string& name, uint32_t mask,
                           RuntimeAnimatorController* controller = nullptr)
    {
        Animator& animator = s.Make(name);
        if (controller != nullptr)
            animator.SetRuntimeAnimatorController(controller);
        animator.SetHasTransformHierarchy(false);
        animator.SetAvatar(human);
        s.scene.AddComponent<AnimatorMessageProbe>(animator.GetGameObject()).SetSupported(mask);
        return animator;
    }
    AnimatorController* MakeController(uint32_t layerCount, uint32_t ikLayers)
    {
        AnimatorController* controller = s.sweeper.Keep(CreateObjectFromCode<AnimatorController>());
        controller->SetName("Layered");
        controller->SetControllerConstant(
            BuildLayeredController(controller->GetBlobAllocator(), layerCount, ikLayers), 0);
        return controller;
    }
    static Transform& TransformOf(Animator& animator)
    {
        return *animator.GetGameObject().QueryComponent<Transform>();
    }
    static AnimatorMessageProbe& ProbeOf(Animator& animator)
    {
        return *animator.GetGameObject().QueryComponent<AnimatorMessageProbe>();
    }
    // Bound and evaluated once, then the object stands at (4, 5, 6) while the avatar's own place is
    // (1, 2, 3) turned by a quaternion of length 2: where the object ends up tells who moved it.
    static void SeparateObjectFromAvatar(Animator& animator)
    {
        animator.Update(0.1f);
        ASSERT_TRUE(animator.HasEvaluationRecords());
        TransformOf(animator).SetPositionAndRotation(Vector3f(4, 5, 6), Quaternionf::identity);
        corvalt::xform& avatarX = animator.GetRuntime().m_Memory->m_AvatarX;
        avatarX.t = {1, 2, 3, 0};
        avatarX.q = {0, 1.2f, 0, 1.6f};
        AnimatorMessages().clear();
    }

    AnimatorUpdateScene s;
    Avatar* human = nullptr;
};

void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

void ExpectNear(const Quaternionf& actual, const Quaternionf& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    EXPECT_NEAR(actual.w, expected.w, 1e-5f);
}

TEST_F(AnimatorMessageTest, AnOnAnimatorMoveHandlerTakesTheMotionOverAndTheNextPassStartsWhereItLeftTheObject)
{
    for (const bool handlerMoves : {false, true})
    {
        SCOPED_TRACE(handlerMoves ? "the handler moves the object" : "the handler leaves it");
        Animator& animator = MakeHumanoid("Mover", kSupportsAnimatorMove | kSupportsAnimatorIK);
        ASSERT_TRUE(animator.HasRootMotionSource() || !animator.IsBound());
        SeparateObjectFromAvatar(animator);
        const int32_t self = animator.GetInstanceID();
        OnAnimatorProbeMessage() =
            [&](AnimatorMessageProbe& probe, const animationtest::AnimatorMessage& message)
        {
            if (handlerMoves && message.message == "OnAnimatorMove")
                probe.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(7, 8, 9));
        };
        animator.Update(0.1f);
        ASSERT_EQ(Animator::FindAlive(self), &animator);
        EXPECT_EQ(AnimatorMessageNames(),
                  (std::vector<std::string>{"Mover.OnAnimatorMove", "Mover.OnAnimatorIK(0)"}))
            << "no built-in move is offered";
        const Vector3f expected = handlerMoves ? Vector3f(7, 8, 9) : Vector3f(4, 5, 6);
        EXPECT_EQ(TransformOf(animator).GetPosition(), expected);
        const corvalt::xform& avatarX = animator.GetRuntime().m_Memory->m_AvatarX;
        EXPECT_EQ(avatarX.t, (corvalt::float4{expected.x, expected.y, expected.z, 0}));
        EXPECT_EQ(avatarX.q, (corvalt::float4{0, 0, 0, 1}));
        AnimatorMessages().clear();
    }
}

TEST_F(AnimatorMessageTest,
       TheBuiltInMovePlacesTheObjectAtTheAvatarsPositionAndNormalisedRotationUnlessConsumed)
{
    const struct
    {
        const char* name;
        bool probe;
        bool consume;
        bool applyRootMotion;
        bool moved;
    } cases[] = {
        {"no handler", false, false, true, true},
        {"a handler that leaves it", true, false, true, true},
        {"a handler that consumes it", true, true, true, false},
        {"root motion off", true, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Animator& animator = c.probe ? MakeHumanoid("Walker", 0) : s.Make("Walker");
        if (!c.probe)
        {
            animator.SetHasTransformHierarchy(false);
            animator.SetAvatar(human);
        }
        else
            ProbeOf(animator).m_ConsumeBuiltinMove = c.consume;
        animator.SetApplyRootMotion(c.applyRootMotion);
        SeparateObjectFromAvatar(animator);
        animator.Update(0.1f);
        ASSERT_TRUE(animator.HasEvaluationRecords());
        const Quaternionf normalised(0, 0.6f, 0, 0.8f);
        if (c.probe && c.applyRootMotion)
        {
            ASSERT_EQ(AnimatorMessageNames(), (std::vector<std::string>{"Walker.OnAnimatorMoveBuiltin"}));
            const AnimatorMoveInfo& info = AnimatorMessages()[0].move;
            ExpectNear(info.deltaPosition, animator.GetDeltaPosition());
            ExpectNear(info.rotation, normalised);
            EXPECT_FALSE(info.consumed) << "offered unconsumed";
        }
        else
            EXPECT_TRUE(AnimatorMessages().empty());
        Transform& transform = TransformOf(animator);
        if (c.moved)
        {
            // The sample clips carry no root motion: the avatar stays where it was put.
            EXPECT_EQ(animator.GetDeltaPosition(), Vector3f::zero);
            ExpectNear(transform.GetPosition(), Vector3f(1, 2, 3));
            ExpectNear(transform.GetRotation(), normalised);
        }
        else
        {
            EXPECT_EQ(transform.GetPosition(), Vector3f(4, 5, 6));
            EXPECT_EQ(transform.GetRotation(), Quaternionf::identity);
        }
        // Either way the next pass starts from the object.
        const corvalt::xform& avatarX = animator.GetRuntime().m_Memory->m_AvatarX;
        const Vector3f at = transform.GetPosition();
        EXPECT_EQ(avatarX.t, (corvalt::float4{at.x, at.y, at.z, 0}));
        AnimatorMessages().clear();
    }
}

TEST_F(AnimatorMessageTest, OnAnimatorIKReachesEachHumanoidOncePerLayerThatAsksForAnIKPass)
{
    AnimatorController* three = MakeController(3, 0b110);
    AnimatorController* noIK = MakeController(3, 0);
    // The one-layer controller asks for an IK pass on its only layer (a layer's default).
    MakeHumanoid("One", kSupportsAnimatorIK);
    MakeHumanoid("Three", kSupportsAnimatorIK, three);
    MakeHumanoid("Deaf", 0, three); // does not handle it
    MakeHumanoid("NoPass", kSupportsAnimatorIK, noIK);
    Animator& generic = s.Make("Generic"); // not humanoid: no IK passes at all
    generic.SetRuntimeAnimatorController(three);
    s.scene.AddComponent<AnimatorMessageProbe>(generic.GetGameObject()).SetSupported(kSupportsAnimatorIK);

    const DynamicArray<Animator*>& list = GetAnimatorManager()->GetNormalList();
    ASSERT_EQ(list.Size(), 5u);
    for (Animator* animator : list)
        animator->SetApplyRootMotion(false); // no built-in move offered in between
    AnimatorManager::UpdateAnimators(list.begin(), list.Size(), 0.1f, true, true, 0.1f);
    // Layer by layer across the list: layers 1 and 2 never reach the one-layer Animator.
    EXPECT_EQ(
        AnimatorMessageNames(),
        (std::vector<std::string>{"One.OnAnimatorIK(0)", "Three.OnAnimatorIK(1)", "Three.OnAnimatorIK(2)"}));
    for (Animator* animator : list)
    {
        SCOPED_TRACE(animator->GetGameObject().GetName());
        EXPECT_TRUE(animator->HasEvaluationRecords());
        if (animator->IsHumanoid())
            EXPECT_TRUE(animator->GetRuntime().m_Memory->m_SkeletonPoseOutputReady);
    }
}

// The first Animator's handler acts on itself and on the second the first time the message reaches
// it; the third still gets all its messages and its pose, and nothing reads a freed record.
TEST_F(AnimatorMessageTest, AHandlerThatDestroysDeactivatesDisablesOrRebindsAnimatorsEndsOnlyThoseAnimators)
{
    const struct
    {
        const char* name;
        std::function<void(Animator&)> act;
    } actions[] = {
        {"destroy", [](Animator& a) { DestroyObjectImmediate(a.GetGameObjectPtr()); }},
        {"deactivate", [](Animator& a) { a.GetGameObject().SetActive(false); }},
        {"disable", [](Animator& a) { a.SetEnabled(false); }},
        {"rebind",
         [](Animator& a)
         {
             a.Unbind();
             a.Bind();
         }},
        {"unbind", [](Animator& a) { a.Unbind(); }},
    };
    const struct
    {
        const char* message;
        uint32_t mask;
    } messages[] = {
        {"OnAnimatorMove", kSupportsAnimatorMove | kSupportsAnimatorIK},
        {"OnAnimatorMoveBuiltin", kSupportsAnimatorIK},
        {"OnAnimatorIK", kSupportsAnimatorIK},
    };
    AnimatorController* layered = MakeController(3, 0b111);
    for (const auto& m : messages)
        for (const auto& action : actions)
        {
            SCOPED_TRACE(std::string(action.name) + " in " + m.message);
            std::vector<Animator*> list{&MakeHumanoid("A", m.mask, layered),
                                        &MakeHumanoid("B", m.mask, layered),
                                        &MakeHumanoid("C", m.mask, layered)};
            const int32_t a = list[0]->GetInstanceID(), b = list[1]->GetInstanceID();
            bool acted = false;
            OnAnimatorProbeMessage() =
                [&](AnimatorMessageProbe&, const animationtest::AnimatorMessage& message)
            {
                if (acted || message.receiver != "A" || message.message != m.message)
                    return;
                acted = true;
                for (const int32_t id : {a, b})
                    if (Animator* target = Animator::FindAlive(id))
                        action.act(*target);
            };
            AnimatorMessages().clear();
            AnimatorManager::UpdateAnimators(list.data(), uint32_t(list.size()), 0.1f, true, true, 0.1f);
            EXPECT_TRUE(acted);
            std::vector<std::string> third;
            for (const std::string& name : AnimatorMessageNames())
                if (name[0] == 'C')
                    third.push_back(name);
            const std::string move =
                std::string("C.") +
                (m.mask & kSupportsAnimatorMove ? "OnAnimatorMove" : "OnAnimatorMoveBuiltin");
            EXPECT_EQ(third, (std::vector<std::string>{move, "C.OnAnimatorIK(0)", "C.OnAnimatorIK(1)",
                                                       "C.OnAnimatorIK(2)"}));
            EXPECT_TRUE(list[2]->GetRuntime().m_Memory->m_SkeletonPoseOutputReady);
            OnAnimatorProbeMessage() = nullptr;
            for (const int32_t id : {a, b, list[2]->GetInstanceID()})
                if (Animator* left = Animator::FindAlive(id))
                    DestroyObjectImmediate(left->GetGameObjectPtr());
        }
}
} // namespace
