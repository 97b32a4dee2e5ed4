// Colliders: where their shapes live, how they follow their game objects, the primitives' kit
// dimensions under scale, their bounds, skeletons and fit, and what they refuse.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "tests/Physics/PhysicsTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <cmath>
#include <limits>

namespace
{
using physicstest::PhysicsTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Reads the pose from the kit's shape rather than from the Transform, so a check through it shows
// that a move has reached the kit. The collider must have a shape: GetShape() is null while the
// collider is disabled, and the result is dereferenced here without a test.
PhysicsKit::Vec3 WorldPosition(const Collider& collider)
{
    return collider.GetShape()->GetGlobalPose().position;
}

TEST_F(PhysicsTest, AColliderWithoutBodyHasOneStaticActorWithOneShape)
{
    // Counted before the box is added, so that the check is on the difference of one actor and not
    // on what the scene already holds.
    const uint32_t actors = GetPhysicsScene()->GetNbActors();
    BoxCollider& box = AddBox("box", Vector3f(1, 2, 3));
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(GetPhysicsScene()->GetNbActors(), actors + 1);
    EXPECT_EQ(box.GetShape()->GetActor().GetNbShapes(), 1u);
    EXPECT_EQ(box.GetShape()->userData, &box);
    EXPECT_EQ(box.GetShape()->GetActor().userData, nullptr);
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    EXPECT_FLOAT_EQ(WorldPosition(box).z, 3.0f);
    box.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(5, 0, 0));
    EXPECT_FLOAT_EQ(WorldPosition(box).x, 5.0f) << "bounds follow the transform";
    EXPECT_FLOAT_EQ(box.GetBounds().GetCenter().x, 5.0f);
    // A static box keeps its actor at the identity pose and moves the shape.
    EXPECT_FLOAT_EQ(box.GetShape()->GetActor().GetGlobalPose().position.x, 0.0f);
}

TEST_F(PhysicsTest, EnablingAndActivationMakeAndReleaseTheShape)
{
    BoxCollider& box = AddBox("box", Vector3f(0, 0, 0));
    ASSERT_NE(box.GetShape(), nullptr);
    box.SetEnabled(false);
    EXPECT_EQ(box.GetShape(), nullptr);
    // A shape needs both the enabled collider and the active game object. Switching the object off
    // before enabling the collider separates the two conditions: the enabling alone leaves the
    // shape null, and the activation further down makes it without another SetEnabled call.
    box.GetGameObject().SetActive(false);
    box.SetEnabled(true);
    EXPECT_EQ(box.GetShape(), nullptr) << "enabling on an inactive game object makes nothing";
    box.GetGameObject().SetActive(true);
    EXPECT_NE(box.GetShape(), nullptr) << "activation makes it";
    box.GetGameObject().SetActive(false);
    EXPECT_EQ(box.GetShape(), nullptr);
}

TEST_F(PhysicsTest, ALayerChangeKeepsTheShapeAndChangesItsGroup)
{
    BoxCollider& box = AddBox("box", Vector3f(0, 0, 0));
    // The pointer is kept so that the check after the layer change tells a shape edited in place
    // from one released and made again.
    PhysicsKit::Shape* shape = box.GetShape();
    box.GetGameObject().SetLayer(5);
    EXPECT_EQ(box.GetShape(), shape);
    EXPECT_EQ(shape->GetGroup(), 5);
}

TEST_F(PhysicsTest, ReParentingFollowsTheNewParentsPose)
{
    GameObject& parent = Scene().MakeActive("parent");
    parent.QueryComponent<Transform>()->SetPosition(Vector3f(10, 0, 0));
    BoxCollider& box = AddBox("box", Vector3f(0, 0, 0));
    Transform& transform = *box.GetGameObject().QueryComponent<Transform>();
    // The box sits at local (0, 0, 0), and SetParent leaves that local position alone, so its
    // world x goes from 0 to 0 + 10. When the parent moves to 20 the shape follows, though nothing
    // is written to the box's own transform.
    transform.SetParent(parent.QueryComponent<Transform>(), 0);
    EXPECT_FLOAT_EQ(WorldPosition(box).x, 10.0f) << "the local position kept under the new parent";
    parent.QueryComponent<Transform>()->SetPosition(Vector3f(20, 0, 0));
    EXPECT_FLOAT_EQ(WorldPosition(box).x, 20.0f);
}

TEST_F(PhysicsTest, WithoutAShapeBoundsAndClosestPointAreTheTransformsPosition)
{
    BoxCollider& box = AddBox("box", Vector3f(1, 2, 3));
    // With no shape the bounds shrink to a point at the transform's position. For (1, 2, 5) that
    // point is 2 away along z, which gives the squared distance 4.
    box.SetEnabled(false);
    const AABB bounds = box.GetBounds();
    EXPECT_EQ(bounds.GetCenter(), Vector3f(1, 2, 3));
    EXPECT_EQ(bounds.GetExtent(), Vector3f(0, 0, 0));
    Vector3f point;
    float squared;
    box.ClosestPointOnBounds(Vector3f(1, 2, 5), point, squared);
    EXPECT_EQ(point, Vector3f(1, 2, 3));
    EXPECT_FLOAT_EQ(squared, 4.0f);
    // Enabled again, the unit box covers 0.5 to 1.5 in x and 2.5 to 3.5 in z. The point at x = 1.2
    // lies inside and comes back unchanged with distance 0; from z = 10 the nearest face is at
    // 3.5, so the distance is 6.5.
    box.SetEnabled(true);
    box.ClosestPointOnBounds(Vector3f(1.2f, 2, 3), point, squared);
    EXPECT_EQ(point, Vector3f(1.2f, 2, 3)) << "a point inside is its own closest point";
    EXPECT_EQ(squared, 0.0f);
    box.ClosestPointOnBounds(Vector3f(1, 2, 10), point, squared);
    EXPECT_FLOAT_EQ(point.z, 3.5f);
    EXPECT_FLOAT_EQ(squared, 6.5f * 6.5f);
}

TEST_F(PhysicsTest, PrimitivesGetTheirKitDimensionsFromSizeAndLossyScale)
{
    struct Row
    {
        const char* what;
        Vector3f scale;
        int kind; // 0 box, 1 sphere, 2 capsule
        Vector3f size; // box size; sphere (radius); capsule (radius, height, direction)
        Vector3f expected; // box half extents; sphere (radius); capsule (radius, height)
    };
    // Box half extents are the magnitude of size times scale, halved: under (2, -3, 0.5) a unit
    // box gives 1, 1.5 and 0.25, and a flat side stays 0. A sphere takes the largest scale
    // component, 0.5 * 3 = 1.5, and a radius of 0 is raised to 1e-5.
    const Row rows[] = {
        {"unit box under (2, -3, 0.5)", Vector3f(2, -3, 0.5f), 0, Vector3f(1, 1, 1), Vector3f(1, 1.5f, 0.25f)},
        {"flat box", Vector3f(1, 1, 1), 0, Vector3f(0, 1, 1), Vector3f(0, 0.5f, 0.5f)},
        {"negative size", Vector3f(1, 1, 1), 0, Vector3f(-2, 1, 1), Vector3f(1, 0.5f, 0.5f)},
        {"sphere under (1, 3, 2)", Vector3f(1, 3, 2), 1, Vector3f(0.5f, 0, 0), Vector3f(1.5f, 0, 0)},
        {"sphere of radius 0", Vector3f(1, 1, 1), 1, Vector3f(0, 0, 0), Vector3f(1e-5f, 0, 0)},
        {"capsule clamped", Vector3f(1, 1, 1), 2, Vector3f(0.5f, 1, 1), Vector3f(0.5f, 1e-5f, 0)},
        {"capsule along X under (3, 1, 1)", Vector3f(3, 1, 1), 2, Vector3f(0.5f, 4, 0), Vector3f(1.5f, 1, 0)},
        {"negative capsule radius", Vector3f(1, 1, 1), 2, Vector3f(-0.5f, 4, 1), Vector3f(1e-5f, 5, 0)},
        {"negative capsule height", Vector3f(1, 1, 1), 2, Vector3f(0.5f, -4, 1), Vector3f(0.5f, 3, 0)},
    };
    for (const Row& row : rows)
    {
        GameObject& gameObject = Scene().MakeActive(row.what);
        gameObject.QueryComponent<Transform>()->SetLocalScale(row.scale);
        switch (row.kind)
        {
        case 0: {
            BoxCollider& box = AddTo<BoxCollider>(gameObject);
            box.SetSize(row.size);
            ASSERT_NE(box.GetShape(), nullptr) << row.what;
            const PhysicsKit::Vec3 e = box.GetShape()->GetDimensions();
            EXPECT_FLOAT_EQ(e.x, row.expected.x) << row.what;
            EXPECT_FLOAT_EQ(e.y, row.expected.y) << row.what;
            EXPECT_FLOAT_EQ(e.z, row.expected.z) << row.what;
            break;
        }
        case 1: {
            SphereCollider& sphere = AddTo<SphereCollider>(gameObject);
            sphere.SetRadius(row.size.x);
            ASSERT_NE(sphere.GetShape(), nullptr) << row.what;
            EXPECT_FLOAT_EQ(sphere.GetShape()->GetRadius(), row.expected.x) << row.what;
            break;
        }
        default: {
            // The kit's height is the straight part between the caps: scaled height less two
            // radii. Under (3, 1, 1) the radius becomes 0.5 * 3 = 1.5 and the height 4 - 2 * 1.5 =
            // 1, so the x scale widens even a capsule lying along X. Radius 0.5 with height 1
            // leaves 0, raised to 1e-5. A radius of -0.5 is subtracted before it is clamped, 4 + 1
            // = 5, and a height of -4 counts as 4, giving 3.
            CapsuleCollider& capsule = AddTo<CapsuleCollider>(gameObject);
            capsule.SetDirection(int(row.size.z));
            capsule.SetRadius(row.size.x);
            capsule.SetHeight(row.size.y);
            ASSERT_NE(capsule.GetShape(), nullptr) << row.what;
            EXPECT_FLOAT_EQ(capsule.GetShape()->GetRadius(), row.expected.x) << row.what;
            EXPECT_FLOAT_EQ(capsule.GetShape()->GetHeight(), row.expected.y) << row.what;
            break;
        }
        }
    }
}

TEST_F(PhysicsTest, CapsuleDirectionsTurnTheKitAxisAndOthersMeanY)
{
    struct Row
    {
        int direction;
        Vector3f axis;
    };
    // Direction 7 names no axis; its row expects the same result as 1.
    const Row rows[] = {{0, Vector3f(1, 0, 0)}, {1, Vector3f(0, 1, 0)}, {2, Vector3f(0, 0, 1)}, {7, Vector3f(0, 1, 0)}};
    for (const Row& row : rows)
    {
        CapsuleCollider& capsule = Add<CapsuleCollider>("capsule", Vector3f(0, 0, 0));
        capsule.SetDirection(row.direction);
        capsule.SetRadius(0.5f);
        capsule.SetHeight(4.0f);
        capsule.AfterLoad(0);
        const PhysicsKit::Quat q = capsule.GetShape()->GetGlobalPose().rotation;
        // The kit's capsule lies along its own Y axis, so turning (0, 1, 0) by the shape's world
        // rotation gives the direction in which it points. The absolute value of the dot product
        // is taken because a capsule turned end for end is the same capsule.
        const Vector3f kitAxis = RotateVectorByQuat(Quaternionf(q.x, q.y, q.z, q.w), Vector3f(0, 1, 0));
        EXPECT_NEAR(std::fabs(Dot(kitAxis, row.axis)), 1.0f, 1e-5f) << row.direction;
        const AABB bounds = capsule.GetBounds();
        EXPECT_NEAR(Dot(bounds.GetExtent(), row.axis), 2.0f, 1e-5f) << "half the length along the axis";
        // A static capsule moves its actor, not its shape.
        EXPECT_NEAR(capsule.GetShape()->GetLocalPose().rotation.w, 1.0f, 1e-6f);
    }
}

TEST_F(PhysicsTest, ACapsuleOnABodyTurnsItsShapeAndLeavesTheBodyWhereItIs)
{
    GameObject& carrier = Scene().MakeActive("carrier");
    carrier.QueryComponent<Transform>()->SetPosition(Vector3f(2, 3, 4));
    Rigidbody& body = AddTo<Rigidbody>(carrier);
    CapsuleCollider& capsule = AddTo<CapsuleCollider>(carrier);
    capsule.SetDirection(0);
    // Direction and centre are set on a collider whose actor belongs to the body. Both have to end
    // up in the shape's local pose, because putting them into the actor's pose would move and turn
    // the body itself: its y would be 4 instead of 3.
    capsule.SetCenter(Vector3f(0, 1, 0));
    const PhysicsKit::Pose actorPose = body.GetActor()->GetGlobalPose();
    EXPECT_FLOAT_EQ(actorPose.position.y, 3.0f);
    EXPECT_NEAR(actorPose.rotation.w, 1.0f, 1e-6f) << "the body keeps its rotation";
    const PhysicsKit::Pose local = capsule.GetShape()->GetLocalPose();
    EXPECT_NEAR(local.position.y, 1.0f, 1e-6f);
    const Vector3f kitAxis =
        RotateVectorByQuat(Quaternionf(local.rotation.x, local.rotation.y, local.rotation.z, local.rotation.w), Vector3f(0, 1, 0));
    EXPECT_NEAR(std::fabs(kitAxis.x), 1.0f, 1e-5f) << "the shape turned to the direction";
}

TEST_F(PhysicsTest, SizesComeFromTheMeshBoundsWhenAdded)
{
    // No renderer or mesh filter: the unit defaults.
    BoxCollider& box = Add<BoxCollider>("plain");
    EXPECT_EQ(box.GetSize(), Vector3f(1, 1, 1));
    EXPECT_EQ(box.GetCenter(), Vector3f(0, 0, 0));
    CapsuleCollider& capsule = Add<CapsuleCollider>("plain capsule");
    EXPECT_EQ(capsule.GetRadius(), 0.5f);
    EXPECT_EQ(capsule.GetHeight(), 1.0f);
    SphereCollider& sphere = Add<SphereCollider>("plain sphere");
    EXPECT_EQ(sphere.GetRadius(), 0.5f);
    // A mesh filter without a mesh gives no bounds: the defaults again.
    GameObject& filtered = Scene().MakeActive("filter without mesh");
    AddTo<MeshFilter>(filtered);
    EXPECT_EQ(AddTo<BoxCollider>(filtered).GetSize(), Vector3f(1, 1, 1));
    // A mesh's local bounds size the box, the sphere and the capsule.
    GameObject& meshed = Scene().MakeActive("meshed");
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    // These corners span 1 x 2 x 1 around (0, 1, 0). The box takes that size and centre as they
    // are; the capsule takes half the width, 0.5, as its radius and the y span, 2, as its height.
    const Vector3f corners[2] = {Vector3f(-0.5f, 0, -0.5f), Vector3f(0.5f, 2, 0.5f)};
    mesh->SetVertices(corners, 2);
    // The mesh has to be on the filter before the colliders are added, because the fit is made at
    // the adding.
    AddTo<MeshFilter>(meshed).SetSharedMesh(PPtr<Mesh>(mesh));
    BoxCollider& fitted = AddTo<BoxCollider>(meshed);
    EXPECT_EQ(fitted.GetSize(), Vector3f(1, 2, 1));
    EXPECT_EQ(fitted.GetCenter(), Vector3f(0, 1, 0));
    CapsuleCollider& fittedCapsule = AddTo<CapsuleCollider>(meshed);
    EXPECT_EQ(fittedCapsule.GetRadius(), 0.5f);
    EXPECT_EQ(fittedCapsule.GetHeight(), 2.0f);
    EXPECT_EQ(fittedCapsule.GetCenter(), Vector3f(0, 1, 0));
    Object::DeleteObject(mesh);
}

TEST_F(PhysicsTest, SkeletonsAreHalfTheShape)
{
    BoxCollider& box = AddBox("box", Vector3f(0, 0, 0));
    // The factor scales the shape about its centre: half extents of 0.5 times 0.5 put the corners
    // at 0.25 on each axis. The 24 floats are 8 corners of 3 coordinates, and the 36 indices are
    // 12 triangles of 3.
    PhysicsKit::CcdSkeleton* skeleton = box.BuildCCDSkeleton(0.5f);
    ASSERT_NE(skeleton, nullptr);
    ASSERT_EQ(skeleton->GetPoints().size(), 24u);
    EXPECT_EQ(skeleton->GetTriangles().size(), 36u);
    for (float coordinate : skeleton->GetPoints())
        EXPECT_FLOAT_EQ(std::fabs(coordinate), 0.25f);
    // The caller hands a built skeleton back to the SDK; this one goes before the variable is used
    // for the next.
    GetPhysicsSDK()->ReleaseCCDSkeleton(*skeleton);
    CapsuleCollider& capsule = Add<CapsuleCollider>("capsule");
    capsule.SetHeight(3.0f);
    skeleton = capsule.BuildCCDSkeleton(0.5f);
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->GetPoints().size(), 30u);
    // Index 28 is the y of the tenth point, 9 * 3 + 1. Height 3 with radius 0.5 has a kit height
    // of 3 - 1 = 2, which puts the ring at 1, and the tip adds 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(skeleton->GetPoints()[28], 1.0f + 0.25f) << "the tip half a radius beyond the ring at half the kit height";
    GetPhysicsSDK()->ReleaseCCDSkeleton(*skeleton);
}

TEST_F(PhysicsTest, IllegalSizesAndScalesAreRefusedBeforeTheKit)
{
    enum Kind
    {
        kBox,
        kSphere,
        kCapsule
    };
    struct Row
    {
        const char* what;
        Kind kind;
        Vector3f size; // a box's size; a sphere's radius in x; a capsule's radius and height in x and y
        Vector3f scale;
    };
    // The sphere's and capsule's smallest-size clamps must not turn a NaN into a size.
    const Row rows[] = {{"box, NaN size", kBox, Vector3f(kNaN, 1, 1), Vector3f(1, 1, 1)},
                        {"box, infinite size", kBox, Vector3f(1, kInf, 1), Vector3f(1, 1, 1)},
                        {"box, NaN scale", kBox, Vector3f(1, 1, 1), Vector3f(1, kNaN, 1)},
                        {"sphere, NaN radius", kSphere, Vector3f(kNaN, 0, 0), Vector3f(1, 1, 1)},
                        {"sphere, infinite radius", kSphere, Vector3f(kInf, 0, 0), Vector3f(1, 1, 1)},
                        {"sphere, NaN scale", kSphere, Vector3f(1, 0, 0), Vector3f(1, kNaN, 1)},
                        {"capsule, NaN radius", kCapsule, Vector3f(kNaN, 2, 0), Vector3f(1, 1, 1)},
                        {"capsule, NaN height", kCapsule, Vector3f(0.5f, kNaN, 0), Vector3f(1, 1, 1)},
                        {"capsule, NaN scale", kCapsule, Vector3f(0.5f, 2, 0), Vector3f(kNaN, 1, 1)}};
    for (const Row& row : rows)
    {
        GameObject& gameObject = Scene().MakeActive(row.what);
        gameObject.QueryComponent<Transform>()->SetLocalScale(row.scale);
        Collider* collider = nullptr;
        if (row.kind == kBox)
        {
            BoxCollider& box = AddTo<BoxCollider>(gameObject);
            box.SetSize(row.size);
            collider = &box;
        }
        else if (row.kind == kSphere)
        {
            SphereCollider& sphere = AddTo<SphereCollider>(gameObject);
            sphere.SetRadius(row.size.x);
            collider = &sphere;
        }
        else
        {
            CapsuleCollider& capsule = AddTo<CapsuleCollider>(gameObject);
            capsule.SetRadius(row.size.x);
            capsule.SetHeight(row.size.y);
            collider = &capsule;
        }
        // The capture starts after the setters, so it holds just what is logged from here on.
        // Disabling and enabling has the shape made anew from the stored values, and that is where
        // they are refused.
        ovrintest::LogCapture log;
        collider->SetEnabled(false);
        collider->SetEnabled(true);
        EXPECT_EQ(collider->GetShape(), nullptr) << row.what;
        bool found = false;
        // The message must begin with this sentence and carry the collider's instance ID; the same
        // text logged for another object does not count.
        for (const ovrintest::CapturedLogEntry& entry : log.Entries())
            found |= entry.message.find("This collider has some illegal parameters.") == 0 &&
                     entry.instanceID == collider->GetInstanceID();
        EXPECT_TRUE(found) << row.what << ": the message, with the collider as context";
    }
    // A material whose kit material was never made is index 0xFFFF: refused the same way.
    auto* material = CreateObjectFromCode<PhysicMaterial>();
    BoxCollider& box = AddBox("box", Vector3f(0, 0, 0));
    box.SetMaterial(PPtr<PhysicMaterial>(material));
    ovrintest::LogCapture log;
    // Disabled first, so that this box has no live shape using the kit material when it is
    // dropped; the enabling afterwards then meets the unset index.
    box.SetEnabled(false);
    // A kit material is made in the after-load step only: drop it to leave the index unset.
    material->ReleaseOwnedResources();
    material->SetKitMaterial(nullptr, -1);
    box.SetEnabled(true);
    EXPECT_EQ(box.GetShape(), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("illegal parameters"));
    Object::DeleteObject(material);
}

TEST_F(PhysicsTest, TriggersFollowTheRaycastSettingOfTheirMoment)
{
    BoxCollider& before = AddBox("before", Vector3f(0, 0, 5));
    before.SetIsTrigger(true);
    // The setting is read when a collider's trigger flag is set, and changing it does not touch
    // existing shapes. So the first box, made a trigger while raycasts hit triggers, stays open to
    // raycasts, while the second, made one later, gets the flag that disables them.
    manager->SetRaycastsHitTriggers(false);
    BoxCollider& after = AddBox("after", Vector3f(0, 0, 10));
    after.SetIsTrigger(true);
    EXPECT_TRUE(before.GetShape()->GetFlag(PhysicsKit::kShapeTriggerOnEnter));
    EXPECT_FALSE(before.GetShape()->GetFlag(PhysicsKit::kShapeDisableRaycasting)) << "set while triggers were hit";
    EXPECT_TRUE(after.GetShape()->GetFlag(PhysicsKit::kShapeDisableRaycasting));
    // The value is the same as before, yet the call still works the shape's flags out again;
    // skipping it as no change would leave the old raycast flag.
    before.SetIsTrigger(true);
    EXPECT_TRUE(before.GetShape()->GetFlag(PhysicsKit::kShapeDisableRaycasting)) << "until its flag is set again";
    after.SetIsTrigger(false);
    EXPECT_EQ(after.GetShape()->GetFlags() & 0x47u, 0u);
}

TEST_F(PhysicsTest, SupportedCollisionMessagesChooseTheStaticActorsGroup)
{
    BoxCollider& box = AddBox("box", Vector3f(0, 0, 0));
    struct Row
    {
        uint32_t mask;
        uint16_t group;
    };
    // Enter and exit alone give group 1, stay added to them gives 2, and an empty mask gives 0.
    // The empty mask comes last, so the group has to come back down from 2, which shows that it is
    // set afresh and not accumulated.
    const Row rows[] = {{kSupportsCollisionEnterExit, 1}, {kSupportsCollisionStay | kSupportsCollisionEnterExit, 2},
                        {0, 0}};
    for (const Row& row : rows)
    {
        box.SupportedMessagesChanged(row.mask);
        EXPECT_EQ(box.GetShape()->GetActor().GetGroup(), row.group) << row.mask;
    }
}

TEST_F(PhysicsTest, AttachedRigidbodyIsTheNearestActiveBody)
{
    GameObject& parent = Scene().MakeActive("body");
    Rigidbody& body = AddTo<Rigidbody>(parent);
    // The child has no body of its own, so the search goes up to its parent. The other box is not
    // under a body and gets null.
    BoxCollider& child = Add<BoxCollider>("child", Vector3f(0, 0, 0), &parent);
    EXPECT_EQ(child.GetAttachedRigidbody(), &body);
    BoxCollider& alone = AddBox("alone", Vector3f(0, 0, 0));
    EXPECT_EQ(alone.GetAttachedRigidbody(), nullptr);
}
} // namespace
