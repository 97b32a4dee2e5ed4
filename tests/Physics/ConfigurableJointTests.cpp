// The configurable joint: the six-axis description it hands the kit field by field, its frame in
// local or world space, swapped bodies keeping their frames, its stored form, and its motions and
// limits against the same Bullet six-axis constraint set up directly.

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/Rigidbody.h"
#include "tests/Physics/PhysicsTestSupport.h"
#include "tests/Physics/RawBulletPyramid.h"
#include "tests/Support/LogCapture.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kFloatMax = std::numeric_limits<float>::max();

// The joint's angles are in degrees and the kit's in radians: 5 becomes 0.0873 and 90 becomes
// 1.5708.
float Radians(float degrees)
{
    return degrees / 360.0f * 2.0f * kPi;
}

void ExpectVec(const PhysicsKit::Vec3& v, const Vector3f& expected)
{
    EXPECT_NEAR(v.x, expected.x, 1e-5f);
    EXPECT_NEAR(v.y, expected.y, 1e-5f);
    EXPECT_NEAR(v.z, expected.z, 1e-5f);
}

void ExpectDrive(const PhysicsKit::JointDriveDesc& drive, uint32_t type, float spring, float damping, float forceLimit)
{
    EXPECT_EQ(drive.driveType, type);
    EXPECT_EQ(drive.spring, spring);
    EXPECT_EQ(drive.damping, damping);
    EXPECT_EQ(drive.forceLimit, forceLimit);
}

class ConfigurableJointTest : public physicstest::PhysicsTest
{
protected:
    // A body with a configurable joint, added as the engine adds one (the body first, by requirement).
    ConfigurableJoint& AddJoint(const char* name, const Vector3f& position = Vector3f(0, 0, 0))
    {
        // Adding the joint brings its Rigidbody along. That body did not come through Add, so it
        // is handed to the scene's Track separately.
        ConfigurableJoint& joint = Add<ConfigurableJoint>(name, position);
        Rigidbody* body = joint.QueryComponent<Rigidbody>();
        // gtest's ASSERT macros return without a value and cannot be used here, where a reference
        // is returned; so the failure is recorded and a null body is skipped.
        EXPECT_NE(body, nullptr);
        if (body != nullptr)
            Scene().Track(*body);
        return joint;
    }
    // Reads the description back out of the live kit joint, so the checks see what the kit holds
    // and not the component's fields. Without a kit joint it records a failure and returns a
    // default description, so the caller's checks still run.
    static PhysicsKit::D6JointDesc KitDesc(const Joint& joint)
    {
        PhysicsKit::D6JointDesc desc;
        EXPECT_NE(joint.GetKitJoint(), nullptr);
        if (joint.GetKitJoint() != nullptr)
            joint.GetKitJoint()->SaveToDesc(desc);
        return desc;
    }
};

// One row of the settings table: set writes the component's fields, check compares what the kit
// then holds. Both are plain function pointers, so the lambdas given for them cannot capture, and
// helpers such as ExpectDrive have to be free functions.
struct DescriptionCase
{
    const char* name;
    void (*set)(ConfigurableJoint& joint);
    void (*check)(const PhysicsKit::D6JointDesc& desc);
};

TEST_F(ConfigurableJointTest, SettingsBecomeTheSixAxisDescription)
{
    // The second row, all six locked, is used again by its index after the loop to compare with a
    // fixed joint; a row put in before it would change what that comparison tests.
    const DescriptionCase cases[] = {
        {"the reset values", [](ConfigurableJoint&) {},
         [](const PhysicsKit::D6JointDesc& d) {
             for (uint32_t motion : {d.xMotion, d.yMotion, d.zMotion, d.twistMotion, d.swing1Motion, d.swing2Motion})
                 EXPECT_EQ(motion, uint32_t(PhysicsKit::kD6MotionFree));
             for (const PhysicsKit::JointLimitSoftDesc* limit :
                  {&d.linearLimit, &d.swing1Limit, &d.swing2Limit, &d.twistLimit.low, &d.twistLimit.high})
                 EXPECT_TRUE(limit->value == 0 && limit->restitution == 0 && limit->spring == 0 && limit->damping == 0);
             for (const PhysicsKit::JointDriveDesc* drive :
                  {&d.xDrive, &d.yDrive, &d.zDrive, &d.swingDrive, &d.twistDrive, &d.slerpDrive})
                 ExpectDrive(*drive, 0, 0, 0, kFloatMax);
             EXPECT_EQ(d.projectionMode, 0u);
             EXPECT_FLOAT_EQ(d.projectionDistance, 0.1f);
             EXPECT_FLOAT_EQ(d.projectionAngle, Radians(5));
             EXPECT_EQ(d.flags, 0u);
             ExpectVec(d.drivePosition, Vector3f(0, 0, 0));
             EXPECT_EQ(d.driveOrientation.w, 1.0f);
         }},
        {"all six locked: the motions of a fixed joint",
         [](ConfigurableJoint& j) {
             j.m_XMotion = j.m_YMotion = j.m_ZMotion = 0;
             j.m_AngularXMotion = j.m_AngularYMotion = j.m_AngularZMotion = 0;
         },
         [](const PhysicsKit::D6JointDesc& d) {
             for (uint32_t motion : {d.xMotion, d.yMotion, d.zMotion, d.twistMotion, d.swing1Motion, d.swing2Motion})
                 EXPECT_EQ(motion, uint32_t(PhysicsKit::kD6MotionLocked));
         }},
        {"each motion to its own kit motion",
         [](ConfigurableJoint& j) {
             // Within each group the three values differ, so two crossed motions show up. The
             // angular names change on the way: X becomes twist, Y swing 1 and Z swing 2.
             j.m_XMotion = 1, j.m_YMotion = 0, j.m_ZMotion = 2;
             j.m_AngularXMotion = 0, j.m_AngularYMotion = 1, j.m_AngularZMotion = 2;
         },
         [](const PhysicsKit::D6JointDesc& d) {
             EXPECT_EQ(d.xMotion, 1u);
             EXPECT_EQ(d.yMotion, 0u);
             EXPECT_EQ(d.zMotion, 2u);
             EXPECT_EQ(d.twistMotion, 0u);
             EXPECT_EQ(d.swing1Motion, 1u);
             EXPECT_EQ(d.swing2Motion, 2u);
         }},
        {"twist limits the wrong way round are exchanged with their values",
         [](ConfigurableJoint& j) {
             // The low limit is 45 degrees and the high one -45. The whole limits change places,
             // not just their angles: the kit's low limit is -0.7854 radians with the restitution
             // 0.2, spring 3 and damping 4 that were stored with the high one.
             j.m_LowAngularXLimit = {45.0f, 0.1f, 1.0f, 2.0f};
             j.m_HighAngularXLimit = {-45.0f, 0.2f, 3.0f, 4.0f};
         },
         [](const PhysicsKit::D6JointDesc& d) {
             EXPECT_NEAR(d.twistLimit.low.value, -0.7854f, 1e-4f);
             EXPECT_EQ(d.twistLimit.low.restitution, 0.2f);
             EXPECT_EQ(d.twistLimit.low.spring, 3.0f);
             EXPECT_EQ(d.twistLimit.low.damping, 4.0f);
             EXPECT_NEAR(d.twistLimit.high.value, 0.7854f, 1e-4f);
             EXPECT_EQ(d.twistLimit.high.restitution, 0.1f);
             EXPECT_EQ(d.twistLimit.high.spring, 1.0f);
             EXPECT_EQ(d.twistLimit.high.damping, 2.0f);
         }},
        {"the linear limit in world units, the swing limits in radians",
         [](ConfigurableJoint& j) {
             // A distance goes over as it is, 2 stays 2, while 10 and 20 degrees become 0.1745 and
             // 0.3491 radians. The four values in a limit are the limit, bounciness, spring and
             // damper; the kit calls the last three restitution, spring and damping.
             j.m_LinearLimit = {2.0f, 0.5f, 6.0f, 7.0f};
             j.m_AngularYLimit = {10.0f, 0.25f, 8.0f, 9.0f};
             j.m_AngularZLimit = {20.0f, 0.75f, 10.0f, 11.0f};
         },
         [](const PhysicsKit::D6JointDesc& d) {
             EXPECT_EQ(d.linearLimit.value, 2.0f);
             EXPECT_EQ(d.linearLimit.restitution, 0.5f);
             EXPECT_EQ(d.linearLimit.damping, 7.0f);
             EXPECT_FLOAT_EQ(d.swing1Limit.value, Radians(10));
             EXPECT_EQ(d.swing1Limit.spring, 8.0f);
             EXPECT_FLOAT_EQ(d.swing2Limit.value, Radians(20));
             EXPECT_EQ(d.swing2Limit.restitution, 0.75f);
         }},
        {"each drive to its kit drive; mode 0 still sends its values",
         [](ConfigurableJoint& j) {
             // In each initialiser the mode comes first, then spring, damper and maximum force.
             // Those last three run from 1 to 18 over the six drives without repeating, so a value
             // that lands in the wrong drive or field is found. The YZ drive becomes the kit's
             // swing drive and the X drive its twist drive.
             j.m_XDrive = {0, 1.0f, 2.0f, 3.0f};
             j.m_YDrive = {1, 4.0f, 5.0f, 6.0f};
             j.m_ZDrive = {2, 7.0f, 8.0f, 9.0f};
             j.m_AngularYZDrive = {3, 10.0f, 11.0f, 12.0f};
             j.m_AngularXDrive = {1, 13.0f, 14.0f, 15.0f};
             j.m_SlerpDrive = {2, 16.0f, 17.0f, 18.0f};
         },
         [](const PhysicsKit::D6JointDesc& d) {
             ExpectDrive(d.xDrive, 0, 1, 2, 3);
             ExpectDrive(d.yDrive, 1, 4, 5, 6);
             ExpectDrive(d.zDrive, 2, 7, 8, 9);
             ExpectDrive(d.swingDrive, 3, 10, 11, 12);
             ExpectDrive(d.twistDrive, 1, 13, 14, 15);
             ExpectDrive(d.slerpDrive, 2, 16, 17, 18);
             EXPECT_EQ(d.flags, 0u); // the slerp drive is copied without its flag
         }},
        {"a rotation drive mode other than 0 sets the slerp flag",
         [](ConfigurableJoint& j) {
             // The flag comes from the mode and not from the slerp values, which the row before
             // also sends with flags left at 0.
             j.m_RotationDriveMode = 1;
             j.m_SlerpDrive = {1, 2.0f, 3.0f, 4.0f};
         },
         [](const PhysicsKit::D6JointDesc& d) {
             EXPECT_EQ(d.flags, 1u);
             ExpectDrive(d.slerpDrive, 1, 2, 3, 4);
         }},
        {"projection and targets",
         [](ConfigurableJoint& j) {
             j.m_ProjectionMode = 1;
             j.m_ProjectionDistance = 0.5f;
             j.m_ProjectionAngle = 90.0f;
             j.m_TargetPosition = Vector3f(1, 2, 3);
             j.m_TargetRotation = Quaternionf(0, 0.6f, 0, 0.8f);
             j.m_TargetVelocity = Vector3f(4, 5, 6);
             j.m_TargetAngularVelocity = Vector3f(7, 8, 9);
         },
         [](const PhysicsKit::D6JointDesc& d) {
             EXPECT_EQ(d.projectionMode, 1u);
             EXPECT_EQ(d.projectionDistance, 0.5f);
             EXPECT_FLOAT_EQ(d.projectionAngle, kPi / 2);
             ExpectVec(d.drivePosition, Vector3f(1, 2, 3));
             EXPECT_EQ(d.driveOrientation.y, 0.6f);
             EXPECT_EQ(d.driveOrientation.w, 0.8f);
             ExpectVec(d.driveLinearVelocity, Vector3f(4, 5, 6));
             ExpectVec(d.driveAngularVelocity, Vector3f(7, 8, 9));
         }},
    };
    for (const DescriptionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConfigurableJoint& joint = AddJoint(c.name);
        // The settings are plain field writes; Create carries them over to the kit. It is called
        // twice because making a joint and loading a live one both have to give the same
        // description.
        c.set(joint);
        joint.Create();
        c.check(KitDesc(joint));
        // A second Create loads the same values into the live kit joint.
        const PhysicsKit::Joint* first = joint.GetKitJoint();
        joint.Create();
        EXPECT_EQ(joint.GetKitJoint(), first);
        c.check(KitDesc(joint));
    }

    // All locked, the configurable joint gives the motions a fixed joint gives.
    FixedJoint& fixed = Add<FixedJoint>("fixed");
    Scene().Track(*fixed.QueryComponent<Rigidbody>());
    fixed.Create();
    ConfigurableJoint& locked = AddJoint("locked");
    cases[1].set(locked);
    locked.Create();
    // Both descriptions are read back from the kit, and just the six motions are compared; limits,
    // drives and projection are left out.
    const PhysicsKit::D6JointDesc a = KitDesc(fixed), b = KitDesc(locked);
    EXPECT_TRUE(a.xMotion == b.xMotion && a.yMotion == b.yMotion && a.zMotion == b.zMotion &&
                a.twistMotion == b.twistMotion && a.swing1Motion == b.swing1Motion && a.swing2Motion == b.swing2Motion);
}

struct FrameCase
{
    const char* name;
    bool worldSpace;
    Vector3f worldAxis, worldNormal;
};

// The game object is turned a quarter about Y. In local space the axis and secondary axis turn with
// it; in world space they stay as given, orthonormalised.
TEST_F(ConfigurableJointTest, TheFrameTurnsWithTheObjectUnlessConfiguredInWorldSpace)
{
    // Both rows put in the axis (0, 0, 2) and the secondary axis (0, 1, 1). Normalised, the axis
    // is (0, 0, 1); taking its part out of the secondary axis leaves (0, 1, 0). The quarter turn
    // about Y carries +Z to +X, so the local row expects (1, 0, 0), while the normal lies on the
    // turning axis and is the same in both.
    const FrameCase cases[] = {
        {"local", false, Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {"world", true, Vector3f(0, 0, 1), Vector3f(0, 1, 0)},
    };
    for (const FrameCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConfigurableJoint& joint = AddJoint(c.name, Vector3f(3, 0, 0));
        // A turn by 90 degrees about Y: sine and cosine of the half angle, 45 degrees, are both
        // the square root of 0.5.
        joint.QueryComponent<Transform>()->SetRotation(Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
        joint.m_ConfiguredInWorldSpace = c.worldSpace;
        joint.SetAxis(Vector3f(0, 0, 2));
        joint.SetSecondaryAxis(Vector3f(0, 1, 1)); // not yet orthogonal to the axis
        // Turned, (0, 0, 1) becomes (1, 0, 0), and with the object at x = 3 the world anchor is
        // (4, 0, 0) in both rows.
        joint.SetAnchor(Vector3f(0, 0, 1));
        Vector3f anchor, axis, normal;
        joint.CalculateGlobalFrame(anchor, axis, normal);
        EXPECT_LT(Magnitude(axis - c.worldAxis), 1e-5f);
        EXPECT_LT(Magnitude(normal - c.worldNormal), 1e-5f);
        EXPECT_LT(Magnitude(anchor - Vector3f(4, 0, 0)), 1e-5f); // the anchor always turns with the object
        joint.Create();
        // Tied to the world: slot 1 holds the frame in world space.
        const PhysicsKit::D6JointDesc desc = KitDesc(joint);
        ExpectVec(desc.localAxis[1], c.worldAxis);
        ExpectVec(desc.localNormal[1], c.worldNormal);
    }
}

// With the bodies swapped the connected body is the kit's first actor and each frame goes with its
// body: on the making, on a second Create from the live joint, and when a setter changes the frame.
TEST_F(ConfigurableJointTest, SwappedBodiesKeepEachFrameWithItsBody)
{
    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap ? "swapped" : "in order");
        ConfigurableJoint& joint = AddJoint(swap ? "swapped" : "in order", Vector3f(swap ? 10.0f : 0.0f, 0, 0));
        Rigidbody& own = *joint.QueryComponent<Rigidbody>();
        Rigidbody& other = Add<Rigidbody>("other", own.GetPosition() + Vector3f(0, 5, 0));
        joint.SetConnectedBody(&other);
        joint.SetAnchor(Vector3f(0, 1, 0));
        joint.SetAxis(Vector3f(1, 0, 0));
        joint.m_SwapBodies = swap;
        joint.Create();
        // The joint's own body is the kit's actor 0 in order and actor 1 when swapped. The checks
        // below go through these two indices, so both rounds expect the same frame for the same
        // body.
        const int ownSlot = swap ? 1 : 0, otherSlot = 1 - ownSlot;
        // Pass 0 reads the joint as first made, pass 1 after the Create at the end of pass 0. That
        // Create starts from the live joint, whose slots are already swapped; exchanging them a
        // second time would put each frame on the wrong body.
        for (int pass = 0; pass < 2; ++pass)
        {
            SCOPED_TRACE(pass);
            const PhysicsKit::D6JointDesc desc = KitDesc(joint);
            EXPECT_EQ(desc.actor[ownSlot], own.GetActor());
            EXPECT_EQ(desc.actor[otherSlot], other.GetActor());
            ExpectVec(desc.localAnchor[ownSlot], Vector3f(0, 1, 0));
            // The anchor is 1 above the joint's own body and the other body is 5 above it, so in
            // the other's space the same point is at 1 - 5 = -4.
            ExpectVec(desc.localAnchor[otherSlot], Vector3f(0, -4, 0));
            ExpectVec(desc.localAxis[ownSlot], Vector3f(1, 0, 0));
            ExpectVec(desc.localNormal[ownSlot], Vector3f(0, 1, 0));
            joint.Create();
        }
        // The other body is turned: a new secondary axis reaches both frames, each in its body's space.
        other.GetGameObject().QueryComponent<Transform>()->SetRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)));
        // No Create follows: the setter itself has to bring the new frame to the live kit joint.
        joint.SetSecondaryAxis(Vector3f(0, 0, 1));
        const PhysicsKit::D6JointDesc turned = KitDesc(joint);
        ExpectVec(turned.localNormal[ownSlot], Vector3f(0, 0, 1));
        ExpectVec(turned.localNormal[otherSlot], Vector3f(0, 0, 1));
        // The joint's axis is still world X. Seen from a body turned 90 degrees about Z, world X
        // lies along -Y, while Z, the turning axis, is the same for both bodies.
        ExpectVec(turned.localAxis[otherSlot], Vector3f(0, -1, 0));
        ExpectVec(turned.localAnchor[ownSlot], Vector3f(0, 1, 0)); // the anchors were not recomputed
    }
}

TEST_F(ConfigurableJointTest, TheStoredJointKeepsItsFieldOrderAndReadsBackEveryField)
{
    ConfigurableJoint& stored = AddJoint("stored");
    TypeTreeNode tree;
    GenerateObjectTypeTree(stored, tree, 0);
    EXPECT_EQ(tree.m_Type, "ConfigurableJoint");
    std::vector<std::string> names;
    for (const TypeTreeNode& child : tree.m_Children)
        names.push_back(child.m_Name);
    // The whole list is compared at once, so a field added, dropped, renamed or moved fails here.
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "m_GameObject", "m_ConnectedBody", "m_Anchor", "m_Axis", "m_AutoConfigureConnectedAnchor",
                  "m_ConnectedAnchor", "m_SecondaryAxis", "m_XMotion", "m_YMotion", "m_ZMotion", "m_AngularXMotion",
                  "m_AngularYMotion", "m_AngularZMotion", "m_LinearLimit", "m_LowAngularXLimit", "m_HighAngularXLimit",
                  "m_AngularYLimit", "m_AngularZLimit", "m_TargetPosition", "m_TargetVelocity", "m_XDrive", "m_YDrive",
                  "m_ZDrive", "m_TargetRotation", "m_TargetAngularVelocity", "m_RotationDriveMode", "m_AngularXDrive",
                  "m_AngularYZDrive", "m_SlerpDrive", "m_ProjectionMode", "m_ProjectionDistance", "m_ProjectionAngle",
                  "m_ConfiguredInWorldSpace", "m_SwapBodies", "m_BreakForce", "m_BreakTorque", "m_EnableCollision"}));
    for (const TypeTreeNode& child : tree.m_Children)
    {
        if (child.m_Type == "JointDrive")
        {
            SCOPED_TRACE(child.m_Name);
            EXPECT_EQ(child.m_Version, 2);
            // Stops the test before the children are indexed below if there are not four.
            ASSERT_EQ(child.m_Children.size(), 4u);
            EXPECT_EQ(child.m_Children[0].m_Name, "mode");
            EXPECT_EQ(child.m_Children[0].m_Type, "int");
            EXPECT_EQ(child.m_Children[3].m_Name, "maximumForce");
            for (const TypeTreeNode& value : child.m_Children)
                EXPECT_EQ(value.m_MetaFlags & 0x800u, 0x800u);
        }
        if (child.m_Name == "m_TargetRotation")
        {
            EXPECT_EQ(child.m_Type, "Quaternionf");
            EXPECT_EQ(child.m_MetaFlags & 0x200000u, 0x200000u);
        }
    }

    // Many of the fields are given values here, so that one skipped by the writing or the reading
    // comes back different. m_ZMotion and m_XDrive are left alone and have to come back as 2 and
    // as a default JointDrive.
    stored.SetSecondaryAxis(Vector3f(0, 0, 1));
    stored.m_XMotion = 0, stored.m_YMotion = 1, stored.m_AngularZMotion = 0;
    stored.m_LinearLimit = {1.5f, 0.1f, 0.2f, 0.3f};
    stored.m_HighAngularXLimit = {30.0f, 0.4f, 0.5f, 0.6f};
    stored.m_AngularZLimit = {15.0f, 0.7f, 0.8f, 0.9f};
    stored.m_TargetPosition = Vector3f(1, 2, 3);
    stored.m_TargetVelocity = Vector3f(4, 5, 6);
    stored.m_YDrive = {1, 2.0f, 3.0f, 4.0f};
    stored.m_TargetRotation = Quaternionf(0.6f, 0, 0, 0.8f);
    stored.m_TargetAngularVelocity = Vector3f(7, 8, 9);
    stored.m_RotationDriveMode = 1;
    stored.m_SlerpDrive = {2, 5.0f, 6.0f, 7.0f};
    stored.m_ProjectionMode = 1;
    stored.m_ProjectionDistance = 0.25f;
    stored.m_ProjectionAngle = 12.0f;
    stored.m_ConfiguredInWorldSpace = true;
    stored.m_SwapBodies = true;
    stored.SetBreakTorque(9.0f);
    ConfigurableJoint& read = Scene().MakeDetached<ConfigurableJoint>();
    // The target is a separate, detached joint, so the values set above can reach it just through
    // the stored form.
    ovrintest::ReadObject(read, ovrintest::WriteObject(stored));
    EXPECT_EQ(read.GetSecondaryAxis(), Vector3f(0, 0, 1));
    EXPECT_TRUE(read.m_XMotion == 0 && read.m_YMotion == 1 && read.m_ZMotion == 2 && read.m_AngularZMotion == 0);
    auto sameLimit = [](const SoftJointLimit& a, const SoftJointLimit& b) {
        return a.limit == b.limit && a.bounciness == b.bounciness && a.spring == b.spring && a.damper == b.damper;
    };
    EXPECT_TRUE(sameLimit(read.m_LinearLimit, stored.m_LinearLimit));
    EXPECT_TRUE(sameLimit(read.m_HighAngularXLimit, stored.m_HighAngularXLimit));
    EXPECT_TRUE(sameLimit(read.m_AngularZLimit, stored.m_AngularZLimit));
    auto sameDrive = [](const JointDrive& a, const JointDrive& b) {
        return a.mode == b.mode && a.positionSpring == b.positionSpring && a.positionDamper == b.positionDamper &&
               a.maximumForce == b.maximumForce;
    };
    EXPECT_TRUE(sameDrive(read.m_YDrive, stored.m_YDrive));
    EXPECT_TRUE(sameDrive(read.m_SlerpDrive, stored.m_SlerpDrive));
    EXPECT_TRUE(sameDrive(read.m_XDrive, JointDrive{}));
    EXPECT_EQ(read.m_TargetPosition, Vector3f(1, 2, 3));
    EXPECT_EQ(read.m_TargetVelocity, Vector3f(4, 5, 6));
    EXPECT_EQ(read.m_TargetRotation, Quaternionf(0.6f, 0, 0, 0.8f));
    EXPECT_EQ(read.m_TargetAngularVelocity, Vector3f(7, 8, 9));
    EXPECT_EQ(read.m_RotationDriveMode, 1);
    EXPECT_EQ(read.m_ProjectionMode, 1);
    EXPECT_EQ(read.m_ProjectionDistance, 0.25f);
    EXPECT_EQ(read.m_ProjectionAngle, 12.0f);
    EXPECT_TRUE(read.m_ConfiguredInWorldSpace);
    EXPECT_TRUE(read.m_SwapBodies);
    EXPECT_EQ(read.GetBreakTorque(), 9.0f);
}

// A motion kind the kit does not know is refused with an error; the body stays finite.
TEST_F(ConfigurableJointTest, AnUnknownMotionKindIsRefusedByTheKit)
{
    manager->SetGravity(Vector3f(0, -10, 0));
    ovrintest::LogCapture log;
    ConfigurableJoint& joint = AddJoint("unknown", Vector3f(0, 5, 0));
    // 0, 1 and 2 are locked, limited and free; 7 is none of them.
    joint.m_AngularYMotion = 7;
    joint.Create();
    EXPECT_TRUE(log.HasMessageContaining("the joint description is not valid")) << log.ConsoleText();
    for (int step = 0; step < 10; ++step)
        manager->FixedUpdate();
    const Vector3f position = joint.QueryComponent<Rigidbody>()->GetPosition();
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
}

// One motion to run on both sides. The arrays hold the motion kinds for x, y, z and for twist,
// swing 1, swing 2, with 0 locked, 1 limited and 2 free. On the raw side a limit is used just
// where its kind is 1.
struct RawMotionCase
{
    const char* name;
    int32_t linear[3], angular[3];
    float linearLimit, lowTwist, highTwist, swing1, swing2; // world units and degrees
    Vector3f velocity, angularVelocity;
};

// Bullet's range for one motion: locked at 0, free as lower above upper, limited within its bounds.
void RawRange(int32_t motion, float low, float high, btScalar& lower, btScalar& upper)
{
    // Free is 1 for lower and -1 for upper: Bullet takes a lower bound above the upper as no
    // limit, whatever the two values are. Equal bounds lock the axis. A kind other than 0 and 2
    // falls through to low and high.
    lower = motion == 0 ? 0.0f : motion == 2 ? 1.0f : low;
    upper = motion == 0 ? 0.0f : motion == 2 ? -1.0f : high;
}

// A box tied to the world by a configurable joint moves step by step as a box on the same Bullet
// six-axis constraint set up directly (same frames, ranges and rotation order).
TEST_F(ConfigurableJointTest, MovesAsTheSameRawBulletSixAxisConstraintDoes)
{
    // Without gravity the motion comes just from the starting velocities and the joint.
    manager->SetGravity(Vector3f(0, 0, 0));
    const RawMotionCase cases[] = {
        {"twist free, swing 1 limited, swing 2 locked, spun", {0, 0, 0}, {2, 1, 0}, 0, 0, 0, 30, 0,
         Vector3f(0, 0, 0), Vector3f(2, 3, 1)},
        {"twist limited, swings free, tumbling", {0, 0, 0}, {1, 2, 2}, 0, -10, 25, 0, 0, Vector3f(0, 0, 0),
         Vector3f(3, 1, 2)},
        {"sliding along x within its limit", {1, 0, 0}, {0, 0, 0}, 0.5f, 0, 0, 0, 0, Vector3f(2, 1, 1),
         Vector3f(0, 0, 0)},
        {"free to slide in the plane, turning about y", {2, 0, 2}, {0, 1, 0}, 0, 0, 0, 45, 0, Vector3f(1, 0, -2),
         Vector3f(0, 2, 0)},
    };
    float x = 0.0f;
    for (const RawMotionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row gets its own place, 10 further along x than the one before, so that the boxes
        // of different rows stay clear of each other.
        const Vector3f place(x += 10.0f, 50, 0);
        ConfigurableJoint& joint = AddJoint(c.name, place);
        AddTo<BoxCollider>(joint.GetGameObject());
        // Axis X with secondary axis Y makes the joint's frame parallel to the world's, which is
        // what lets the raw constraint below use identity rotations.
        joint.SetAxis(Vector3f(1, 0, 0));
        joint.SetSecondaryAxis(Vector3f(0, 1, 0));
        joint.m_XMotion = c.linear[0], joint.m_YMotion = c.linear[1], joint.m_ZMotion = c.linear[2];
        joint.m_AngularXMotion = c.angular[0], joint.m_AngularYMotion = c.angular[1];
        joint.m_AngularZMotion = c.angular[2];
        joint.m_LinearLimit.limit = c.linearLimit;
        joint.m_LowAngularXLimit.limit = c.lowTwist;
        joint.m_HighAngularXLimit.limit = c.highTwist;
        joint.m_AngularYLimit.limit = c.swing1;
        joint.m_AngularZLimit.limit = c.swing2;
        joint.Create();
        Rigidbody& body = *joint.QueryComponent<Rigidbody>();
        body.SetVelocity(c.velocity);
        body.SetAngularVelocity(c.angularVelocity);

        physicstest::RawBulletPyramid raw({{place.x, place.y, place.z}}, 0.0f, *GetPhysicsSDK());
        btRigidBody& rawBody = *raw.bodies[0];
        // The first frame is the identity in the body's own space. The second is in the space of
        // Bullet's fixed body, that is the world, so it has to stand at the body's origin; both
        // anchors then meet at the start. RO_XYZ fixes the order in which the three angles are
        // measured, and another order would limit a combined turn differently.
        btGeneric6DofSpring2Constraint rawJoint(rawBody, btTypedConstraint::getFixedBody(), btTransform::getIdentity(),
                                                btTransform(btQuaternion(0, 0, 0, 1), rawBody.getWorldTransform().getOrigin()),
                                                RO_XYZ);
        btVector3 lowerLinear, upperLinear, lowerAngular, upperAngular;
        for (int i = 0; i < 3; ++i)
            RawRange(c.linear[i], -c.linearLimit, c.linearLimit, lowerLinear[i], upperLinear[i]);
        // The twist has its own low and high limit, -10 and 25 degrees in the second row, whereas
        // the linear limit and the swings reach equally far both ways: 30 degrees is -0.5236 to
        // 0.5236.
        RawRange(c.angular[0], Radians(c.lowTwist), Radians(c.highTwist), lowerAngular[0], upperAngular[0]);
        RawRange(c.angular[1], -Radians(c.swing1), Radians(c.swing1), lowerAngular[1], upperAngular[1]);
        RawRange(c.angular[2], -Radians(c.swing2), Radians(c.swing2), lowerAngular[2], upperAngular[2]);
        rawJoint.setLinearLowerLimit(lowerLinear);
        rawJoint.setLinearUpperLimit(upperLinear);
        rawJoint.setAngularLowerLimit(lowerAngular);
        rawJoint.setAngularUpperLimit(upperAngular);
        // The second argument turns off collisions between the two linked bodies.
        raw.world.addConstraint(&rawJoint, true);
        rawBody.setLinearVelocity(btVector3(c.velocity.x, c.velocity.y, c.velocity.z));
        rawBody.setAngularVelocity(btVector3(c.angularVelocity.x, c.angularVelocity.y, c.angularVelocity.z));
        // 60 steps of 0.02 seconds make 1.2 seconds. Both worlds take one step per round and are
        // compared after it, so a difference is reported at the step where it first passes the
        // tolerance. The raw step must be as long as the manager's fixed step, or the two would
        // drift apart.
        for (int step = 0; step < 60; ++step)
        {
            manager->FixedUpdate();
            raw.Step(0.02f);
            SCOPED_TRACE(step);
            const Vector3f p = body.GetPosition();
            const btVector3 rawP = rawBody.getWorldTransform().getOrigin();
            ASSERT_NEAR(p.x, rawP.x(), 1e-3f);
            ASSERT_NEAR(p.y, rawP.y(), 1e-3f);
            ASSERT_NEAR(p.z, rawP.z(), 1e-3f);
            const Quaternionf r = body.GetRotation();
            const btQuaternion rawR = rawBody.getWorldTransform().getRotation();
            // q and -q are the same turn.
            const float dot = r.x * rawR.x() + r.y * rawR.y() + r.z * rawR.z() + r.w * rawR.w();
            ASSERT_GT(std::fabs(dot), 1.0f - 1e-5f);
        }
        // Just the sliding row has this kind. At 2 units per second it covers 0.5 in a quarter of
        // a second, so the limit is reached early in the run; the 0.02 leaves room for a small
        // overshoot.
        if (c.linear[0] == 1)
            EXPECT_LT(std::fabs(body.GetPosition().x - place.x), c.linearLimit + 0.02f);
        // rawJoint lives on the stack and is destroyed before raw at the end of the round, so it
        // is taken out of the world first; the world holds no more than a pointer to it.
        raw.world.removeConstraint(&rawJoint);
    }
}
} // namespace
