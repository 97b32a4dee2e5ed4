// The character controller component: its kit capsule's size and slope limit, the reset values,
// moves that write the transform and keep the flags, the vertical speed, and what it refuses.

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "tests/Physics/PhysicsMessageProbe.h"
#include "tests/Physics/PhysicsTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <limits>

namespace
{
using physicstest::OnPhysicsProbeMessage;
using physicstest::ProbeMessage;
using physicstest::ProbeMessageNames;
using physicstest::ProbeMessages;

// Drives a CharacterController against boxes and compares what the component reports with what its
// kit controller holds. Move sweeps the capsule, sends hit messages, then writes the transform and
// the collision flags; setting the transform from outside goes the other way and places the
// capsule. The kit controller exists only while the component is enabled with finite sizes, so
// tests check it for null around SetEnabled. Hit messages are recorded through the
// PhysicsMessageProbe component, and refusals are read from a LogCapture.
class CharacterControllerTest : public physicstest::ProbedPhysicsTest
{
protected:
    // A floor whose top is y = 0 and a controller standing above it.
    CharacterController& AddStanding(const Vector3f& position = Vector3f(0, 1.2f, 0))
    {
        // The box is 1 thick and centred at -0.5, which puts its top at y = 0. With a height of 2,
        // a controller at the default 1.2 has its feet 0.2 above it.
        AddBox("floor", Vector3f(0, -0.5f, 0), Vector3f(40, 1, 40));
        CharacterController& controller = Add<CharacterController>("player", position);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // function returns a reference.
        EXPECT_NE(controller.GetKitController(), nullptr);
        return controller;
    }
    static Vector3f Position(const CharacterController& controller)
    {
        // Reads the transform, not the capsule, so a test can tell when the two have drifted
        // apart.
        return controller.GetGameObject().QueryComponent<Transform>()->GetPosition();
    }
};

TEST_F(CharacterControllerTest, KitSizeAndSlopeLimit)
{
    struct Case
    {
        const char* what;
        float height, radius;
        Vector3f scale;
        float kitRadius, kitHeight;
    };
    // The radius is scaled by the larger of the x and z scales, the height by y, all without sign.
    // The kit height is only the part between the round ends: scale (2, 1, 3) gives 0.3 * 3 = 0.9
    // and 2 - 2 * 0.9 = 0.2, and the negative scale gives 4 * 2 - 2 * 0.5 = 7. Height 1 with
    // radius 0.6 would give -0.2, so it is held at 1e-5.
    for (const Case& c : {
             Case{"defaults", 2.0f, 0.5f, Vector3f(1, 1, 1), 0.5f, 1.0f},
             Case{"height clamped", 1.0f, 0.6f, Vector3f(1, 1, 1), 0.6f, 1e-5f},
             Case{"scale (2, 1, 3)", 2.0f, 0.3f, Vector3f(2, 1, 3), 0.9f, 0.2f},
             Case{"negative scale", 4.0f, 0.5f, Vector3f(-1, -2, 1), 0.5f, 7.0f},
         })
    {
        SCOPED_TRACE(c.what);
        CharacterController& controller = Add<CharacterController>("player");
        controller.GetGameObject().QueryComponent<Transform>()->SetLocalScale(c.scale);
        controller.SetHeight(c.height);
        controller.SetRadius(c.radius);
        const CharacterController::KitSize size = controller.GetScaledSize();
        EXPECT_NEAR(size.radius, c.kitRadius, 1e-6f);
        EXPECT_NEAR(size.height, c.kitHeight, 1e-6f);
        ASSERT_NE(controller.GetKitController(), nullptr);
        EXPECT_NEAR(controller.GetKitController()->GetRadius(), c.kitRadius, 1e-6f);
        EXPECT_NEAR(controller.GetKitController()->GetHeight(), c.kitHeight, 1e-6f);
    }
    struct Slope
    {
        float degrees, kit;
    };
    CharacterController& controller = Add<CharacterController>("slopes");
    // The kit takes the cosine of the limit: 45 degrees gives 0.7071. Beyond 90 the cosine turns
    // negative, -0.5 at 120, and is held at 0.
    for (const Slope& s : {Slope{120, 0}, Slope{0, 1}, Slope{45, 0.70710677f}, Slope{90, 0}})
    {
        controller.SetSlopeLimit(s.degrees);
        EXPECT_NEAR(controller.GetKitSlopeLimit(), s.kit, 1e-6f) << s.degrees;
    }
}

TEST_F(CharacterControllerTest, ResetValuesAndTheFitWithoutBounds)
{
    CharacterController& controller = Add<CharacterController>("player");
    controller.Reset();
    EXPECT_FLOAT_EQ(controller.GetHeight(), 2.0f);
    EXPECT_FLOAT_EQ(controller.GetRadius(), 0.3f);
    // Reset sets a radius of 0.3, and PostReset then fits the capsule. With nothing on the object
    // to fit to, it ends at 0.5, so the order of the two calls shows in the result.
    controller.PostReset();
    EXPECT_FLOAT_EQ(controller.GetHeight(), 2.0f);
    EXPECT_FLOAT_EQ(controller.GetRadius(), 0.5f);
    ovrintest::LogCapture log;
    controller.SetIsTrigger(true);
    EXPECT_FALSE(controller.GetIsTrigger());
    EXPECT_TRUE(log.HasMessageContaining("A Character Controller cannot be a trigger."));
}

TEST_F(CharacterControllerTest, MovesWriteTheTransformAndLandingResetsAFallingSpeed)
{
    CharacterController& controller = AddStanding();
    // Feet at 1.2 - 1 = 0.2 above the floor: a fall of 0.5 lands, the skin above it.
    struct Case
    {
        float verticalSpeed;
        float kept;
    };
    // Contact with the ground clears a falling speed of -3 but keeps a rising speed of 2, so a
    // jump begun on the ground is not cancelled by the floor. The second case starts at rest on
    // the floor and still reports the contact.
    for (const Case& c : {Case{-3.0f, 0.0f}, Case{2.0f, 2.0f}})
    {
        controller.SetVerticalSpeed(c.verticalSpeed);
        const uint32_t flags = controller.Move(Vector3f(0, -0.5f, 0));
        EXPECT_NE(flags & PhysicsKit::kControllerCollisionDown, 0u);
        EXPECT_TRUE(controller.IsGrounded());
        EXPECT_FLOAT_EQ(controller.GetVerticalSpeed(), c.kept);
        // The centre rests at half the height, 1.0, plus the skin of 0.08 that the kit keeps
        // between capsule and floor.
        EXPECT_NEAR(Position(controller).y, 1.0f + 0.08f, 0.01f);
    }
    const Vector3f before = Position(controller);
    controller.Move(Vector3f(0.25f, -0.01f, 0));
    EXPECT_NEAR(Position(controller).x, before.x + 0.25f, 1e-4f);
    // The velocity is the distance moved divided by the frame's delta, so the test multiplies by
    // the inverse delta of the active clock instead of assuming a frame rate.
    EXPECT_NEAR(controller.GetVelocity().x, 0.25f * GetPolledTime().activeClock.inverseDelta, 1e-3f);
    // The transform's move did not set the capsule back (nor reset the speed).
    double kit[3];
    controller.GetKitController()->GetPosition(kit);
    EXPECT_NEAR(kit[0], before.x + 0.25f, 1e-4);
    // In the air nothing is below.
    controller.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 10, 0));
    // Zero flags here mean that the move touched nothing; the move itself is carried out.
    EXPECT_EQ(controller.Move(Vector3f(0, -0.1f, 0)), 0u);
    EXPECT_FALSE(controller.IsGrounded());
}

TEST_F(CharacterControllerTest, SettingThePositionMovesTheCapsuleAndStopsTheFall)
{
    CharacterController& controller = AddStanding();
    // Set before the transform is changed, so that the 0 read below can only come from the reset.
    controller.SetVerticalSpeed(-5.0f);
    controller.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(3, 4, 5));
    EXPECT_FLOAT_EQ(controller.GetVerticalSpeed(), 0.0f);
    double kit[3];
    controller.GetKitController()->GetPosition(kit);
    EXPECT_NEAR(kit[0], 3.0, 1e-6);
    EXPECT_NEAR(kit[1], 4.0, 1e-6);
    EXPECT_NEAR(kit[2], 5.0, 1e-6);
}

// The kit size's smallest-size clamps must not turn a NaN into a size.
TEST_F(CharacterControllerTest, ANonFiniteRadiusHeightOrScaleMakesNoKitController)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        float radius, height;
        Vector3f scale;
    };
    for (const Case& c : {Case{"a NaN radius", nan, 2.0f, Vector3f(1, 1, 1)},
                          Case{"a NaN height", 0.5f, nan, Vector3f(1, 1, 1)},
                          Case{"an infinite radius", std::numeric_limits<float>::infinity(), 2.0f, Vector3f(1, 1, 1)},
                          Case{"a NaN scale across", 0.5f, 2.0f, Vector3f(1, 1, nan)},
                          Case{"a NaN scale along", 0.5f, 2.0f, Vector3f(1, nan, 1)}})
    {
        SCOPED_TRACE(c.what);
        CharacterController& controller = Add<CharacterController>(c.what);
        controller.GetGameObject().QueryComponent<Transform>()->SetLocalScale(c.scale);
        controller.SetRadius(c.radius);
        controller.SetHeight(c.height);
        ovrintest::LogCapture log;
        // Turning the component off and on forces a new kit controller from the current values.
        // The log capture starts after the setters, so the message must come from this rebuild.
        controller.SetEnabled(false);
        controller.SetEnabled(true);
        EXPECT_EQ(controller.GetKitController(), nullptr);
        EXPECT_TRUE(log.HasMessageContaining("This collider has some illegal parameters.")) << log.ConsoleText();
    }
}

TEST_F(CharacterControllerTest, ANonFiniteMoveIsRefusedInPlace)
{
    CharacterController& controller = AddStanding();
    const Vector3f before = Position(controller);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ovrintest::LogCapture log;
    // A refused move returns 0, the same as one that touches nothing, so the log message and the
    // unchanged position are what tell them apart.
    EXPECT_EQ(controller.Move(Vector3f(nan, 0, 0)), 0u);
    EXPECT_EQ(controller.Move(Vector3f(0, std::numeric_limits<float>::infinity(), 0)), 0u);
    EXPECT_TRUE(log.HasMessageContaining("the motion is not finite"));
    EXPECT_EQ(Position(controller).x, before.x);
    EXPECT_EQ(Position(controller).y, before.y);
}

TEST_F(CharacterControllerTest, DisablingReleasesTheKitControllerAndEnablingMakesIt)
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    // The scene outlives single tests, so a count of 0 here also checks the clean-up of the
    // controllers made before.
    EXPECT_EQ(scene->GetNbControllers(), 0u) << "destroyed controllers released theirs";
    CharacterController& controller = AddStanding();
    EXPECT_EQ(scene->GetNbControllers(), 1u);
    controller.SetEnabled(false);
    EXPECT_EQ(controller.GetKitController(), nullptr);
    EXPECT_EQ(controller.GetShape(), nullptr);
    EXPECT_EQ(scene->GetNbControllers(), 0u);
    // Moving while disabled is allowed and does nothing, since there is no capsule to sweep.
    EXPECT_EQ(controller.Move(Vector3f(1, 0, 0)), 0u);
    controller.SetEnabled(true);
    ASSERT_NE(controller.GetKitController(), nullptr);
    // userData leads from a kit shape back to its component, and it has to be set again on the new
    // shape that enabling makes.
    EXPECT_EQ(controller.GetShape()->userData, &controller);
    EXPECT_EQ(scene->GetNbControllers(), 1u);
}
TEST_F(CharacterControllerTest, EachTouchedShapeIsSentOncePerMoveToTheComponents)
{
    // 1.08 is the resting height, half the height plus the skin, so a small downward move touches
    // the floor at once.
    CharacterController& controller = AddStanding(Vector3f(0, 1.08f, 0));
    // A wall whose face is the plane z = 1.
    AddBox("wall", Vector3f(0, 2, 1.5f), Vector3f(20, 4, 1));
    // Without a component that handles the message nothing is recorded.
    controller.Move(Vector3f(0, -0.1f, 2));
    EXPECT_TRUE(ProbeMessages().empty());

    AddTo<PhysicsMessageProbe>(controller.GetGameObject());
    // One move that presses down, slides sideways and runs into the wall. However many contacts
    // the sweep finds, each shape may show up only once in the messages.
    controller.Move(Vector3f(0.1f, -0.1f, 2));
    std::vector<std::string> names = ProbeMessageNames();
    // Sorted because the test does not fix which of the two shapes is reported first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"player.OnControllerColliderHit(floor)",
                                               "player.OnControllerColliderHit(wall)"}));
    ProbeMessages().clear();
    controller.Move(Vector3f(0, 0, 0));
    EXPECT_TRUE(ProbeMessages().empty()) << "a move touching nothing sends nothing";
}

TEST_F(CharacterControllerTest, ItsLayersCollisionMaskDecidesWhatStopsIt)
{
    CharacterController& controller = AddStanding(Vector3f(0, 1.08f, 0));
    AddBox("wall", Vector3f(0, 2, 1.5f), Vector3f(20, 4, 1), 9);
    controller.GetGameObject().SetLayer(8);
    // Clears only bit 9 in the mask of layer 8, the controller's layer. The wall is on layer 9,
    // and the other layers still collide.
    manager->SetLayerCollisionMask(8, ~(1u << 9));
    controller.Move(Vector3f(0, -0.01f, 3));
    EXPECT_NEAR(Position(controller).z, 3.0f, 1e-4f) << "layer 9 is passed through";
    manager->SetLayerCollisionMask(8, 0xFFFFFFFFu);
    // The wall fills z from 1 to 2 and the controller is now behind it at 3. Coming back it stops
    // at the far face: 2 plus the radius 0.5 plus the skin 0.08 is 2.58.
    controller.Move(Vector3f(0, -0.01f, -3));
    EXPECT_NEAR(Position(controller).z, 2.0f + 0.5f + 0.08f, 0.01f) << "and stops it once the mask has it";
}

TEST_F(CharacterControllerTest, RootMotionMixesTheFallWithTheAnimationByTheGravityWeight)
{
    // Gravity -10 over 0.1 s: a vertical speed of -1 and a fall of 0.1; the animation rises 0.3.
    struct Case
    {
        float weight;
        float rise;
    };
    float x = 0.0f;
    // The weight is held between 0 and 1, so 3 acts as 1 and -1 as 0. Halfway, the rise is 0.5 *
    // -0.1 + 0.5 * 0.3 = 0.1.
    for (const Case& c : {Case{1, -0.1f}, Case{0, 0.3f}, Case{3, -0.1f}, Case{-1, 0.3f}, Case{0.5f, 0.1f}})
    {
        SCOPED_TRACE(c.weight);
        x += 10.0f; // apart from the controllers of the cases before
        CharacterController& controller = Add<CharacterController>("player", Vector3f(x, 5, 0));
        manager->SetGravity(Vector3f(0, -10, 0));
        // A quarter turn about y. The sideways motion still arrives as 0.2 along x, so the delta
        // is not turned by the rotation passed with it.
        const Quaternionf turn(0, 0.70710677f, 0, 0.70710677f);
        EXPECT_TRUE(controller.ApplyRootMotion(Vector3f(0.2f, 0.3f, 0), turn, c.weight, 0.1f));
        // The full -10 * 0.1 = -1 is kept at each weight, even 0: the weight mixes the movement,
        // not the stored fall speed.
        EXPECT_NEAR(controller.GetVerticalSpeed(), -1.0f, 1e-6f);
        EXPECT_NEAR(Position(controller).y, 5.0f + c.rise, 1e-4f);
        EXPECT_NEAR(Position(controller).x, x + 0.2f, 1e-4f);
        EXPECT_NEAR(controller.GetGameObject().QueryComponent<Transform>()->GetRotation().y, turn.y, 1e-5f);
    }
}

TEST_F(CharacterControllerTest, RootMotionIsIgnoredWhileDisabledAndRefusedWhenNotFinite)
{
    CharacterController& controller = Add<CharacterController>("player", Vector3f(0, 5, 0));
    controller.SetEnabled(false);
    EXPECT_FALSE(controller.ApplyRootMotion(Vector3f(1, 0, 0), Quaternionf(0, 0, 0, 1), 1, 0.1f));
    // Gravity must not build up while the component is disabled, or it would drop at speed once
    // enabled.
    EXPECT_EQ(controller.GetVerticalSpeed(), 0.0f);
    controller.SetEnabled(true);
    ovrintest::LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(controller.ApplyRootMotion(Vector3f(nan, 0, 0), Quaternionf(0, 0, 0, 1), 1, 0.1f));
    EXPECT_TRUE(log.HasMessageContaining("the root motion is not finite"));
    EXPECT_EQ(Position(controller).x, 0.0f);
    EXPECT_EQ(Position(controller).y, 5.0f);
    // The check for finite motion comes before gravity is added, so a refused call leaves the
    // speed at 0 as well.
    EXPECT_EQ(controller.GetVerticalSpeed(), 0.0f);
}

TEST_F(CharacterControllerTest, AHandlerThatDisablesTheControllerEndsTheMove)
{
    CharacterController& controller = AddStanding(Vector3f(0, 1.08f, 0));
    AddBox("wall", Vector3f(0, 2, 1.5f), Vector3f(20, 4, 1));
    AddTo<PhysicsMessageProbe>(controller.GetGameObject());
    // A first complete move sets the grounded flag, which the interrupted move below must leave
    // alone.
    controller.Move(Vector3f(0, -0.1f, 0));
    ASSERT_TRUE(controller.IsGrounded());
    const Vector3f before = Position(controller);
    ProbeMessages().clear();
    // Installed only now, so the first move runs to its end. The handler disables the controller
    // from inside Move, which destroys the kit controller while hits are still being sent.
    OnPhysicsProbeMessage() = [&](PhysicsMessageProbe&, const ProbeMessage&) { controller.SetEnabled(false); };
    // This move goes upward, so finishing it would clear the grounded flag and shift the
    // transform. Both staying as they were shows that Move sends its messages first and stops once
    // the kit controller is gone.
    controller.Move(Vector3f(0.5f, 0.5f, 2));
    EXPECT_EQ(ProbeMessages().size(), 1u) << "the rest of the records are dropped";
    EXPECT_EQ(controller.GetKitController(), nullptr);
    EXPECT_TRUE(controller.IsGrounded()) << "the flags of the last completed move stay";
    EXPECT_EQ(Position(controller).x, before.x) << "the transform is left where it was";
    EXPECT_EQ(Position(controller).z, before.z);
}
} // namespace
