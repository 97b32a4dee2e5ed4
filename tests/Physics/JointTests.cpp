// Hinge, fixed and spring joints and the joint base: the kit descriptions a joint hands its layer,
// the frames and the connected anchor, re-creation when an actor changes, and the break path to
// "OnJointBreak".

#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SpringJoint.h"
#include "tests/Physics/PhysicsMessageProbe.h"
#include "tests/Physics/RawBulletPyramid.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The components take angles in degrees and the kit descriptions hold them in radians, so the
// expected values are turned with this constant: 180 degrees a second in a case becomes about
// 3.1416 in the description.
constexpr float kPi = 3.1415927f;
// Counted as a substring in the captured log. The text has to match what the hinge logs; if the
// two drift apart the counts fall to zero and the cases that expect one or two messages fail.
constexpr const char* kLimitError = "Joint limits for hinge joint out of bounds.";

// Expectations are read from the description the kit joint gives back, not from the component's
// fields, so a setting that was stored but did not reach the kit makes a test fail.
class JointTest : public physicstest::ProbedPhysicsTest
{
protected:
    // A body with a hinge, created the way the engine adds it (the body first, by requirement).
    HingeJoint& AddHinge(const char* name, const Vector3f& position = Vector3f(0, 0, 0))
    {
        // The call names no body, yet one is expected beside the hinge afterwards. Because the
        // test did not ask for that body itself, it is handed to the scene's tracking separately.
        HingeJoint& hinge = Add<HingeJoint>(name, position);
        Rigidbody* body = hinge.QueryComponent<Rigidbody>();
        EXPECT_NE(body, nullptr);
        // EXPECT_NE records the failure but lets the function go on, so the pointer still has to
        // be tested before it is dereferenced.
        if (body != nullptr)
            Scene().Track(*body);
        return hinge;
    }
    // Returns a snapshot: a later setter or Create does not change a description taken earlier,
    // which is why the tests call this again after a change.
    static PhysicsKit::RevoluteJointDesc KitDesc(const HingeJoint& hinge)
    {
        // gtest's ASSERT macros need a function returning void, so a missing kit joint is recorded
        // with EXPECT and the default description is returned; the test then fails on its values
        // instead of dereferencing null.
        PhysicsKit::RevoluteJointDesc desc;
        EXPECT_NE(hinge.GetKitJoint(), nullptr);
        if (hinge.GetKitJoint() != nullptr)
            hinge.GetKitJoint()->SaveToDesc(desc);
        return desc;
    }
    // Compares the kit's vector type with the engine's component by component, so a failure names
    // the axis that is off. The tolerance is absolute, which suits the small coordinates used
    // here.
    static void ExpectVec(const PhysicsKit::Vec3& v, const Vector3f& expected, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(v.x, expected.x, tolerance);
        EXPECT_NEAR(v.y, expected.y, tolerance);
        EXPECT_NEAR(v.z, expected.z, tolerance);
    }
};

// One row of settings and the revolute description they must give. The inputs are in degrees, the
// expected low and high limits in radians.
struct HingeCase
{
    const char* name;
    float min, max, minBounce, maxBounce;
    bool useLimits, useMotor, useSpring;
    float targetVelocity;
    // Each expected bounce stands beside the limit it belongs to after ordering, so a row shows
    // whether a bounce travelled with its limit.
    float low, lowBounce, high, highBounce;
    // The bits can be read from the rows: limits alone give 1, the motor alone 2, and all three
    // switches 7, which leaves 4 for the spring.
    uint32_t flags;
    // Messages expected from one Create. One is counted for each limit out of range, so a row with
    // both outside expects 2.
    size_t limitErrors;
};

TEST_F(JointTest, HingeSettingsBecomeTheRevoluteDescription)
{
    // 30 / 360 * 2 * pi is about 0.5236; the first row expects it with both signs.
    const float r30 = 30.0f / 360.0f * 2.0f * kPi;
    // In the first row 30 and -30 change places, and the bounce 0.1 goes to the high side with the
    // 30. In the second, -400 is held at -360, which is -2 pi. The third row has limits switched
    // off and still expects both clamps and both messages, so the range check does not depend on
    // the switch.
    const HingeCase cases[] = {
        {"limits in the wrong order are exchanged with their bounces", 30, -30, 0.1f, 0.2f, true, false, false, 0,
         -r30, 0.2f, r30, 0.1f, 1, 0},
        {"a limit below -360 logs and clamps", -400, 10, 0, 0, true, false, false, 0, -2 * kPi, 0,
         10.0f / 360.0f * 2 * kPi, 0, 1, 1},
        {"both limits outside log twice", -400, 500, 0, 0, false, false, false, 0, -2 * kPi, 0, 2 * kPi, 0, 0, 2},
        {"the motor alone", 0, 0, 0, 0, false, true, false, 180, 0, 0, 0, 0, 2, 0},
        {"all three", 0, 0, 0, 0, true, true, true, 0, 0, 0, 0, 0, 7, 0},
    };
    for (const HingeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that the message counts start from nothing for each case;
        // one capture over the whole loop would add up the errors of earlier rows.
        ovrintest::LogCapture log;
        HingeJoint& hinge = AddHinge(c.name);
        // These are plain public fields, so writing them tells the kit nothing. The description
        // follows at the Create call below, which has to come after the last assignment.
        hinge.m_Limits.min = c.min;
        hinge.m_Limits.max = c.max;
        hinge.m_Limits.minBounce = c.minBounce;
        hinge.m_Limits.maxBounce = c.maxBounce;
        hinge.m_UseLimits = c.useLimits;
        hinge.m_UseMotor = c.useMotor;
        hinge.m_UseSpring = c.useSpring;
        hinge.m_Motor.targetVelocity = c.targetVelocity;
        hinge.m_Motor.force = 5;
        hinge.m_Spring = {2, 3, 90};
        hinge.Create();
        const PhysicsKit::RevoluteJointDesc desc = KitDesc(hinge);
        EXPECT_NEAR(desc.limit.low.value, c.low, 1e-4f);
        EXPECT_FLOAT_EQ(desc.limit.low.restitution, c.lowBounce);
        EXPECT_NEAR(desc.limit.high.value, c.high, 1e-4f);
        EXPECT_FLOAT_EQ(desc.limit.high.restitution, c.highBounce);
        EXPECT_EQ(desc.limit.low.hardness, 0.0f);
        EXPECT_EQ(desc.limit.high.hardness, 0.0f);
        EXPECT_EQ(desc.flags, c.flags);
        // The velocity is turned into radians a second, 180 becoming pi, while the motor's force
        // of 5 goes through unchanged.
        EXPECT_NEAR(desc.motor.velTarget, c.targetVelocity / 180.0f * kPi, 1e-5f);
        EXPECT_EQ(desc.motor.maxForce, 5.0f);
        // The braces above are filled in the order spring, damper, target: 2 and 3 pass straight
        // through, and the target of 90 degrees becomes pi / 2, about 1.5708.
        EXPECT_EQ(desc.spring.spring, 2.0f);
        EXPECT_EQ(desc.spring.damper, 3.0f);
        EXPECT_NEAR(desc.spring.targetValue, kPi / 2, 1e-6f);
        EXPECT_EQ(log.CountMessagesContaining(kLimitError), c.limitErrors);
        // The stored limits stay as they were, and each Create logs again.
        EXPECT_EQ(hinge.m_Limits.min, c.min);
        hinge.Create();
        EXPECT_EQ(log.CountMessagesContaining(kLimitError), 2 * c.limitErrors);
    }
}

// A joint's first anchor sits on top of its renderer's own bounds; fitting it leaves the renderer's
// transform information as the renderer makes it, stretched with its object.
TEST_F(JointTest, AnAnchorFittedToAStretchedRendererLeavesTheRenderersBoundsStretched)
{
    Mesh* box = CreateObjectFromCode<Mesh>();
    // Two triangles are enough because the four corners reach -0.5 and 0.5 on all three axes, so
    // the mesh's bounds are those of a unit cube.
    const Vector3f corners[4] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}};
    box->SetVertices(corners, 4);
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(box->SetTriangles(triangles, 6, 0, kPrimitiveTriangles));
    GameObject& object = Scene().MakeActive("Stretched");
    // A scale that differs between the axes tells the two kinds of bounds apart: the mesh's own
    // half height stays 0.5 while the stretched one becomes 0.5 * 3 = 1.5.
    object.QueryComponent<Transform>()->SetLocalScale(Vector3f(1, 3, 1));
    AddTo<MeshFilter>(object).SetSharedMesh(PPtr<Mesh>(box));
    MeshRenderer& renderer = AddTo<MeshRenderer>(object);
    RendererUpdateList::UpdateAll();
    // Kept as a copy from before the joint exists, so that the comparison further down sees a
    // change made while the anchor was fitted.
    const AABB stretched = renderer.GetUpdatedTransformInfo().localAABB;
    EXPECT_FLOAT_EQ(stretched.GetExtent().y, 1.5f);

    // The hinge goes onto the object that already has its mesh and renderer, since the first
    // anchor is fitted when the joint is added. AddHinge would make a separate object with nothing
    // to fit to.
    HingeJoint& hinge = AddTo<HingeJoint>(object);
    if (Rigidbody* body = hinge.QueryComponent<Rigidbody>())
        Scene().Track(*body);
    // The top of the unstretched bounds, 0.5, and not 1.5: the anchor is in the object's own
    // space, where the scale is applied later.
    EXPECT_EQ(hinge.GetAnchor(), Vector3f(0, 0.5f, 0));
    EXPECT_EQ(renderer.GetUpdatedTransformInfo().localAABB, stretched);
    // The mesh was made directly and not through the scene, so the test deletes it itself. This
    // comes last because the mesh filter refers to it until then.
    Object::DeleteObject(box);
}

TEST_F(JointTest, AHingeTiedToTheWorldKeepsItsConnectedAnchorInWorldSpace)
{
    HingeJoint& hinge = AddHinge("door", Vector3f(1, 2, 3));
    // Scaling by 2 turns the local anchor (0, 1, 0) into (0, 2, 0) from the body, and the body at
    // (1, 2, 3) then puts it at (1, 4, 3) in the world.
    hinge.GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 2, 2));
    hinge.SetAnchor(Vector3f(0, 1, 0));
    hinge.SetAxis(Vector3f(0, 2, 0)); // parallel to the anchor: the normal comes from the fallback
    hinge.Create();
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    const PhysicsKit::RevoluteJointDesc desc = KitDesc(hinge);
    // The first actor is the hinge's own body. A null second actor stands for the world, so
    // anchors and axes with index 1 are in world space here.
    EXPECT_EQ(desc.actor[0], hinge.QueryComponent<Rigidbody>()->GetActor());
    EXPECT_EQ(desc.actor[1], nullptr);
    // The pointer back to the component lets code that holds just the kit joint find the joint it
    // belongs to.
    EXPECT_EQ(desc.userData, &hinge);
    // No break force or torque was set on this hinge, and the kit then receives the largest finite
    // float for both.
    EXPECT_EQ(desc.maxForce, std::numeric_limits<float>::max());
    EXPECT_EQ(desc.maxTorque, std::numeric_limits<float>::max());
    EXPECT_EQ(desc.jointFlags & PhysicsKit::kJointCollisionEnabled, 0u);
    // Scale is baked into the anchor; the connected side is the anchor's world position.
    ExpectVec(desc.localAnchor[0], Vector3f(0, 2, 0));
    ExpectVec(desc.localAnchor[1], Vector3f(1, 4, 3));
    EXPECT_EQ(hinge.GetConnectedAnchor(), Vector3f(1, 4, 3));
    // The axis was given with length 2 and arrives with length 1. The object is not turned, so
    // both sides see the same direction.
    ExpectVec(desc.localAxis[0], Vector3f(0, 1, 0));
    ExpectVec(desc.localAxis[1], Vector3f(0, 1, 0));
    // Many directions lie across the axis and the test does not demand a particular one. It asks
    // for unit length and for no part along Y, the hinge's axis.
    const PhysicsKit::Vec3 n = desc.localNormal[0];
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
    EXPECT_NEAR(n.y, 0.0f, 1e-5f);
}

TEST_F(JointTest, AStoredHingeReadsBackEveryStoredField)
{
    // Nearly every value below differs from the others and from a fresh hinge's, so a field that
    // is left out, or read in the wrong order, shows up as a mismatch.
    HingeJoint& stored = AddHinge("stored");
    Rigidbody& other = Add<Rigidbody>("other", Vector3f(0, 3, 0));
    stored.SetConnectedBody(&other);
    stored.SetAnchor(Vector3f(1, 2, 3));
    stored.SetAxis(Vector3f(0, 1, 0));
    // Switched off before the anchor is given: with it on, the connected anchor is worked out from
    // the joint's own, and (4, 5, 6) could be replaced.
    stored.SetAutoConfigureConnectedAnchor(false);
    stored.SetConnectedAnchor(Vector3f(4, 5, 6));
    stored.m_UseSpring = true;
    stored.m_Spring = {1, 2, 3};
    stored.m_UseMotor = true;
    // Filled in the order target velocity, force, free spin; the force of 5 and the free spin of 1
    // are checked after reading.
    stored.m_Motor = {4, 5, 1};
    stored.m_UseLimits = true;
    stored.m_Limits.min = -7;
    stored.m_Limits.max = 8;
    stored.m_Limits.minBounce = 0.25f;
    stored.m_Limits.maxBounce = 0.5f;
    stored.m_Limits.minHardness = 9; // never stored
    stored.SetBreakForce(11);
    stored.SetBreakTorque(12);
    stored.SetEnableCollision(true);

    // A separate, fresh object takes the data, so what is found in it can come only from the
    // stored form or from its starting values. The starting value is what the hardness check
    // relies on.
    HingeJoint& read = Scene().MakeDetached<HingeJoint>();
    ovrintest::ReadObject(read, ovrintest::WriteObject(stored));
    // The reference is resolved to the same living body, not to a copy of it, so `other` has to
    // exist while the data is read.
    EXPECT_EQ(read.GetConnectedBody(), &other);
    EXPECT_EQ(read.GetAnchor(), Vector3f(1, 2, 3));
    EXPECT_EQ(read.GetAxis(), Vector3f(0, 1, 0));
    EXPECT_FALSE(read.GetAutoConfigureConnectedAnchor());
    EXPECT_EQ(read.GetConnectedAnchor(), Vector3f(4, 5, 6));
    EXPECT_TRUE(read.m_UseSpring && read.m_UseMotor && read.m_UseLimits);
    EXPECT_EQ(read.m_Spring.targetPosition, 3.0f);
    EXPECT_EQ(read.m_Motor.force, 5.0f);
    EXPECT_EQ(read.m_Motor.freeSpin, 1);
    EXPECT_EQ(read.m_Limits.min, -7.0f);
    EXPECT_EQ(read.m_Limits.max, 8.0f);
    EXPECT_EQ(read.m_Limits.minBounce, 0.25f);
    EXPECT_EQ(read.m_Limits.maxBounce, 0.5f);
    EXPECT_EQ(read.m_Limits.minHardness, 0.0f);
    EXPECT_EQ(read.GetBreakForce(), 11.0f);
    EXPECT_EQ(read.GetBreakTorque(), 12.0f);
    EXPECT_TRUE(read.GetEnableCollision());
}

TEST_F(JointTest, AZeroAnchorAndAZeroAxisStillMakeAJoint)
{
    HingeJoint& hinge = AddHinge("zero");
    hinge.SetAxis(Vector3f(0, 0, 0));
    hinge.Create();
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    const PhysicsKit::RevoluteJointDesc desc = KitDesc(hinge);
    // With no direction to normalise, the axis falls back to X. Dividing by the zero length
    // instead would put NaN into the frame.
    ExpectVec(desc.localAxis[0], Vector3f(1, 0, 0));
    ExpectVec(desc.localAnchor[0], Vector3f(0, 0, 0));
}

TEST_F(JointTest, TheCollisionSwitchAndFiniteBreakLimitsReachTheKit)
{
    HingeJoint& hinge = AddHinge("switch");
    hinge.SetBreakForce(12.5f);
    hinge.SetBreakTorque(7.0f);
    hinge.Create();
    // Force and torque are given different values so that one passed in the place of the other
    // would be seen.
    EXPECT_EQ(KitDesc(hinge).maxForce, 12.5f);
    EXPECT_EQ(KitDesc(hinge).maxTorque, 7.0f);
    // Held across the switch on purpose: comparing the addresses shows that the flag went into the
    // living kit joint without a new one being made. No Create is called for the same reason.
    PhysicsKit::Joint* kitJoint = hinge.GetKitJoint();
    hinge.SetEnableCollision(true);
    EXPECT_EQ(hinge.GetKitJoint(), kitJoint); // patched in place
    EXPECT_NE(KitDesc(hinge).jointFlags & PhysicsKit::kJointCollisionEnabled, 0u);
    hinge.SetEnableCollision(false);
    EXPECT_EQ(KitDesc(hinge).jointFlags & PhysicsKit::kJointCollisionEnabled, 0u);
    EXPECT_FALSE(hinge.GetEnableCollision());
}

TEST_F(JointTest, AConnectedBodyOnAnInactiveObjectIsLeftOutUntilItIsActive)
{
    HingeJoint& hinge = AddHinge("arm", Vector3f(0, 0, 0));
    Rigidbody& other = Add<Rigidbody>("hand", Vector3f(0, -2, 0));
    // Deactivated before it is connected, so the hinge meets a body it can refer to but not yet
    // tie to. Until then the second actor is null and the hinge hangs on the world.
    other.GetGameObject().SetActive(false);
    hinge.SetConnectedBody(&other);
    hinge.Create();
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    EXPECT_EQ(KitDesc(hinge).actor[1], nullptr);

    other.GetGameObject().SetActive(true);
    // Create is called again once the other object is active, so that the joint is described
    // afresh with the second actor present.
    hinge.Create();
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    const PhysicsKit::RevoluteJointDesc desc = KitDesc(hinge);
    EXPECT_EQ(desc.actor[1], other.GetActor());
    // One joint in the scene after two calls shows that Create replaces or updates the earlier kit
    // joint and does not leave it behind.
    EXPECT_EQ(GetPhysicsScene()->GetNbJoints(), 1u);
    // The automatic connected anchor is the own anchor in the connected body's frame.
    EXPECT_EQ(hinge.GetConnectedAnchor(), Vector3f(0, 2, 0));
    ExpectVec(desc.localAnchor[1], Vector3f(0, 2, 0));
}

TEST_F(JointTest, TheConsistencyCheckClearsAConnectedBodyThatIsTheOwnBody)
{
    HingeJoint& hinge = AddHinge("self");
    // A joint needs two different sides, so a connection to the body on the hinge's own object
    // makes no sense. It is asserted to be gone after the consistency check, not straight after
    // the setter.
    hinge.SetConnectedBody(hinge.QueryComponent<Rigidbody>());
    hinge.CheckConsistency();
    EXPECT_EQ(hinge.GetConnectedBody(), nullptr);
}

TEST_F(JointTest, DeactivatingReleasesTheKitJointAndActivatingMakesItAgain)
{
    HingeJoint& hinge = AddHinge("toggle");
    // The hinge has its kit joint as soon as it has been added to an active object; no Create is
    // needed first. The same holds after reactivation below.
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    // The component itself stays, and the reference remains good; what goes is the kit's side of
    // it. The scene's joint count confirms that the kit joint was released and not just forgotten
    // by the component.
    hinge.GetGameObject().SetActive(false);
    EXPECT_EQ(hinge.GetKitJoint(), nullptr);
    EXPECT_EQ(GetPhysicsScene()->GetNbJoints(), 0u);
    hinge.GetGameObject().SetActive(true);
    EXPECT_NE(hinge.GetKitJoint(), nullptr);
    EXPECT_EQ(GetPhysicsScene()->GetNbJoints(), 1u);
}

TEST_F(JointTest, AJointWithoutARigidbodyMakesNoKitJointAndSaysSo)
{
    // Data that broke the requirement rule: a joint of each kind put on a game object with no body.
    const std::pair<const char*, Joint* (*)()> kinds[] = {
        {"hinge", [] { return static_cast<Joint*>(CreateObjectFromCode<HingeJoint>()); }},
        {"fixed", [] { return static_cast<Joint*>(CreateObjectFromCode<FixedJoint>()); }},
        {"spring", [] { return static_cast<Joint*>(CreateObjectFromCode<SpringJoint>()); }},
        {"character", [] { return static_cast<Joint*>(CreateObjectFromCode<CharacterJoint>()); }},
        {"configurable", [] { return static_cast<Joint*>(CreateObjectFromCode<ConfigurableJoint>()); }},
    };
    // The joint is made on its own and attached with AddComponentInternal, so no body comes along
    // as it does with AddHinge. That is the state in which loaded data could arrive.
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.first);
        GameObject& gameObject = Scene().MakeActive(kind.first);
        Joint& joint = *kind.second();
        gameObject.AddComponentInternal(joint);
        Scene().Track(joint);
        // Opened after the joint is attached, so the capture holds what AfterLoad logs and nothing
        // from the setting up.
        ovrintest::LogCapture log;
        joint.AfterLoad(0);
        EXPECT_EQ(joint.GetKitJoint(), nullptr);
        EXPECT_EQ(GetPhysicsScene()->GetNbJoints(), 0u);
        // An ASSERT, because the loop below would pass without checking anything if no entry had
        // this text.
        ASSERT_TRUE(log.HasMessageContaining("A joint needs a Rigidbody"));
        for (const ovrintest::CapturedLogEntry& entry : log.Entries())
            if (entry.message.find("A joint needs a Rigidbody") != std::string::npos)
                EXPECT_EQ(entry.instanceID, joint.GetInstanceID()) << "the joint as context";
    }
}

TEST_F(JointTest, AMotorisedHingeReachesItsTargetVelocityAndALimitStopsIt)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    HingeJoint& hinge = AddHinge("wheel");
    hinge.SetAxis(Vector3f(0, 0, 1));
    hinge.SetAnchor(Vector3f(0, 0, 0));
    hinge.m_UseMotor = true;
    // Target 90 degrees a second, force 100, no free spin. The target is pi / 2, about 1.5708
    // radians a second, and without gravity the motor is what brings the body there.
    hinge.m_Motor = {90.0f, 100.0f, 0};
    hinge.Create();
    // Fifty steps of 0.02 seconds are one second, long enough for the motor to bring the body up
    // to speed.
    for (int step = 0; step < 50; ++step)
        manager->FixedUpdate();
    Rigidbody& body = *hinge.QueryComponent<Rigidbody>();
    EXPECT_NEAR(body.GetAngularVelocity().z, kPi / 2, 1e-2f);

    hinge.m_UseLimits = true;
    hinge.m_Limits.min = -10;
    hinge.m_Limits.max = 45;
    // The limits are plain fields, so they take effect with this call. The motor stays on: the
    // body comes to rest because the limit holds against it, not because the drive was removed.
    hinge.Create();
    for (int step = 0; step < 200; ++step)
        manager->FixedUpdate();
    // 45 degrees is about 0.7854 radians. Angle and velocity are both checked, since a body
    // passing through 45 degrees would satisfy the first alone.
    EXPECT_NEAR(hinge.GetKitJoint()->GetAngle(), 45.0f / 180.0f * kPi, 0.05f);
    EXPECT_NEAR(body.GetAngularVelocity().z, 0.0f, 0.05f);
}

TEST_F(JointTest, AJointLoadedPastItsLimitBreaksOnceAndIsGoneInTheSameStep)
{
    manager->SetGravity(Vector3f(0, -10, 0));
    HingeJoint& hinge = AddHinge("lamp", Vector3f(0, 5, 0));
    // The probe sits on the joint's own object, where the break message is delivered.
    AddTo<PhysicsMessageProbe>(hinge.GetGameObject());
    hinge.SetAnchor(Vector3f(0, 1, 0));
    hinge.SetBreakForce(1.0f); // the body's weight is 10
    hinge.Create();
    // Taken before the step, because the break destroys the hinge and the reference must not be
    // used afterwards. From here on the joint is looked up by this number.
    const int32_t id = hinge.GetInstanceID();
    manager->FixedUpdate();
    EXPECT_EQ(StillAlive<HingeJoint>(id), nullptr);
    ASSERT_EQ(physicstest::ProbeMessages().size(), 1u);
    EXPECT_EQ(physicstest::ProbeMessages()[0].message, "OnJointBreak");
    // At least the limit's impulse over the step (Bullet clamps each row to it as it breaks).
    EXPECT_GE(std::stof(physicstest::ProbeMessages()[0].other), 0.02f * 1.0f * 0.999f);
    EXPECT_EQ(GetPhysicsScene()->GetNbJoints(), 0u);
    // A second step shows that no break report is left over from the first, which would send the
    // message twice.
    manager->FixedUpdate();
    EXPECT_EQ(physicstest::ProbeMessages().size(), 1u);
}

TEST_F(JointTest, AnUnbreakableJointHoldsItsBody)
{
    manager->SetGravity(Vector3f(0, -10, 0));
    HingeJoint& hinge = AddHinge("chandelier", Vector3f(0, 5, 0));
    hinge.SetAnchor(Vector3f(0, 1, 0));
    hinge.SetAxis(Vector3f(0, 0, 1));
    hinge.Create();
    // One hundred steps are two seconds, in which a falling body would drop 0.5 * 10 * 2 * 2 = 20
    // units. The anchor is straight above the body, so it hangs at rest and its height should stay
    // at 5.
    for (int step = 0; step < 100; ++step)
        manager->FixedUpdate();
    EXPECT_NE(hinge.GetKitJoint(), nullptr);
    EXPECT_NEAR(hinge.QueryComponent<Rigidbody>()->GetPosition().y, 5.0f, 1e-2f);
}

TEST_F(JointTest, ABreakOfADeactivatedJointSendsNothingButDestroysItAndANullOwnerIsSkipped)
{
    HingeJoint& hinge = AddHinge("shelf");
    AddTo<PhysicsMessageProbe>(hinge.GetGameObject());
    const int32_t id = hinge.GetInstanceID();
    // Recorded by hand instead of through a simulated break, so that the owner can be chosen. The
    // report with id 0 goes in first: skipping it must not keep the valid one behind it from being
    // handled.
    GetPhysicsReports().RecordJointBreak(3.0f, 0);
    GetPhysicsReports().RecordJointBreak(3.0f, id);
    // The order matters: the break is recorded while the joint is active, and the object is
    // switched off before Dispatch delivers the reports. The state at delivery decides that no
    // message is sent, while the joint is destroyed all the same.
    hinge.GetGameObject().SetActive(false);
    GetPhysicsReports().Dispatch();
    EXPECT_TRUE(physicstest::ProbeMessages().empty());
    EXPECT_EQ(StillAlive<HingeJoint>(id), nullptr);
}

TEST_F(JointTest, ReleasingTheConnectedBodyUnbindsTheKitJointAndCreateTiesItAgain)
{
    HingeJoint& hinge = AddHinge("gate");
    Rigidbody& post = Add<Rigidbody>("post", Vector3f(0, 1, 0));
    hinge.SetConnectedBody(&post);
    hinge.Create();
    ASSERT_EQ(KitDesc(hinge).actor[1], post.GetActor());
    // Releasing the actor takes away one side of the constraint. The hinge keeps its kit joint
    // object, which is no longer simulating, so it is asked for its state and not compared with
    // null.
    post.ReleaseActor(true);
    EXPECT_NE(hinge.GetKitJoint()->GetState(), PhysicsKit::kJointSimulating);
    // The setters leave an unbound joint alone: bound again now, its other side would be the world.
    hinge.SetAnchor(Vector3f(0, 0.5f, 0));
    hinge.SetEnableCollision(true);
    EXPECT_NE(hinge.GetKitJoint()->GetState(), PhysicsKit::kJointSimulating);
    manager->FixedUpdate(); // a step over the unbound joint is harmless
    // The actor has to exist again before the hinge's Create, which ties the kit joint to the
    // actor the connected body has at that moment.
    post.CreateActor(true);
    hinge.Create();
    EXPECT_EQ(hinge.GetKitJoint()->GetState(), PhysicsKit::kJointSimulating);
    EXPECT_EQ(KitDesc(hinge).actor[1], post.GetActor());
}
} // namespace

namespace
{
// A bad setting is applied to a hinge that already has a good kit joint, so the row tests what a
// change does to a living joint.
struct BadInputCase
{
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. A row
    // that writes fields calls Create itself, since fields alone do not reach the kit.
    void (*spoil)(HingeJoint& hinge);
};

// Finite does not mean small: 3e38 passes because it is below the largest float, about 3.4e38. NaN
// and both infinities fail.
bool IsFiniteDesc(const PhysicsKit::RevoluteJointDesc& desc)
{
    auto finite = [](const PhysicsKit::Vec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    return finite(desc.localAnchor[0]) && finite(desc.localAnchor[1]) && finite(desc.localAxis[0]) &&
           finite(desc.localAxis[1]) && std::isfinite(desc.limit.low.value) && std::isfinite(desc.limit.high.value) &&
           std::isfinite(desc.spring.spring) && std::isfinite(desc.motor.maxForce) && std::isfinite(desc.maxForce);
}

TEST_F(JointTest, NonFiniteSettingsAreRefusedByTheKitAndTheBodyStaysFinite)
{
    const BadInputCase cases[] = {
        {"anchor", [](HingeJoint& h) { h.SetAnchor(Vector3f(std::nanf(""), 0, 0)); }},
        {"axis", [](HingeJoint& h) { h.SetAxis(Vector3f(0, std::nanf(""), 0)); }},
        {"connected anchor", [](HingeJoint& h) {
             // Turned off first so that the infinite anchor given next is used, instead of one
             // worked out from the hinge's own anchor.
             h.SetAutoConfigureConnectedAnchor(false);
             h.SetConnectedAnchor(Vector3f(0, 0, std::numeric_limits<float>::infinity()));
         }},
        {"limit", [](HingeJoint& h) { h.m_UseLimits = true; h.m_Limits.max = std::nanf(""); h.Create(); }},
        {"spring", [](HingeJoint& h) { h.m_UseSpring = true; h.m_Spring.damper = std::nanf(""); h.Create(); }},
        {"motor", [](HingeJoint& h) { h.m_UseMotor = true; h.m_Motor.force = std::nanf(""); h.Create(); }},
        {"break force", [](HingeJoint& h) { h.SetBreakForce(std::nanf("")); h.Create(); }},
        {"a stiff spring", [](HingeJoint& h) {
             h.m_UseSpring = true;
             // This value is finite, so a finiteness check lets it through, yet multiplying it by
             // little more than 1.13 overflows a float. The row checks the body after the solver
             // has worked with such a strength.
             h.m_Spring = {3e38f, 0, 170};
             h.Create();
         }},
    };
    manager->SetGravity(Vector3f(0, -10, 0));
    for (const BadInputCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ovrintest::LogCapture log;
        HingeJoint& hinge = AddHinge(c.name, Vector3f(0, 5, 0));
        hinge.SetAnchor(Vector3f(0, 1, 0));
        hinge.SetAxis(Vector3f(0, 0, 1));
        // Makes a valid joint first, so that there is a sound description to keep when the bad one
        // is refused.
        hinge.Create();
        c.spoil(hinge);
        // Several steps are run because a bad number inside the solver shows in the body only once
        // velocities and positions have been worked out from it.
        for (int step = 0; step < 10; ++step)
            manager->FixedUpdate();
        // The test leaves open whether a kit joint remains after the bad setting; if there is one,
        // its checked values have to be finite.
        if (hinge.GetKitJoint() != nullptr)
            EXPECT_TRUE(IsFiniteDesc(KitDesc(hinge)));
        const Vector3f position = hinge.QueryComponent<Rigidbody>()->GetPosition();
        EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
    }
}

TEST_F(JointTest, ASpringPullsTheHingeToItsTargetAngle)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    HingeJoint& hinge = AddHinge("flap");
    hinge.SetAxis(Vector3f(0, 0, 1));
    hinge.m_UseSpring = true;
    // Strength 20, damping 4, target 30 degrees. The damping matters to the test: without it the
    // body would go on swinging about the target and the final angle would depend on the step
    // count.
    hinge.m_Spring = {20.0f, 4.0f, 30.0f};
    hinge.Create();
    // Twelve seconds of steps let the swing die away before the angle is compared with 30 degrees,
    // about 0.5236 radians.
    for (int step = 0; step < 600; ++step)
        manager->FixedUpdate();
    EXPECT_NEAR(hinge.GetKitJoint()->GetAngle(), 30.0f / 180.0f * kPi, 0.02f);
}
} // namespace

namespace
{
TEST_F(JointTest, AMotorisedHingeTurnsAsTheSameRawBulletHingeDoes)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    HingeJoint& hinge = AddHinge("crank", Vector3f(0, 50, 0));
    hinge.QueryComponent<Transform>()->SetPosition(Vector3f(0, 50, 0));
    AddTo<BoxCollider>(hinge.GetGameObject()).SetSize(Vector3f(1, 1, 1));
    hinge.SetAnchor(Vector3f(0.5f, 0, 0));
    hinge.SetAxis(Vector3f(0, 0, 1));
    hinge.m_UseMotor = true;
    // The force is kept low so that the body gains speed gradually, and the comparison covers the
    // spinning up and not just the final speed.
    hinge.m_Motor = {90.0f, 0.5f, 0};
    hinge.Create();

    physicstest::RawBulletPyramid raw({{0, 50, 0}}, 0.0f, *GetPhysicsSDK());
    // Anchor and axis are given in the body's frame and repeat the hinge's own (0.5, 0, 0) and Z,
    // so both constraints have the same geometry.
    btHingeConstraint rawHinge(*raw.bodies[0], btVector3(0.5f, 0, 0), btVector3(0, 0, 1));
    // Bullet takes the motor's limit as an impulse per step, so the force of 0.5 is multiplied by
    // the step of 0.02 to give 0.01. The target is the same 90 degrees a second in radians.
    rawHinge.enableAngularMotor(true, kPi / 2, 0.5f * 0.02f);
    raw.world.addConstraint(&rawHinge, true);
    for (int step = 0; step < 40; ++step)
    {
        // Both worlds advance by one equal step before they are compared, so the first step at
        // which they part is the one reported.
        manager->FixedUpdate();
        raw.Step(0.02f);
        SCOPED_TRACE(step);
        ASSERT_NEAR(hinge.QueryComponent<Rigidbody>()->GetAngularVelocity().z,
                    raw.bodies[0]->getAngularVelocity().z(), 1e-4f);
    }
    // The world holds a pointer to this constraint, and the constraint, declared later, is
    // destroyed before the world. It is taken out first so that the world is not left with a
    // dangling pointer.
    raw.world.removeConstraint(&rawHinge);
}
} // namespace

#include "Runtime/Physics/FixedJoint.h"

namespace
{
// Takes the base class so that the fixed and the character joint tests can share it. As with the
// hinge's reader, a missing kit joint gives a recorded failure and a default description.
PhysicsKit::D6JointDesc D6Desc(const Joint& joint)
{
    PhysicsKit::D6JointDesc desc;
    EXPECT_NE(joint.GetKitJoint(), nullptr);
    if (joint.GetKitJoint() != nullptr)
        joint.GetKitJoint()->SaveToDesc(desc);
    return desc;
}

TEST_F(JointTest, AFixedJointLocksAllSixMotions)
{
    FixedJoint& fixed = Add<FixedJoint>("weld");
    Scene().Track(*fixed.QueryComponent<Rigidbody>());
    // Just the torque limit is set, so the checks below can tell that force and torque are handled
    // apart: the force stays at the largest float while the torque becomes 4.
    fixed.SetBreakTorque(4.0f);
    fixed.Create();
    const PhysicsKit::D6JointDesc desc = D6Desc(fixed);
    for (uint32_t motion : {desc.xMotion, desc.yMotion, desc.zMotion, desc.swing1Motion, desc.swing2Motion,
                            desc.twistMotion})
        EXPECT_EQ(motion, uint32_t(PhysicsKit::kD6MotionLocked));
    EXPECT_EQ(desc.maxForce, std::numeric_limits<float>::max());
    EXPECT_EQ(desc.maxTorque, 4.0f);
    EXPECT_EQ(desc.actor[1], nullptr);
    EXPECT_FLOAT_EQ(desc.projectionDistance, 0.1f);
    EXPECT_EQ(desc.xDrive.forceLimit, std::numeric_limits<float>::max());
}

TEST_F(JointTest, AFixedJointHoldsTwoBodiesRelativePoseOverSixHundredSteps)
{
    manager->SetGravity(Vector3f(0, -10, 0));
    FixedJoint& fixed = Add<FixedJoint>("cargo", Vector3f(0, 100, 0));
    Rigidbody& own = *fixed.QueryComponent<Rigidbody>();
    Scene().Track(own);
    Rigidbody& other = Add<Rigidbody>("truck", Vector3f(1.5f, 100.5f, 0));
    AddTo<BoxCollider>(fixed.GetGameObject());
    AddTo<BoxCollider>(other.GetGameObject());
    other.SetAngularVelocity(Vector3f(0, 0, 2)); // the pair tumbles as it falls
    fixed.SetConnectedBody(&other);
    fixed.Create();
    // The offset is measured in the truck's own frame, because in world space it turns as the pair
    // tumbles. At the start, with no rotation, it is (-1.5, -0.5, 0), and a rigid joint has to
    // keep it so.
    const Vector3f start = RotateVectorByQuat(Inverse(other.GetRotation()), own.GetPosition() - other.GetPosition());
    for (int step = 0; step < 600; ++step)
    {
        manager->FixedUpdate();
        const Vector3f offset = RotateVectorByQuat(Inverse(other.GetRotation()), own.GetPosition() - other.GetPosition());
        ASSERT_LT(Magnitude(offset - start), 1e-3f) << "step " << step;
        // If both bodies turn alike this stays the identity. Its w is the cosine of half the angle
        // between them, so w above 1 - 1e-6 means less than about 0.003 radians; fabs is needed
        // because q and -q are the same rotation.
        const Quaternionf relative = Inverse(other.GetRotation()) * own.GetRotation();
        ASSERT_GT(std::fabs(relative.w), 1.0f - 1e-6f) << "step " << step; // both turned alike
    }
    // Makes sure the pair is still turning, since two bodies at rest would keep their relative
    // pose without proving much about the joint.
    EXPECT_GT(std::fabs(other.GetAngularVelocity().z), 0.1f);
}

TEST_F(JointTest, AStoredFixedJointKeepsOnlyItsConnectedBodyAndTail)
{
    FixedJoint& stored = Add<FixedJoint>("stored weld");
    Scene().Track(*stored.QueryComponent<Rigidbody>());
    Rigidbody& other = Add<Rigidbody>("base", Vector3f(0, 3, 0));
    stored.SetConnectedBody(&other);
    // Set to something other than zero so that the zero read back shows the anchor is no part of
    // the stored form.
    stored.SetAnchor(Vector3f(1, 2, 3));
    stored.SetBreakForce(5);
    FixedJoint& read = Scene().MakeDetached<FixedJoint>();
    ovrintest::ReadObject(read, ovrintest::WriteObject(stored));
    EXPECT_EQ(read.GetConnectedBody(), &other);
    EXPECT_EQ(read.GetAnchor(), Vector3f(0, 0, 0));
    EXPECT_EQ(read.GetAxis(), Vector3f(1, 0, 0));
    EXPECT_TRUE(read.GetAutoConfigureConnectedAnchor());
    EXPECT_EQ(read.GetBreakForce(), 5.0f);
}
} // namespace

#include "Runtime/Physics/SpringJoint.h"

namespace
{
// The distance-joint counterpart of the other readers: a copy of the kit's values, or a recorded
// failure and a default description when there is no kit joint.
PhysicsKit::DistanceJointDesc DistanceDesc(const Joint& joint)
{
    PhysicsKit::DistanceJointDesc desc;
    EXPECT_NE(joint.GetKitJoint(), nullptr);
    if (joint.GetKitJoint() != nullptr)
        joint.GetKitJoint()->SaveToDesc(desc);
    return desc;
}

// The distances the component is given and the range the kit must end up with. They differ where
// the range is given the wrong way round: 1.0 and 0.25 become 0.25 and 1.0.
struct SpringCase
{
    const char* name;
    float minDistance, maxDistance, spring, damper; // NaN: the reset value stays
    float kitMin, kitMax;
};

// The distance description a spring joint gives: its reset values; a range given the wrong way round
// exchanged; the three flags set over the ones the live joint had, and the spring's target kept.
TEST_F(JointTest, SpringSettingsBecomeTheDistanceDescription)
{
    const float keep = std::nanf("");
    const SpringCase cases[] = {
        {"after reset", keep, keep, keep, keep, 0.0f, 0.5f},
        {"exchanged range", 1.0f, 0.25f, 5.0f, 0.5f, 0.25f, 1.0f},
        {"one distance", 0.75f, 0.75f, 0.0f, 0.0f, 0.75f, 0.75f},
    };
    for (const SpringCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SpringJoint& joint = Add<SpringJoint>(c.name);
        Scene().Track(*joint.QueryComponent<Rigidbody>());
        // The first value stands for the whole row, so a row has to give either all four settings
        // or none; a mixed one would hand NaN to the setters.
        if (!std::isnan(c.minDistance))
        {
            joint.SetMinDistance(c.minDistance);
            joint.SetMaxDistance(c.maxDistance);
            joint.SetSpring(c.spring);
            joint.SetDamper(c.damper);
        }
        joint.Create();
        const PhysicsKit::DistanceJointDesc desc = DistanceDesc(joint);
        EXPECT_EQ(desc.minDistance, c.kitMin);
        EXPECT_EQ(desc.maxDistance, c.kitMax);
        // The reset values are 2 for the spring and 0.2 for the damper. NaN does not equal itself,
        // so isnan is what picks them.
        EXPECT_EQ(desc.spring.spring, std::isnan(c.spring) ? 2.0f : c.spring);
        EXPECT_EQ(desc.spring.damper, std::isnan(c.damper) ? 0.2f : c.damper);
        EXPECT_EQ(desc.spring.targetValue, 0.0f);
        EXPECT_EQ(desc.flags, 7u);
        EXPECT_EQ(desc.actor[1], nullptr);
        ExpectVec(desc.localAxis[0], Vector3f(1, 0, 0));
    }

    // What the live joint had stays: a flag of its own and the spring's target.
    SpringJoint& live = Add<SpringJoint>("live");
    Scene().Track(*live.QueryComponent<Rigidbody>());
    live.Create();
    PhysicsKit::DistanceJointDesc changed = DistanceDesc(live);
    // Drops two of the joint's usual three flags and adds bit 8, which the component does not set.
    // After Create the three are back and the 8 is still there: 7 | 8 = 15.
    changed.flags = PhysicsKit::kDistanceSpringEnabled | 8u;
    changed.spring.targetValue = 0.3f;
    // Loaded straight into the kit joint, past the component, so the values that survive the next
    // Create can have come only from the living joint.
    ASSERT_TRUE(live.GetKitJoint()->LoadFromDesc(changed));
    live.SetSpring(9.0f);
    live.Create();
    const PhysicsKit::DistanceJointDesc again = DistanceDesc(live);
    EXPECT_EQ(again.flags, 15u);
    EXPECT_EQ(again.spring.targetValue, 0.3f);
    EXPECT_EQ(again.spring.spring, 9.0f);
}

// Tied to a world point 2 away, a body left at rest: the spring pulls it back into the range and the
// damper settles it there; with neither strength nor damping the range holds hard, so a body thrown
// outwards stops at the maximum and one thrown inwards at the minimum.
TEST_F(JointTest, TheSpringPullsTheBodyIntoItsRangeAndABareRangeHoldsHard)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    // The return type is written out because a deduced one would drop the reference and return the
    // joint by value. The joint belongs to the scene, so the reference outlives the call.
    const auto tied = [&](const char* name, const Vector3f& position, float spring, float damper) -> SpringJoint& {
        SpringJoint& joint = Add<SpringJoint>(name, position);
        Scene().Track(*joint.QueryComponent<Rigidbody>());
        joint.SetAutoConfigureConnectedAnchor(false);
        joint.SetConnectedAnchor(Vector3f(0, 0, 0)); // the world's origin
        joint.SetMinDistance(0.5f);
        joint.SetMaxDistance(1.0f);
        joint.SetSpring(spring);
        joint.SetDamper(damper);
        joint.Create();
        return joint;
    };
    // The body starts at 2, one unit beyond the maximum of 1. In the six seconds that follow, the
    // spring has to draw it in and the damper has to take out the speed it gains.
    Rigidbody& pulled = *tied("pulled", Vector3f(2, 0, 0), 20.0f, 4.0f).QueryComponent<Rigidbody>();
    for (int step = 0; step < 300; ++step)
        manager->FixedUpdate();
    // The upper bound allows a small rest outside the maximum. The lower one shows that the spring
    // stops pulling once the body is within the range instead of drawing it on to the anchor.
    EXPECT_LT(pulled.GetPosition().x, 1.02f);
    EXPECT_GT(pulled.GetPosition().x, 0.9f);
    EXPECT_NEAR(pulled.GetPosition().y, 0.0f, 1e-4f);
    EXPECT_LT(Magnitude(pulled.GetVelocity()), 0.05f);

    Rigidbody& outwards = *tied("outwards", Vector3f(0, 0.75f, 0), 0.0f, 0.0f).QueryComponent<Rigidbody>();
    Rigidbody& inwards = *tied("inwards", Vector3f(0, 0, 0.75f), 0.0f, 0.0f).QueryComponent<Rigidbody>();
    // At 5 units a second a step of 0.02 covers 0.1, and each body starts 0.25 from the end it is
    // thrown at, so the limit is met within about three steps.
    outwards.SetVelocity(Vector3f(0, 5, 0));
    inwards.SetVelocity(Vector3f(0, 0, -5));
    // The starting values lie on the far side of what is measured, so the first step replaces them
    // and they cannot hide a result.
    float farthest = 0.0f, nearest = 10.0f;
    for (int step = 0; step < 100; ++step)
    {
        manager->FixedUpdate();
        farthest = std::max(farthest, Magnitude(outwards.GetPosition()));
        nearest = std::min(nearest, Magnitude(inwards.GetPosition()));
    }
    // Checked from both sides: a body must not pass its end of the range by more than 0.005, and
    // it must also come within 0.01 of it, so one that stopped early fails too.
    EXPECT_LT(farthest, 1.0f + 0.005f);
    EXPECT_GT(farthest, 0.99f);
    EXPECT_GT(nearest, 0.5f - 0.005f);
    EXPECT_LT(nearest, 0.51f);
}

// The stored form: the head without the axis, the four values, the tail; read back, the axis is
// (1, 0, 0) whatever it was. A non-finite or negative value is refused by the kit with an error: the
// live joint keeps the description it had and the body stays finite.
TEST_F(JointTest, AStoredSpringJointReadsBackItsFieldsAndBadValuesNeverReachBullet)
{
    SpringJoint& stored = Add<SpringJoint>("stored spring");
    Scene().Track(*stored.QueryComponent<Rigidbody>());
    Rigidbody& other = Add<Rigidbody>("other end", Vector3f(0, 3, 0));
    stored.SetConnectedBody(&other);
    stored.SetAnchor(Vector3f(1, 2, 3));
    stored.SetAxis(Vector3f(0, 1, 0));
    stored.SetMinDistance(0.1f);
    stored.SetMaxDistance(2.5f);
    stored.SetSpring(7.0f);
    stored.SetDamper(0.7f);
    stored.SetBreakForce(50.0f);
    SpringJoint& read = Scene().MakeDetached<SpringJoint>();
    ovrintest::ReadObject(read, ovrintest::WriteObject(stored));
    EXPECT_EQ(read.GetConnectedBody(), &other);
    EXPECT_EQ(read.GetAnchor(), Vector3f(1, 2, 3));
    EXPECT_EQ(read.GetAxis(), Vector3f(1, 0, 0));
    EXPECT_EQ(read.GetMinDistance(), 0.1f);
    EXPECT_EQ(read.GetMaxDistance(), 2.5f);
    EXPECT_EQ(read.GetSpring(), 7.0f);
    EXPECT_EQ(read.GetDamper(), 0.7f);
    EXPECT_EQ(read.GetBreakForce(), 50.0f);

    manager->SetGravity(Vector3f(0, -10, 0));
    // The three kinds of bad value are tried in turn: one that compares false with everything, one
    // without bound, and a finite but negative one that a finiteness check alone would let
    // through.
    for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(), -1.0f})
    {
        SCOPED_TRACE(bad);
        ovrintest::LogCapture log;
        SpringJoint& joint = Add<SpringJoint>("bad spring", Vector3f(0, 5, 0));
        Scene().Track(*joint.QueryComponent<Rigidbody>());
        joint.SetSpring(bad);
        joint.Create();
        ASSERT_NE(joint.GetKitJoint(), nullptr);
        // The joint had its reset description, with a strength of 2, before the bad value was set.
        // Finding 2 again means the refused description was dropped as a whole and not partly
        // taken over.
        EXPECT_EQ(DistanceDesc(joint).spring.spring, 2.0f);
        EXPECT_TRUE(log.HasMessageContaining("the joint description is not valid")) << log.ConsoleText();
        for (int step = 0; step < 10; ++step)
            manager->FixedUpdate();
        const Vector3f position = joint.QueryComponent<Rigidbody>()->GetPosition();
        EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
    }
}
} // namespace

#include "Runtime/Physics/CharacterJoint.h"

namespace
{
// Multiplies in the same order as the hinge test's expected values. The results are compared to
// within a few units of float rounding, so another order could differ in the last digits. 70
// degrees give about 1.2217.
float Radians(float degrees)
{
    return degrees / 360.0f * 2.0f * kPi;
}

// The six-axis description a character joint gives: linear motions locked, angular ones limited;
// its reset limits and drives; twist limits given the wrong way round exchanged, each side keeping
// its own values; the swing limits as they are.
TEST_F(JointTest, CharacterSettingsBecomeTheSixAxisDescription)
{
    CharacterJoint& reset = Add<CharacterJoint>("reset");
    Scene().Track(*reset.QueryComponent<Rigidbody>());
    reset.Create();
    const PhysicsKit::D6JointDesc desc = D6Desc(reset);
    for (uint32_t motion : {desc.xMotion, desc.yMotion, desc.zMotion})
        EXPECT_EQ(motion, uint32_t(PhysicsKit::kD6MotionLocked));
    // The motions are limited, not free, even for the second swing, whose limit of 0 then holds it
    // in place.
    for (uint32_t motion : {desc.swing1Motion, desc.swing2Motion, desc.twistMotion})
        EXPECT_EQ(motion, uint32_t(PhysicsKit::kD6MotionLimited));
    EXPECT_FLOAT_EQ(desc.twistLimit.low.value, Radians(-20));
    EXPECT_FLOAT_EQ(desc.twistLimit.high.value, Radians(70));
    EXPECT_FLOAT_EQ(desc.swing1Limit.value, Radians(40));
    EXPECT_EQ(desc.swing2Limit.value, 0.0f);
    for (const PhysicsKit::JointLimitSoftDesc* limit : {&desc.twistLimit.low, &desc.twistLimit.high, &desc.swing1Limit, &desc.swing2Limit})
        EXPECT_TRUE(limit->restitution == 0.0f && limit->spring == 0.0f && limit->damping == 0.0f);
    for (const PhysicsKit::JointDriveDesc* drive : {&desc.swingDrive, &desc.twistDrive, &desc.slerpDrive})
    {
        EXPECT_EQ(drive->driveType, 0u);
        EXPECT_EQ(drive->spring, 50.0f);
        EXPECT_EQ(drive->damping, 5.0f);
        EXPECT_EQ(drive->forceLimit, 20.0f);
    }
    EXPECT_EQ(desc.flags, 1u);
    // Made at rest, unturned: the drive's orientation is none.
    EXPECT_NEAR(std::fabs(desc.driveOrientation.w), 1.0f, 1e-6f);
    EXPECT_EQ(reset.GetDriveReferenceRotation(), Quaternionf(0, 0, 0, 1));

    CharacterJoint& exchanged = Add<CharacterJoint>("exchanged");
    Scene().Track(*exchanged.QueryComponent<Rigidbody>());
    // The order is limit, bounciness, spring, damper. The low side gets 30 and the high side -30,
    // so after the exchange the kit's low limit is -30 degrees with 0.2, 3 and 4, the values
    // written with it.
    exchanged.m_LowTwistLimit = {30.0f, 0.1f, 1.0f, 2.0f};
    exchanged.m_HighTwistLimit = {-30.0f, 0.2f, 3.0f, 4.0f};
    exchanged.m_Swing1Limit = {15.0f, 0.3f, 5.0f, 6.0f};
    exchanged.Create();
    const PhysicsKit::D6JointDesc turned = D6Desc(exchanged);
    EXPECT_NEAR(turned.twistLimit.low.value, -0.5236f, 1e-4f);
    EXPECT_EQ(turned.twistLimit.low.restitution, 0.2f);
    EXPECT_EQ(turned.twistLimit.low.spring, 3.0f);
    EXPECT_EQ(turned.twistLimit.low.damping, 4.0f);
    EXPECT_NEAR(turned.twistLimit.high.value, 0.5236f, 1e-4f);
    EXPECT_EQ(turned.twistLimit.high.restitution, 0.1f);
    EXPECT_EQ(turned.twistLimit.high.damping, 2.0f);
    EXPECT_FLOAT_EQ(turned.swing1Limit.value, Radians(15));
    EXPECT_EQ(turned.swing1Limit.restitution, 0.3f);
    EXPECT_EQ(turned.swing1Limit.damping, 6.0f);
}

// Limits in degrees as given and as they must be after clamping. The same clamped values are used
// twice, in radians for the kit and in degrees for the component.
struct CharacterClampCase
{
    float lowTwist, highTwist, swing1, swing2;
    float clampedLow, clampedHigh, clampedSwing1, clampedSwing2;
};

// The consistency check, and every making of the joint, clamp the twist limits to [-180, 180] and the
// swing limits to [0, 180]; a swing axis along the joint's axis is replaced by one across it, and the
// joint is still made.
TEST_F(JointTest, CharacterLimitsAreClampedAndASwingAxisAlongTheAxisIsReplaced)
{
    // The first row passes a bound at all four places: -200 and 200 become -180 and 180, a swing
    // of -10 becomes 0 and one of 250 becomes 180. The second lies inside and must come through
    // unchanged.
    const CharacterClampCase cases[] = {
        {-200.0f, 200.0f, -10.0f, 250.0f, -180.0f, 180.0f, 0.0f, 180.0f},
        {-20.0f, 70.0f, 40.0f, 0.0f, -20.0f, 70.0f, 40.0f, 0.0f},
        {-20.0f, 70.0f, -30.0f, -5.0f, -20.0f, 70.0f, 0.0f, 0.0f}, // negative swings hold, never free
    };
    for (const CharacterClampCase& c : cases)
    {
        CharacterJoint& joint = Add<CharacterJoint>("clamped");
        Scene().Track(*joint.QueryComponent<Rigidbody>());
        joint.m_LowTwistLimit.limit = c.lowTwist;
        joint.m_HighTwistLimit.limit = c.highTwist;
        joint.m_Swing1Limit.limit = c.swing1;
        joint.m_Swing2Limit.limit = c.swing2;
        // Made before any check, the kit description already has the clamped limits.
        joint.Create();
        const PhysicsKit::D6JointDesc made = D6Desc(joint);
        EXPECT_FLOAT_EQ(made.twistLimit.low.value, Radians(c.clampedLow));
        EXPECT_FLOAT_EQ(made.twistLimit.high.value, Radians(c.clampedHigh));
        EXPECT_FLOAT_EQ(made.swing1Limit.value, Radians(c.clampedSwing1));
        EXPECT_FLOAT_EQ(made.swing2Limit.value, Radians(c.clampedSwing2));
        // After this call the component's own fields hold the clamped values as well. They are
        // compared exactly, because clamping replaces a value with the bound itself and calculates
        // nothing.
        joint.CheckConsistency();
        EXPECT_EQ(joint.m_LowTwistLimit.limit, c.clampedLow);
        EXPECT_EQ(joint.m_HighTwistLimit.limit, c.clampedHigh);
        EXPECT_EQ(joint.m_Swing1Limit.limit, c.clampedSwing1);
        EXPECT_EQ(joint.m_Swing2Limit.limit, c.clampedSwing2);
    }

    CharacterJoint& along = Add<CharacterJoint>("along");
    Scene().Track(*along.QueryComponent<Rigidbody>());
    along.SetAxis(Vector3f(0, 1, 0));
    // Parallel to the axis and of another length, so the case covers a dependence that comparing
    // the two vectors for equality would miss.
    along.SetSwingAxis(Vector3f(0, 2, 0));
    along.Create();
    const PhysicsKit::D6JointDesc desc = D6Desc(along);
    ExpectVec(desc.localAxis[0], Vector3f(0, 1, 0));
    const PhysicsKit::Vec3 n = desc.localNormal[0];
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f);
    EXPECT_NEAR(n.y, 0.0f, 1e-5f);
}

// The angle of a rotation about one axis, in degrees.
float TurnedDegrees(const Quaternionf& rotation)
{
    // w is the cosine of half the angle: 0.9659 is cos 15 and gives 30 degrees. fabs treats q and
    // -q alike and keeps the result within 0 to 180. min guards acos, which returns NaN if
    // rounding has pushed w just above 1. The direction of the turn is lost.
    return 2.0f * std::acos(std::min(1.0f, std::fabs(rotation.w))) * 360.0f / (2.0f * kPi);
}

// Shares the building of the test box, so the limit test and the comparison with raw Bullet run on
// the same kind of joint.
class CharacterJointTest : public JointTest
{
protected:
    // A box tied to the world by a character joint (twist axis X, swing axis Y, swing 1 at 30),
    // its collider added before or after the joint is made, then spun.
    Rigidbody& AddSpunBox(const char* name, const Vector3f& place, bool colliderFirst, const Vector3f& spin)
    {
        // The body is added first so that the collider can be put on its object before or after
        // the joint. A collider can change the body's mass properties, and the joint has to behave
        // the same in either order.
        Rigidbody& body = Add<Rigidbody>(name, place);
        if (colliderFirst)
            AddTo<BoxCollider>(body.GetGameObject());
        CharacterJoint& joint = AddTo<CharacterJoint>(body.GetGameObject());
        joint.SetAxis(Vector3f(1, 0, 0));
        joint.SetSwingAxis(Vector3f(0, 1, 0));
        // The twist limits are not touched, so they stay at the reset values of -20 and 70
        // degrees, which the tests using this box rely on.
        joint.m_Swing1Limit.limit = 30.0f;
        joint.Create();
        if (!colliderFirst)
            AddTo<BoxCollider>(body.GetGameObject());
        // The spin is given last, when joint and collider are in place, so that neither of them is
        // added to a body already in motion.
        body.SetAngularVelocity(spin);
        return body;
    }
};

// Spun about the swing axis and about the twist axis, a body tied to the world by a character joint
// turns until its limit and never past it.
TEST_F(CharacterJointTest, SwingAndTwistNeverPassTheirLimits)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    struct Spin
    {
        const char* name;
        Vector3f angularVelocity;
        float limit; // degrees
    };
    // Each spin is about one axis, so the total turn can be compared with that axis's limit. The
    // twist is positive and so runs to the high limit of 70, not to the low one of -20.
    const Spin spins[] = {{"swing", Vector3f(0, 3, 0), 30.0f}, {"twist", Vector3f(3, 0, 0), 70.0f}};
    float x = 0.0f;
    for (const Spin& spin : spins)
    {
        SCOPED_TRACE(spin.name);
        // Apart from the bodies before it: boxes made in one place would push each other away.
        Rigidbody& body = AddSpunBox(spin.name, Vector3f(x += 5.0f, 10, 0), true, spin.angularVelocity);
        float farthest = 0.0f;
        for (int step = 0; step < 200; ++step)
        {
            manager->FixedUpdate();
            // Keeps the largest angle of the whole run, because the body may swing back from its
            // limit and its final angle would not show an overshoot.
            farthest = std::max(farthest, TurnedDegrees(body.GetRotation()));
        }
        // The solver may let the body pass the limit slightly, so 2 degrees are allowed beyond it.
        // The lower bound makes sure the body reached the limit and was not stopped long before.
        EXPECT_LT(farthest, spin.limit + 2.0f);
        EXPECT_GT(farthest, spin.limit - 5.0f);
    }
}

TEST_F(JointTest, AStoredCharacterJointReadsBackItsSwingAxisAndLimits)
{
    CharacterJoint& stored = Add<CharacterJoint>("stored character");
    Scene().Track(*stored.QueryComponent<Rigidbody>());
    stored.SetAxis(Vector3f(0, 0, 1));
    stored.SetSwingAxis(Vector3f(1, 0, 0));
    // The values differ between the four limits wherever it matters, so two limits stored or read
    // in exchanged places would not compare equal below.
    stored.m_LowTwistLimit = {-45.0f, 0.5f, 1.0f, 2.0f};
    stored.m_HighTwistLimit = {45.0f, 0.25f, 3.0f, 4.0f};
    stored.m_Swing1Limit = {20.0f, 0.0f, 5.0f, 6.0f};
    stored.m_Swing2Limit = {10.0f, 0.75f, 7.0f, 8.0f};
    CharacterJoint& read = Scene().MakeDetached<CharacterJoint>();
    ovrintest::ReadObject(read, ovrintest::WriteObject(stored));
    EXPECT_EQ(read.GetAxis(), Vector3f(0, 0, 1));
    EXPECT_EQ(read.GetSwingAxis(), Vector3f(1, 0, 0));
    // The pairs hold pointers, so the loop compares the joints' own fields; listing them together
    // keeps the four checks the same for each limit.
    for (const auto& [got, want] : {std::pair{&read.m_LowTwistLimit, &stored.m_LowTwistLimit},
                                    std::pair{&read.m_HighTwistLimit, &stored.m_HighTwistLimit},
                                    std::pair{&read.m_Swing1Limit, &stored.m_Swing1Limit},
                                    std::pair{&read.m_Swing2Limit, &stored.m_Swing2Limit}})
        EXPECT_TRUE(got->limit == want->limit && got->bounciness == want->bounciness && got->spring == want->spring &&
                    got->damper == want->damper);
}
} // namespace

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

namespace
{
// The spin, whether the collider comes first, and whether the limits are lifted. Together the rows
// cover both collider orders with limited and with free motions.
struct CharacterSpinCase
{
    const char* name;
    Vector3f angularVelocity;
    bool colliderFirst; // the collider comes before the joint is made, or after
    bool angularFree;   // the three angular motions freed: a plain ball and socket
};

// Spun about its twist axis or its swing axis, or tumbling with its angular motions freed, a body on
// a character joint turns step by step as the same Bullet six-axis constraint set up directly turns
// its body (same frames, limits and rotation order), whether its collider came before or after the
// joint, and stays on its anchor.
TEST_F(CharacterJointTest, TurnsAsTheSameRawBulletSixAxisConstraintDoes)
{
    manager->SetGravity(Vector3f(0, 0, 0));
    const CharacterSpinCase cases[] = {
        {"twist, collider first", Vector3f(3, 0, 0), true, false},
        {"twist, collider after", Vector3f(3, 0, 0), false, false},
        {"swing, collider first", Vector3f(0, 3, 0), true, false},
        {"twist backwards, collider after", Vector3f(-2, 0, 0), false, false},
        {"tumbling free, collider first", Vector3f(1, 2, 3), true, true},
        {"tumbling free, collider after", Vector3f(1, 2, 3), false, true},
    };
    float x = 0.0f;
    for (const CharacterSpinCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Vector3f place(x += 5.0f, 50, 0);
        Rigidbody& body = AddSpunBox(c.name, place, c.colliderFirst, c.angularVelocity);
        if (c.angularFree)
        {
            // The character joint itself asks for limited angular motions, so free ones are set by
            // editing the kit's description. The rest of it is read back first and loaded
            // unchanged, and no Create follows that would describe the joint from its component
            // again.
            PhysicsKit::Joint& kitJoint = *body.QueryComponent<CharacterJoint>()->GetKitJoint();
            PhysicsKit::D6JointDesc desc;
            kitJoint.SaveToDesc(desc);
            desc.twistMotion = desc.swing1Motion = desc.swing2Motion = PhysicsKit::kD6MotionFree;
            ASSERT_TRUE(kitJoint.LoadFromDesc(desc));
        }

        physicstest::RawBulletPyramid raw({{place.x, place.y, place.z}}, 0.0f, *GetPhysicsSDK());
        btRigidBody& rawBody = *raw.bodies[0];
        // The body's frame is the identity and the world's frame sits at the body's starting
        // place, unturned, so the constraint starts without error. RO_XYZ sets the order in which
        // the angles are taken apart, which has to match for the limits to mean the same.
        btGeneric6DofSpring2Constraint rawJoint(rawBody, btTypedConstraint::getFixedBody(), btTransform::getIdentity(),
                                                btTransform(btQuaternion(0, 0, 0, 1), rawBody.getWorldTransform().getOrigin()),
                                                RO_XYZ);
        rawJoint.setLinearLowerLimit(btVector3(0, 0, 0));
        rawJoint.setLinearUpperLimit(btVector3(0, 0, 0));
        // Bullet's free range: lower above upper.
        rawJoint.setAngularLowerLimit(c.angularFree ? btVector3(1, 1, 1) : btVector3(Radians(-20), -Radians(30), 0));
        rawJoint.setAngularUpperLimit(c.angularFree ? btVector3(-1, -1, -1) : btVector3(Radians(70), Radians(30), 0));
        raw.world.addConstraint(&rawJoint, true);
        rawBody.setAngularVelocity(btVector3(c.angularVelocity.x, c.angularVelocity.y, c.angularVelocity.z));
        // Sixty steps are 1.2 seconds. At 3 radians a second the twist needs about 0.41 seconds to
        // reach 70 degrees, some 21 steps, so the comparison covers the free turning, the meeting
        // with the limit and what follows.
        for (int step = 0; step < 60; ++step)
        {
            manager->FixedUpdate();
            raw.Step(0.02f);
            SCOPED_TRACE(step);
            const Vector3f w = body.GetAngularVelocity();
            const btVector3 rawW = rawBody.getAngularVelocity();
            ASSERT_NEAR(w.x, rawW.x(), 1e-3f);
            ASSERT_NEAR(w.y, rawW.y(), 1e-3f);
            ASSERT_NEAR(w.z, rawW.z(), 1e-3f);
            const btQuaternion r = rawBody.getWorldTransform().getRotation();
            ASSERT_NEAR(TurnedDegrees(body.GetRotation()), TurnedDegrees(Quaternionf(r.x(), r.y(), r.z(), r.w())), 0.05f);
            // The anchor is at the body's centre, so turning must not move the body at all; drift
            // from the starting place would mean the locked linear motions gave way.
            ASSERT_LT(Magnitude(body.GetPosition() - place), 1e-3f);
        }
        // Taken out before the constraint goes out of scope at the end of this pass, since the raw
        // world still holds a pointer to it.
        raw.world.removeConstraint(&rawJoint);
    }
}
} // namespace
