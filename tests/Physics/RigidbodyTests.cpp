// Rigid bodies: defaults, setters and their kit effects, refused values, poses, forces, activation,
// and the manager's fixed step writing poses back parents first, with interpolation.

#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "tests/Physics/PhysicsTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using physicstest::PhysicsTest;

// Used to work out expected travel and speed by hand, so those expectations hold only while the
// manager steps by this amount.
constexpr float kFixedStep = 0.02f; // the manager's step without a time manager

// Adds to the physics fixture a way to make a box with a body in one call, and a way to reach the
// transform that the manager writes poses into. Tests compare that transform with the body's or
// actor's own pose to tell whether a write-back took place.
class RigidbodyTest : public PhysicsTest
{
protected:
    // A unit box with a body at position.
    Rigidbody& AddBoxBody(const char* name, const Vector3f& position, GameObject* parent = nullptr)
    {
        // The collider goes on first, so its shape already exists when the body is added and has
        // to be taken over by the new actor.
        BoxCollider& box = Add<BoxCollider>(name, position, parent);
        box.SetSize(Vector3f(1, 1, 1));
        return AddTo<Rigidbody>(box.GetGameObject());
    }
    // The query result is dereferenced unchecked, so the component must sit on a game object that
    // has a transform.
    Transform& TransformOf(Component& component) { return *component.QueryComponent<Transform>(); }
};

TEST_F(RigidbodyTest, ANewBodyHasTheDefaultsAndAnActorInTheMainScene)
{
    Rigidbody& body = Add<Rigidbody>("body", Vector3f(1, 2, 3));
    EXPECT_EQ(body.GetMass(), 1.0f);
    EXPECT_EQ(body.GetDrag(), 0.0f);
    EXPECT_EQ(body.GetAngularDrag(), 0.05f);
    EXPECT_TRUE(body.GetUseGravity());
    EXPECT_FALSE(body.GetIsKinematic());
    EXPECT_EQ(body.GetInterpolation(), 0);
    EXPECT_EQ(body.GetConstraints(), 0);
    EXPECT_EQ(body.GetCollisionDetectionMode(), 0);
    // Asserted rather than expected, because the lines below read through the actor.
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_TRUE(body.IsInMainScene());
    // Compares addresses: the actor has to be in the main scene itself, not merely in some scene.
    EXPECT_EQ(&body.GetActor()->GetScene(), GetPhysicsScene());
    EXPECT_EQ(body.GetPosition(), Vector3f(1, 2, 3));
    // The kit actor keeps its own copy of the damping, so the defaults must reach it even though
    // no setter was called.
    EXPECT_EQ(body.GetActor()->GetLinearDamping(), 0.0f);
    EXPECT_EQ(body.GetActor()->GetAngularDamping(), 0.05f);
}

TEST_F(RigidbodyTest, SettersKeepTheirBitsAndWakeTheBodyAsTheyShould)
{
    Rigidbody& body = Add<Rigidbody>("body");
    // Sets all eight low bits to see which survive: 0xFF is cut to 0x7E, which drops bit 0 and bit
    // 7. The kit's frozen flags use the same bit values, so one number serves both checks.
    body.SetConstraints(0xFF);
    EXPECT_EQ(body.GetConstraints(), 0x7E);
    EXPECT_EQ(body.GetActor()->GetBodyFlags() & PhysicsKit::kBodyFrozen, 0x7Eu);
    struct Row
    {
        const char* what;
        void (*change)(Rigidbody&);
        bool wakes;
    };
    // The order matters, since each row starts from the state the previous one left: 0x7E is set
    // again, then cut to 0x5E, then restored, and gravity goes off before it comes on. Giving the
    // body more freedom or gravity wakes it; repeating a value or taking freedom away lets it
    // sleep on.
    const Row rows[] = {
        {"the same constraints", [](Rigidbody& b) { b.SetConstraints(0x7E); }, false},
        {"freeze rotation Y cleared", [](Rigidbody& b) { b.SetConstraints(0x7E & ~32); }, true},
        {"a constraint added", [](Rigidbody& b) { b.SetConstraints(0x7E); }, false},
        {"gravity off", [](Rigidbody& b) { b.SetUseGravity(false); }, false},
        {"gravity on", [](Rigidbody& b) { b.SetUseGravity(true); }, true},
    };
    for (const Row& row : rows)
    {
        // Put to sleep anew for each row, so that a body found awake afterwards was woken by this
        // row's change and not by an earlier one.
        body.Sleep();
        ASSERT_TRUE(body.IsSleeping()) << row.what;
        row.change(body);
        EXPECT_EQ(!body.IsSleeping(), row.wakes) << row.what;
    }
}

TEST_F(RigidbodyTest, NonFiniteMassesAndDragsKeepTheOldValueWithAnError)
{
    Rigidbody& body = Add<Rigidbody>("body");
    // These three values differ from the defaults of 1, 0 and 0.05, so the checks at the end can
    // tell a kept value from one that was reset.
    body.SetMass(3.0f);
    body.SetDrag(0.5f);
    body.SetAngularDrag(0.25f);
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (float value : values)
    {
        // Made inside the loop, so each value is counted from zero: one message from each of the
        // three setters gives 3.
        ovrintest::LogCapture log;
        body.SetMass(value);
        body.SetDrag(value);
        body.SetAngularDrag(value);
        EXPECT_EQ(log.CountMessagesContaining("of a Rigidbody must be a finite number"), 3u) << value;
        for (const auto& entry : log.Entries())
            EXPECT_EQ(entry.instanceID, body.GetInstanceID());
    }
    EXPECT_EQ(body.GetMass(), 3.0f);
    EXPECT_EQ(body.GetDrag(), 0.5f);
    // The refused values must not have reached the actor either; its damping still matches the
    // last accepted drags.
    EXPECT_EQ(body.GetActor()->GetLinearDamping(), 0.5f);
    EXPECT_EQ(body.GetActor()->GetAngularDamping(), 0.25f);
    // A tiny stored mass is raised by the consistency check.
    body.SetMass(0.0f);
    // Zero is a finite number, so it is not a case for the finite check above; the consistency
    // check is what has to leave a mass above zero.
    body.CheckConsistency();
    EXPECT_EQ(body.GetMass() > 0.0f, true);
}

TEST_F(RigidbodyTest, StoredMassesAndDragsThatAreNotFiniteReadAsTheDefaultsWithAnError)
{
    // Detached: the stored form then names no game object for the copy to claim.
    Rigidbody& source = *CreateObjectFromCode<Rigidbody>();
    // The setters refuse non-finite values, so a bad stored form has to be made by patching bytes.
    // These three numbers are exact in binary and differ from each other, which lets each field be
    // found by its bit pattern.
    source.SetMass(3.25f);
    source.SetDrag(0.75f);
    source.SetAngularDrag(0.125f);
    const std::vector<uint8_t> written = ovrintest::WriteObject(source);
    // Finds a field by the raw bytes of its value and returns the offset of the first match. This
    // needs the stored floats to have the same byte order as those in memory.
    const auto at = [&](float value)
    {
        uint8_t pattern[4];
        std::memcpy(pattern, &value, 4);
        const auto found = std::search(written.begin(), written.end(), pattern, pattern + 4);
        EXPECT_NE(found, written.end()) << value;
        return size_t(found - written.begin());
    };
    // The offsets are taken from the untouched bytes, before any field is overwritten.
    const size_t mass = at(3.25f), drag = at(0.75f), angularDrag = at(0.125f);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<uint8_t> bytes = written;
    // Infinity goes into the mass and NaN into both drags, so both kinds of non-finite value pass
    // through the check.
    std::memcpy(bytes.data() + mass, &inf, 4);
    std::memcpy(bytes.data() + drag, &nan, 4);
    std::memcpy(bytes.data() + angularDrag, &nan, 4);
    Rigidbody& body = *CreateObjectFromCode<Rigidbody>();
    ovrintest::ReadObject(body, bytes);
    // Capturing starts after the read, so the three messages counted below come from the
    // consistency check.
    ovrintest::LogCapture log;
    body.CheckConsistency();
    EXPECT_EQ(body.GetMass(), 1.0f);
    EXPECT_EQ(body.GetDrag(), 0.0f);
    EXPECT_EQ(body.GetAngularDrag(), 0.05f);
    EXPECT_EQ(log.CountMessagesContaining("of a Rigidbody must be a finite number; the default"), 3u);
    // Other messages may be in the log as well, so the instance ID is compared just for the ones
    // about the rigid body.
    for (const auto& entry : log.Entries())
        if (entry.message.find("of a Rigidbody") != std::string::npos)
            EXPECT_EQ(entry.instanceID, body.GetInstanceID());
    // Both objects were made detached, outside the scene, so the test deletes them itself.
    Object::DeleteObject(&body);
    Object::DeleteObject(&source);
}

TEST_F(RigidbodyTest, ATriggerOnlyBodyIsAPointMassWhileASolidBoxSpreadsIt)
{
    Rigidbody& solid = AddBoxBody("solid", Vector3f(0, 0, 0));
    solid.SetMass(6.0f);
    const PhysicsKit::Vec3 boxInertia = solid.GetActor()->GetMassSpaceInertiaTensor();
    // A solid box has inertia m(y² + z²) / 12 about x. With mass 6 and unit sides that is 6 * 2 /
    // 12 = 1.
    EXPECT_NEAR(boxInertia.x, 6.0f * 2.0f / 12.0f, 1e-5f);
    EXPECT_EQ(solid.GetActor()->GetNbShapes(), 1u);
    Rigidbody& triggerBody = AddBoxBody("trigger", Vector3f(5, 0, 0));
    // Turned into a trigger before the mass is set, so the mass is applied to a body that has no
    // solid shape left.
    triggerBody.QueryComponent<BoxCollider>()->SetIsTrigger(true);
    triggerBody.SetMass(6.0f);
    const PhysicsKit::Vec3 point = triggerBody.GetActor()->GetMassSpaceInertiaTensor();
    // Without a solid shape there is no volume to spread the mass over: the tensor is exactly 1 on
    // each axis, while the actor still reports the full mass of 6.
    EXPECT_EQ(point.x, 1.0f);
    EXPECT_EQ(point.y, 1.0f);
    EXPECT_EQ(point.z, 1.0f);
    EXPECT_EQ(triggerBody.GetActor()->GetMass(), 6.0f);
}

TEST_F(RigidbodyTest, CollidersMoveOntoANewBodyAndBackWhenItGoes)
{
    BoxCollider& box = AddBox("box", Vector3f(0, 0, 0));
    // The sphere sits on a child object without a body of its own, so it should attach to the body
    // that is later put on its parent.
    SphereCollider& child = Add<SphereCollider>("child", Vector3f(2, 0, 0), &box.GetGameObject());
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    Rigidbody& body = AddTo<Rigidbody>(box.GetGameObject());
    EXPECT_EQ(box.GetAttachedRigidbody(), &body);
    EXPECT_EQ(child.GetAttachedRigidbody(), &body);
    EXPECT_EQ(body.GetActor()->GetNbShapes(), 2u);
    // The shape's pose is relative to the actor, so the child's offset of 2 from the body has to
    // show up here.
    EXPECT_NEAR(child.GetShape()->GetLocalPose().position.x, 2.0f, 1e-6f);
    // The object is gone after this call; the reference must not be used again, and the checks
    // below go through the colliders instead.
    DestroyObjectImmediate(&body);
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    ASSERT_NE(child.GetShape(), nullptr);
    // With no body above it, the shape must live on under an actor that is not dynamic, or the
    // collider would have dropped out of the scene.
    EXPECT_FALSE(child.GetShape()->GetActor().IsDynamic());
}

TEST_F(RigidbodyTest, DeactivationParksTheActorAndReactivationKeepsItsVelocity)
{
    Rigidbody& body = AddBoxBody("body", Vector3f(0, 5, 0));
    body.SetVelocity(Vector3f(1, 2, 3));
    // Deactivating moves the actor to the inactive scene instead of destroying it, and that is how
    // its velocity can survive until reactivation.
    body.GetGameObject().SetActive(false);
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_EQ(&body.GetActor()->GetScene(), GetInactivePhysicsScene());
    EXPECT_FALSE(body.IsInMainScene());
    body.GetGameObject().SetActive(true);
    EXPECT_EQ(&body.GetActor()->GetScene(), GetPhysicsScene());
    EXPECT_EQ(body.GetVelocity(), Vector3f(1, 2, 3));
    // The box must be back exactly once: 0 would mean it was lost while parked, 2 that it was
    // added again on top of the old one.
    EXPECT_EQ(body.GetActor()->GetNbShapes(), 1u);
}

TEST_F(RigidbodyTest, AFallingBodyIsWrittenBackEachFixedStep)
{
    manager->SetGravity(Vector3f(0, -10, 0));
    Rigidbody& body = AddBoxBody("body", Vector3f(0, 100, 0));
    body.SetAngularDrag(0.0f);
    for (int n = 1; n <= 20; ++n)
    {
        manager->FixedUpdate();
        // The speed is updated before the position, so step k moves the body by 10 * 0.02 * 0.02 *
        // k and the drops add up to n(n + 1) / 2 such parts. After one step y is 100 - 0.004 =
        // 99.996; after twenty it is 100 - 0.84 = 99.16.
        const float expected = 100.0f - 10.0f * kFixedStep * kFixedStep * n * (n + 1) / 2.0f;
        ASSERT_NEAR(TransformOf(body).GetPosition().y, expected, 2e-4f) << n;
    }
}

TEST_F(RigidbodyTest, ABoxComesToRestOnAStaticFloor)
{
    // The floor is 1 thick and centred at -0.5, so its top lies at y = 0 and a unit box rests with
    // its centre at 0.5.
    AddBox("floor", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20));
    Rigidbody& body = AddBoxBody("body", Vector3f(0, 2, 0));
    // 150 steps of 0.02 are three seconds, enough to land, settle and fall asleep.
    for (int i = 0; i < 150; ++i)
        manager->FixedUpdate();
    EXPECT_NEAR(TransformOf(body).GetPosition().y, 0.5f, 0.02f);
    EXPECT_TRUE(body.IsSleeping());
}

TEST_F(RigidbodyTest, ContinuousDetectionStopsAFastSmallBodyAtAThinWall)
{
    // A 0.2 box at 150 units a second moves 3 units a step; the wall is 0.1 thick.
    struct Row
    {
        const char* what;
        int mode;
        bool continuousParameter;
        bool stopped;
    };
    // Stopping takes both the body's mode and the SDK parameter. The first and last rows each
    // leave out one of the two, and the body must then pass through.
    const Row rows[] = {
        {"discrete", kCollisionDetectionDiscrete, true, false},
        {"continuous", kCollisionDetectionContinuous, true, true},
        {"continuous dynamic", kCollisionDetectionContinuousDynamic, true, true},
        {"continuous with the SDK switch off", kCollisionDetectionContinuous, false, false},
    };
    float z = 0.0f; // each row in a lane of its own
    for (const Row& row : rows)
    {
        // Earlier walls and bodies stay in the scene. Lanes 10 apart with walls 4 wide keep them
        // from touching the current row.
        z += 10.0f;
        // Set before this row's wall and body are made, so both are created under the setting
        // being tested.
        GetPhysicsSDK()->SetParameter(PhysicsKit::kParamContinuousCollision, row.continuousParameter ? 1.0f : 0.0f);
        AddBox("wall", Vector3f(10, 0, z), Vector3f(0.1f, 4, 4));
        BoxCollider& box = Add<BoxCollider>(row.what, Vector3f(0, 0, z));
        box.SetSize(Vector3f(0.2f, 0.2f, 0.2f));
        Rigidbody& body = AddTo<Rigidbody>(box.GetGameObject());
        body.SetUseGravity(false);
        body.SetCollisionDetectionMode(row.mode);
        body.SetVelocity(Vector3f(150, 0, 0));
        // The centre goes 0, 3, 6, 9, 12 while the wall covers 9.95 to 10.05. At 9 the box ends at
        // 9.1 and at 12 it begins at 11.9, so it overlaps the wall at no step and a discrete test
        // finds no contact.
        for (int i = 0; i < 8; ++i)
            manager->FixedUpdate();
        const float x = TransformOf(body).GetPosition().x;
        if (row.stopped)
            EXPECT_LT(x, 10.0f) << row.what << ": stopped before the wall";
        else
            EXPECT_GT(x, 10.05f) << row.what << ": through the wall";
    }
    // The parameter belongs to the SDK, which outlives this test's bodies, and the last row left
    // it at 0.
    GetPhysicsSDK()->SetParameter(PhysicsKit::kParamContinuousCollision, 1.0f);
}

TEST_F(RigidbodyTest, TheCollisionDetectionModeGivesItsShapesSkeletonsAndTheDynamicFlag)
{
    Rigidbody& body = AddBoxBody("body", Vector3f(0, 0, 0));
    BoxCollider& box = *body.QueryComponent<BoxCollider>();
    struct Row
    {
        int mode;
        bool skeleton, dynamicFlag;
    };
    // Mode 2 comes twice: first from 1, where just the flag is added, then from 0, where skeleton
    // and flag both have to be made again after being removed.
    const Row rows[] = {{1, true, false}, {2, true, true}, {0, false, false}, {2, true, true}};
    for (const Row& row : rows)
    {
        body.SetCollisionDetectionMode(row.mode);
        EXPECT_EQ(body.GetCollisionDetectionMode(), row.mode);
        EXPECT_EQ(box.GetShape()->GetCCDSkeleton() != nullptr, row.skeleton) << row.mode;
        EXPECT_EQ(box.GetShape()->GetFlag(PhysicsKit::kShapeDynamicDynamicCcd), row.dynamicFlag) << row.mode;
    }
    // A resize rebuilds the skeleton at half the new size; a shape made on the body gets one too.
    box.SetSize(Vector3f(2, 2, 2));
    // A box of size 2 has a half extent of 1, and a skeleton at half that size gives 0.5.
    EXPECT_FLOAT_EQ(box.GetShape()->GetCCDSkeleton()->GetSweptSphereRadius(), 0.5f);
    // The count covers the whole SDK, so the checks compare with this starting point rather than
    // with fixed numbers.
    const uint32_t skeletons = GetPhysicsSDK()->GetNbCCDSkeletons();
    // The body is in mode 2 from the last row, so the new child shape should get a skeleton and
    // the dynamic flag at once.
    SphereCollider& child = Add<SphereCollider>("child", Vector3f(0, 0, 0), &body.GetGameObject());
    EXPECT_NE(child.GetShape()->GetCCDSkeleton(), nullptr);
    EXPECT_TRUE(child.GetShape()->GetFlag(PhysicsKit::kShapeDynamicDynamicCcd));
    EXPECT_EQ(GetPhysicsSDK()->GetNbCCDSkeletons(), skeletons + 1);
    child.SetEnabled(false);
    EXPECT_EQ(GetPhysicsSDK()->GetNbCCDSkeletons(), skeletons) << "released with its shape";
    // A size the shape refused gives no skeleton, and the kit is not asked for one.
    body.SetCollisionDetectionMode(0);
    // The mode was set to 0 first, so no skeleton is left over when the bad size arrives.
    // Capturing begins after this line, leaving out whatever the resize itself logs.
    box.SetSize(Vector3f(std::numeric_limits<float>::quiet_NaN(), 1, 1));
    ovrintest::LogCapture log;
    body.SetCollisionDetectionMode(1);
    EXPECT_EQ(box.GetShape()->GetCCDSkeleton(), nullptr);
    EXPECT_FALSE(log.HasMessageContaining("skeleton point is not finite"));
}

TEST_F(RigidbodyTest, KinematicMovesAndTeleportsFollowTheirRules)
{
    Rigidbody& body = AddBoxBody("body", Vector3f(0, 0, 0));
    body.SetIsKinematic(true);
    body.MovePosition(Vector3f(1, 0, 0));
    // The move of a kinematic body is carried out by the step, which then writes the new position
    // to the transform.
    manager->FixedUpdate();
    EXPECT_NEAR(TransformOf(body).GetPosition().x, 1.0f, 1e-6f);
    // A transform move makes the kinematic body follow its transform; a script move ends that.
    body.MovePosition(Vector3f(2, 0, 0));
    EXPECT_FALSE(body.PoseFollowsTransform());
    TransformOf(body).SetPosition(Vector3f(3, 0, 0));
    EXPECT_TRUE(body.PoseFollowsTransform());
    // Two targets are pending, 2 from the script and 3 from the transform. The later one wins, so
    // the body ends at 3.
    manager->FixedUpdate();
    EXPECT_NEAR(body.GetPosition().x, 3.0f, 1e-6f);
    // Forces do nothing on it.
    body.AddForce(Vector3f(0, 100, 0), ForceMode::kVelocityChange);
    EXPECT_EQ(body.GetVelocity(), Vector3f(0, 0, 0));

    Rigidbody& other = AddBoxBody("other", Vector3f(10, 0, 0));
    other.SetInterpolation(kInterpolate);
    // A step with interpolation on fills the record first; setting the position afterwards must
    // then mark it as teleported, so that drawing does not slide between the two places.
    manager->FixedUpdate();
    EXPECT_FALSE(other.GetInterpolationRecord().teleported);
    other.SetPosition(Vector3f(10, 5, 0));
    EXPECT_TRUE(other.GetInterpolationRecord().teleported);
    EXPECT_EQ(other.GetPosition(), Vector3f(10, 5, 0));
}

TEST_F(RigidbodyTest, RelativeForcesAndTorquesActAlongTheBodysAxes)
{
    Rigidbody& body = AddBoxBody("body", Vector3f(0, 0, 0));
    body.SetUseGravity(false);
    const float half = std::sqrt(0.5f);
    body.SetRotation(Quaternionf(0, half, 0, half)); // +90 degrees about Y: local +Z is world +X
    body.AddRelativeForce(Vector3f(0, 0, 1), ForceMode::kVelocityChange);
    EXPECT_NEAR(body.GetVelocity().x, 1.0f, 1e-6f);
    EXPECT_NEAR(body.GetVelocity().z, 0.0f, 1e-6f);
    // Local +Z is world +X here, so the spin appears on x. This mode adds to the angular velocity
    // directly: the box's inertia is 1/6, and a plain impulse of 2 would have given 12.
    body.AddRelativeTorque(Vector3f(0, 0, 2), ForceMode::kVelocityChange);
    EXPECT_NEAR(body.GetAngularVelocity().x, 2.0f, 1e-6f);
    // The same vector without the relative call acts along world +Z, so it shows up on z.
    body.AddTorque(Vector3f(0, 0, 2), ForceMode::kVelocityChange);
    EXPECT_NEAR(body.GetAngularVelocity().z, 2.0f, 1e-6f);
}

TEST_F(RigidbodyTest, ParentsAreWrittenBeforeTheirChildren)
{
    manager->SetGravity(Vector3f(0, -10, 0));
    Rigidbody& parent = AddBoxBody("parent", Vector3f(0, 10, 0));
    Rigidbody& child = AddBoxBody("child", Vector3f(3, 10, 0), &parent.GetGameObject());
    // The sideways speed makes the child's path differ from its parent's, so its pose cannot come
    // out right by just being carried along.
    child.SetVelocity(Vector3f(1, 0, 0));
    for (int i = 0; i < 5; ++i)
    {
        manager->FixedUpdate();
        // Written after its parent: its world pose is its own actor's.
        EXPECT_NEAR(TransformOf(child).GetPosition().x, child.GetPosition().x, 1e-5f);
        // Writing a parent also moves its children's transforms. Were the child written first, the
        // parent's first drop of 0.004 would be added to it a second time, far beyond the
        // tolerance of 1e-5.
        EXPECT_NEAR(TransformOf(child).GetPosition().y, child.GetPosition().y, 1e-5f);
        EXPECT_NEAR(TransformOf(parent).GetPosition().y, parent.GetPosition().y, 1e-5f);
    }
}

TEST_F(RigidbodyTest, SeventyAncestorsLogTheDepthErrorAndAreWrittenLast)
{
    GameObject* parent = nullptr;
    // Each link is made under the one before it, and the body goes on the last, seventieth object.
    for (int i = 0; i < 70; ++i)
        parent = &Scene().MakeActive("link", parent);
    // Capturing starts before the body is added, because the depth is worked out, and the error
    // logged, at that moment.
    ovrintest::LogCapture log;
    Rigidbody& deep = AddTo<Rigidbody>(*parent);
    EXPECT_TRUE(log.HasMessageContaining("Too deep hierarchy to perform rigidbody ordering"));
    // Being too deep must not leave the body out of the ordering lists, or the step would not
    // write its pose back.
    EXPECT_TRUE(deep.GetDepthNode().IsInList());
    manager->FixedUpdate();
    EXPECT_NEAR(TransformOf(deep).GetPosition().y, deep.GetPosition().y, 1e-5f);
}

TEST_F(RigidbodyTest, SleepingBodiesAreNotWrittenBack)
{
    Rigidbody& body = AddBoxBody("body", Vector3f(0, 0, 0));
    body.Sleep();
    // Moves the kit actor directly, past the rigid body, so the transform could learn of the 7
    // only through a write-back. Its y staying at 0 shows that the sleeping body was skipped.
    body.GetActor()->SetGlobalPosition({0, 7, 0});
    manager->FixedUpdate();
    EXPECT_EQ(TransformOf(body).GetPosition().y, 0.0f);
}

TEST_F(RigidbodyTest, ExtrapolationWithoutAngularVelocityKeepsTheRotation)
{
    const Quaternionf rotation = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    // With no angular velocity there is no axis to turn about, so the rotation must come back
    // exactly, not merely close and not as NaN.
    const Quaternionf same = ExtrapolatedRotation(rotation, Vector3f(0, 0, 0), 0.5f);
    EXPECT_EQ(same.x, rotation.x);
    EXPECT_EQ(same.w, rotation.w);
    // A quarter turn per second about Y for one second.
    const Quaternionf turned = ExtrapolatedRotation(Quaternionf(0, 0, 0, 1), Vector3f(0, 3.14159265f / 2, 0), 1.0f);
    // A turn by 90 degrees about Y is the quaternion (0, sin 45, 0, cos 45), so y and w are both
    // about 0.7071.
    EXPECT_NEAR(turned.y, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(turned.w, std::sqrt(0.5f), 1e-5f);
}
TEST_F(RigidbodyTest, InterpolationAndExtrapolationFillTheFrameBetweenFixedSteps)
{
    // A test clock: half a fixed step after the last one.
    auto* time = CreateObjectFromCode<TimeManager>();
    // The manager takes its times from this slot, so the test can place the frame between two
    // fixed steps.
    SetGameManagerSlot(kTimeManagerSlot, time);
    manager->SetGravity(Vector3f(0, 0, 0));
    Rigidbody& interpolated = AddBoxBody("interpolated", Vector3f(0, 0, 0));
    Rigidbody& extrapolated = AddBoxBody("extrapolated", Vector3f(0, 5, 0));
    Rigidbody& teleported = AddBoxBody("teleported", Vector3f(0, 10, 0));
    interpolated.SetInterpolation(kInterpolate);
    extrapolated.SetInterpolation(kExtrapolate);
    teleported.SetInterpolation(kInterpolate);
    for (Rigidbody* body : {&interpolated, &extrapolated, &teleported})
        body->SetVelocity(Vector3f(1, 0, 0));
    manager->FixedUpdate();
    const float step = time->GetFixedDeltaTime();
    ASSERT_NEAR(interpolated.GetPosition().x, step, 1e-6f);
    // Done after the step, so the record still holds the poses of the step while the body is
    // already elsewhere.
    teleported.SetPosition(Vector3f(7, 10, 0));
    time->SetTime(step * 0.5);
    manager->Interpolate();
    // The interpolated body is drawn between its last two poses, the extrapolated one ahead of its
    // latest by velocity times the time since the step. With a step of 0.02 and speed 1 that gives
    // 0.01 and 0.03.
    EXPECT_NEAR(TransformOf(interpolated).GetPosition().x, step * 0.5f, 1e-6f);
    EXPECT_NEAR(TransformOf(extrapolated).GetPosition().x, step * 1.5f, 1e-6f);
    // Teleported since the step: not drawn towards the new place, left for the next write-back.
    EXPECT_NEAR(TransformOf(teleported).GetPosition().x, step, 1e-6f);
    // The next frame's first fixed step starts from the bodies' own poses.
    manager->ResetInterpolations();
    EXPECT_NEAR(TransformOf(interpolated).GetPosition().x, step, 1e-6f);
    // The slot is emptied before the object is deleted, so it is not left pointing at freed
    // memory.
    SetGameManagerSlot(kTimeManagerSlot, nullptr);
    Object::DeleteObject(time);
}
} // namespace


namespace
{
TEST_F(RigidbodyTest, AConstantForcePushesItsBodyEachStepAndMissesAMissingOne)
{
    Rigidbody& body = AddBoxBody("pushed", Vector3f(0, 0, 0));
    body.SetUseGravity(false);
    body.SetMass(2.0f);
    const float half = std::sqrt(0.5f);
    body.SetRotation(Quaternionf(0, half, 0, half));
    ConstantForce& push = AddTo<ConstantForce>(body.GetGameObject());
    push.m_RelativeForce = Vector3f(0, 0, 1); // local +Z: world +X after the turn
    // Without torque the body keeps its turn, so the local force goes on pointing along world +X
    // in each step.
    push.m_Torque = Vector3f(0, 0, 0);
    for (int i = 0; i < 3; ++i)
    {
        // The force has to be added before the manager steps, since it is the step that turns it
        // into velocity.
        push.FixedUpdate();
        manager->FixedUpdate();
    }
    // a = F / m for three steps; the mass stays as it was.
    EXPECT_NEAR(body.GetVelocity().x, 3 * kFixedStep * 0.5f, 1e-5f);
    EXPECT_NEAR(body.GetVelocity().z, 0.0f, 1e-6f);
    EXPECT_EQ(body.GetMass(), 2.0f);
    // Kinematic: silently nothing.
    body.SetIsKinematic(true);
    const Vector3f before = body.GetVelocity();
    push.FixedUpdate();
    EXPECT_EQ(body.GetVelocity(), before);

    // Adding one brings its rigid body along; one without (made apart) logs every step.
    EXPECT_NE(Add<ConstantForce>("alone").QueryComponent<Rigidbody>(), nullptr);
    // Made directly rather than added to a game object, so no rigid body comes along with it.
    auto* bodiless = CreateObjectFromCode<ConstantForce>();
    ovrintest::LogCapture log;
    bodiless->FixedUpdate();
    bodiless->FixedUpdate();
    // The text has to match the logged message letter for letter, spelling included. Two calls
    // give two messages, so the error is not limited to the first.
    EXPECT_EQ(log.CountMessagesContaining("ConstantForce requires a Rigidbody component, but non is present."), 2u);
    Object::DeleteObject(bodiless);
}
} // namespace
