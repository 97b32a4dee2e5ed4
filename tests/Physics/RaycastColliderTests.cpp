// Ray-cast colliders: the thin swept capsule under length, scale and trigger, its pose from the
// segment's middle, its place on a body without mass, staying on its actor when re-parented, the
// fit to mesh bounds, the refusals, the stored form, and a body standing on the segment's end.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "tests/Physics/PhysicsTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <cmath>
#include <limits>

namespace
{
using physicstest::PhysicsTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The kit's capsule runs along its own Y, so turning (0, 1, 0) by a pose's rotation gives the
// direction of the segment in that pose's space. The sign means nothing for a capsule, which is
// why the callers compare the absolute value.
Vector3f KitAxis(const PhysicsKit::Quat& q)
{
    return RotateVectorByQuat(Quaternionf(q.x, q.y, q.z, q.w), Vector3f(0, 1, 0));
}

// Compares a kit vector with an engine one, component by component, within an absolute 1e-5. The
// text in what tells apart the several calls made by one test.
void ExpectNear(const PhysicsKit::Vec3& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Each row gets a game object of its own, and the expected height is checked twice, on the kit's
// shape and on the collider's own scaled length, so the two cannot drift apart.
TEST_F(PhysicsTest, RaycastCollidersAreThinSweptCapsulesAsLongAsTheScaledSegment)
{
    struct Row
    {
        const char* what;
        float length;
        Vector3f scale;
        bool trigger;
        float radius, height;
    };
    // The height is the absolute value of length times the Y scale: 2 * 3 = 6 whatever X and Z
    // are, and 2 * -0.5 gives 1. Where the product is 0 the height is 1e-5, so a shape still
    // exists. Only the trigger row has the wide radius.
    const Row rows[] = {
        {"unit", 1.0f, Vector3f(1, 1, 1), false, 1e-5f, 1.0f},
        {"scaled along y only", 2.0f, Vector3f(5, 3, 7), false, 1e-5f, 6.0f},
        {"mirrored", 2.0f, Vector3f(1, -0.5f, 1), false, 1e-5f, 1.0f},
        {"negative length", -4.0f, Vector3f(1, 1, 1), false, 1e-5f, 4.0f},
        {"zero length", 0.0f, Vector3f(1, 1, 1), false, 1e-5f, 1e-5f},
        {"zero scale", 3.0f, Vector3f(1, 0, 1), false, 1e-5f, 1e-5f},
        {"trigger", 1.0f, Vector3f(1, 1, 1), true, 0.05f, 1.0f},
    };
    for (const Row& row : rows)
    {
        GameObject& gameObject = Scene().MakeActive(row.what);
        gameObject.QueryComponent<Transform>()->SetLocalScale(row.scale);
        RaycastCollider& ray = AddTo<RaycastCollider>(gameObject);
        ray.SetLength(row.length);
        ray.SetIsTrigger(row.trigger);
        // The radius is chosen when the shape is made, and a trigger change on a live shape leaves
        // it alone. Without this call the trigger row would still show the thin radius.
        ray.ForceRecreate();
        const PhysicsKit::Shape* shape = ray.GetShape();
        // Fatal, because the lines below read through the pointer.
        ASSERT_NE(shape, nullptr) << row.what;
        EXPECT_EQ(shape->GetType(), PhysicsKit::kShapeCapsule);
        EXPECT_EQ(shape->GetCapsuleFlags(), uint32_t(PhysicsKit::kCapsuleSweptShape));
        EXPECT_FLOAT_EQ(shape->GetRadius(), row.radius) << row.what;
        EXPECT_FLOAT_EQ(shape->GetHeight(), row.height) << row.what;
        EXPECT_FLOAT_EQ(ray.GetScaledLength(), row.height) << row.what;
    }
}

TEST_F(PhysicsTest, ARaycastColliderRunsFromItsCenterDownTheLocalYAxis)
{
    // Turned a quarter about Z: local -Y points along world +X.
    GameObject& gameObject = Scene().MakeActive("segment");
    Transform& transform = *gameObject.QueryComponent<Transform>();
    transform.SetPosition(Vector3f(1, 2, 3));
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), float(M_PI) * 0.5f));
    transform.SetLocalScale(Vector3f(2, 2, 2));
    RaycastCollider& ray = AddTo<RaycastCollider>(gameObject);
    // With the center set below at 0.5, the segment runs locally from y = 0.5 down to 0.5 - 1.5 =
    // -1, so its middle is at -0.25.
    ray.SetLength(1.5f);
    ray.SetCenter(Vector3f(0, 0.5f, 0));
    // The reference is kept to the end of the test. It stays good only because no later change
    // makes the shape again, which the last check confirms by address.
    const PhysicsKit::Actor& actor = ray.GetShape()->GetActor();
    // The static actor moves, the shape stays at its origin; the middle is (0, -0.25, 0) locally.
    ExpectNear(actor.GetGlobalPose().position, transform.TransformPoint(Vector3f(0, -0.25f, 0)), "middle");
    // The local middle, scaled by 2 and turned, lies half a unit along +X from the transform, at
    // (1.5, 2, 3). The capsule's axis may point either way along X.
    EXPECT_NEAR(std::fabs(Dot(KitAxis(actor.GetGlobalPose().rotation), Vector3f(1, 0, 0))), 1.0f, 1e-5f);
    // A w of 1 is no rotation: without a body the whole turn is in the actor's pose, none of it in
    // the shape's local pose.
    EXPECT_NEAR(ray.GetShape()->GetLocalPose().rotation.w, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(ray.GetShape()->GetHeight(), 3.0f);
    // The segment's ends, one above the other along world X, bound it.
    const AABB bounds = ray.GetBounds();
    EXPECT_NEAR(bounds.GetCenter().x, transform.TransformPoint(Vector3f(0, -0.25f, 0)).x, 1e-4f);
    // Half of the scaled length, 1.5 * 2 / 2. The tolerance is wider than for the pose because the
    // bounds may also take in the capsule's radius.
    EXPECT_NEAR(bounds.GetExtent().x, 1.5f, 1e-3f);
    // Moving, a new center and a new scale follow the live shape.
    transform.SetPosition(Vector3f(-4, 0, 0));
    ExpectNear(actor.GetGlobalPose().position, transform.TransformPoint(Vector3f(0, -0.25f, 0)), "moved");
    ray.SetCenter(Vector3f(0, 0, 0));
    // From a center at 0 the middle is half the length below, 0 - 1.5 / 2 = -0.75.
    ExpectNear(actor.GetGlobalPose().position, transform.TransformPoint(Vector3f(0, -0.75f, 0)), "new center");
    transform.SetLocalScale(Vector3f(1, 4, 1));
    // The Y scale alone counts again: 1.5 * 4 = 6, set on the live shape.
    EXPECT_FLOAT_EQ(ray.GetShape()->GetHeight(), 6.0f);
    EXPECT_EQ(&ray.GetShape()->GetActor(), &actor) << "none of it makes the shape again";
}

// The steps build on each other: first the ray alone on the body, then a box beside it, then the
// ray moved to the root. The mass checks need the ray still attached.
TEST_F(PhysicsTest, ARaycastColliderOnABodyCarriesNoMassAndStaysOnItsActor)
{
    GameObject& carrier = Scene().MakeActive("carrier");
    carrier.QueryComponent<Transform>()->SetPosition(Vector3f(0, 5, 0));
    Rigidbody& body = AddTo<Rigidbody>(carrier);
    body.SetMass(3.0f);
    // The position is set in world space after parenting, so the ray's object sits one unit along
    // X from the carrier at the same height.
    RaycastCollider& ray = Add<RaycastCollider>("wheel ray", Vector3f(1, 5, 0), &carrier);
    ASSERT_EQ(ray.GetAttachedRigidbody(), &body);
    // Alone it leaves the body a point mass of its mass.
    EXPECT_FLOAT_EQ(body.GetActor()->GetMass(), 3.0f);
    // With no shape to spread the mass over, the tensor is 1 and does not follow the mass of 3.
    const PhysicsKit::Vec3 pointInertia = body.GetActor()->GetMassSpaceInertiaTensor();
    EXPECT_FLOAT_EQ(pointInertia.x, 1.0f);
    // Placed relative to the body: the middle of the unit segment half a unit below its center.
    ExpectNear(ray.GetShape()->GetLocalPose().position, Vector3f(1, -0.5f, 0), "local pose");
    // With neither object turned, the capsule's axis stays parallel to the body's Y.
    EXPECT_NEAR(std::fabs(KitAxis(ray.GetShape()->GetLocalPose().rotation).y), 1.0f, 1e-5f);
    // Beside a box the mass spreads over the box alone: the inertia of a box of mass 3.
    AddTo<BoxCollider>(carrier);
    const PhysicsKit::Vec3 boxInertia = body.GetActor()->GetMassSpaceInertiaTensor();
    EXPECT_FLOAT_EQ(body.GetActor()->GetMass(), 3.0f);
    // A solid unit cube has inertia m * (1 + 1) / 12 about each axis, so mass 3 gives 0.5. A ray
    // that carried mass one unit off the center would change this value.
    EXPECT_NEAR(boxInertia.x, 3.0f / 6.0f, 1e-5f);
    EXPECT_NEAR(boxInertia.y, 3.0f / 6.0f, 1e-5f);
    // Re-parented to the root, it stays on the body's actor until it is made again.
    PhysicsKit::Shape* shape = ray.GetShape();
    ray.GetGameObject().QueryComponent<Transform>()->SetParent(nullptr);
    // The same pointer shows that a new parent alone neither makes the shape again nor looks for a
    // body again.
    EXPECT_EQ(ray.GetShape(), shape);
    EXPECT_EQ(ray.GetAttachedRigidbody(), &body);
    // Making the shape again repeats the search for a body up the parents, and the root object has
    // none.
    ray.ForceRecreate();
    EXPECT_EQ(ray.GetAttachedRigidbody(), nullptr) << "made again, it finds no body";
}

// The trigger flag reaches the live shape at once, but the radius is settled only when a shape is
// made, so for a while a trigger can have the solid radius.
TEST_F(PhysicsTest, ATriggerChangeOnALiveRaycastColliderKeepsItsRadius)
{
    RaycastCollider& ray = Add<RaycastCollider>("ray");
    ray.SetIsTrigger(true);
    EXPECT_TRUE(ray.GetShape()->IsTrigger());
    EXPECT_FLOAT_EQ(ray.GetShape()->GetRadius(), RaycastCollider::kSolidRadius);
    // Switching the collider off and on makes its shape again, and the new one takes its radius
    // from the trigger flag as it stands then.
    ray.SetEnabled(false);
    ray.SetEnabled(true);
    EXPECT_FLOAT_EQ(ray.GetShape()->GetRadius(), RaycastCollider::kTriggerRadius) << "made again as a trigger";
}

TEST_F(PhysicsTest, ARaycastColliderFitsFromTheMiddleOfTheBoundsToTheirBottom)
{
    // Without a mesh filter there are no bounds to fit, so the collider keeps a length of 1 and a
    // center at its origin.
    RaycastCollider& plain = Add<RaycastCollider>("plain");
    EXPECT_EQ(plain.GetLength(), 1.0f);
    EXPECT_EQ(plain.GetCenter(), Vector3f(0, 0, 0));
    GameObject& meshed = Scene().MakeActive("meshed");
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    // Two opposite corners are enough to set the bounds: Y runs from 1 to 4, its middle is 2.5,
    // and from there to the bottom is 1.5.
    const Vector3f corners[2] = {Vector3f(-0.5f, 1, -0.5f), Vector3f(0.5f, 4, 0.5f)};
    mesh->SetVertices(corners, 2);
    // The filter and its mesh go on before the collider, because the fit is made as the collider
    // is added.
    AddTo<MeshFilter>(meshed).SetSharedMesh(PPtr<Mesh>(mesh));
    RaycastCollider& fitted = AddTo<RaycastCollider>(meshed);
    EXPECT_EQ(fitted.GetLength(), 1.5f);
    EXPECT_EQ(fitted.GetCenter(), Vector3f(0, 2.5f, 0));
    EXPECT_FLOAT_EQ(fitted.GetShape()->GetHeight(), 1.5f);
    // The mesh was made by hand and not handed to the scene for tracking, so the test deletes it
    // itself.
    Object::DeleteObject(mesh);
}

// Two rules are checked for size and for pose alike: a bad value on a live shape is reported and
// the old state stays, while making the shape again with that value leaves the collider without
// one.
TEST_F(PhysicsTest, ARaycastColliderRefusesWhatIsNotFinite)
{
    struct Row
    {
        const char* what;
        float length;
        Vector3f scale;
        const char* message;
    };
    const Row rows[] = {
        {"NaN length", kNaN, Vector3f(1, 1, 1), "This collider has some illegal parameters."},
        {"infinite length", kInf, Vector3f(1, 1, 1), "This collider has some illegal parameters."},
        {"infinite scale", 1.0f, Vector3f(1, kInf, 1), "This collider has some illegal parameters."},
    };
    for (const Row& row : rows)
    {
        GameObject& gameObject = Scene().MakeActive(row.what);
        RaycastCollider& ray = AddTo<RaycastCollider>(gameObject);
        // Read while length and scale are still finite, as the value the live shape must keep.
        const float height = ray.GetShape()->GetHeight();
        {
            // On the live shape the size stays.
            ovrintest::LogCapture log;
            // In each row one of these two calls brings in the bad value and the other sets an
            // ordinary one.
            gameObject.QueryComponent<Transform>()->SetLocalScale(row.scale);
            ray.SetLength(row.length);
            ASSERT_NE(ray.GetShape(), nullptr) << row.what;
            EXPECT_FLOAT_EQ(ray.GetShape()->GetHeight(), height) << row.what;
            EXPECT_TRUE(log.HasMessageContaining(row.message)) << row.what;
        }
        // A second capture, opened after the first has closed, so that the message found below
        // comes from making the shape again and not from the setters.
        ovrintest::LogCapture log;
        ray.ForceRecreate();
        EXPECT_EQ(ray.GetShape(), nullptr) << row.what << ": made again, no shape";
        EXPECT_TRUE(log.HasMessageContaining(row.message)) << row.what;
    }
    // A pose that is not finite relative to its body keeps the old local pose.
    GameObject& carrier = Scene().MakeActive("carrier");
    // The body matters here: with one, the collider's placement goes into the shape's local pose,
    // which is what is compared.
    AddTo<Rigidbody>(carrier);
    RaycastCollider& ray = Add<RaycastCollider>("ray", Vector3f(0, 0, 0), &carrier);
    const PhysicsKit::Pose before = ray.GetShape()->GetLocalPose();
    {
        ovrintest::LogCapture log;
        // Length and scale stay finite, so it is the pose that is refused, with a message
        // different from the one for size.
        ray.SetCenter(Vector3f(kNaN, 0, 0));
        EXPECT_TRUE(log.HasMessageContaining("Invalid parameter because it was infinity or nan."));
        ExpectNear(ray.GetShape()->GetLocalPose().position,
                   Vector3f(before.position.x, before.position.y, before.position.z), "kept");
    }
    // Made again with that center, it has no shape.
    ovrintest::LogCapture again;
    ray.ForceRecreate();
    EXPECT_EQ(ray.GetShape(), nullptr);
    EXPECT_TRUE(again.HasMessageContaining("Invalid parameter because it was infinity or nan."));
}

// The order of the children is part of the stored form, so the names are compared as a list, and
// the checks after it pick the center and the length by position.
TEST_F(PhysicsTest, TheStoredRaycastColliderHasItsCenterAndLengthAfterTheColliderFields)
{
    RaycastCollider& ray = Add<RaycastCollider>("ray");
    TypeTreeNode tree;
    GenerateObjectTypeTree(ray, tree, 0);
    EXPECT_EQ(tree.m_Type, "RaycastCollider");
    std::vector<std::string> names;
    for (const TypeTreeNode& child : tree.m_Children)
        names.push_back(child.m_Name);
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject", "m_Material", "m_IsTrigger", "m_Enabled", "m_Center",
                                               "m_Length"}));
    const TypeTreeNode& center = tree.m_Children[4];
    EXPECT_EQ(center.m_Type, "Vector3f");
    // The mask ignores all other flags, and both of its bits must be set.
    EXPECT_EQ(center.m_MetaFlags & 0x200800u, 0x200800u);
    EXPECT_EQ(tree.m_Children[5].m_Type, "float");
    EXPECT_EQ(tree.m_Children[5].m_MetaFlags & 0x800u, 0x800u);
    EXPECT_EQ(tree.m_Version, 1);
}

TEST_F(PhysicsTest, ABodyStandsOnTheEndOfItsRaycastCollider)
{
    // One unit thick and centered at -0.5, the ground has its top at y = 0.
    AddBox("ground", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20));
    GameObject& walker = Scene().MakeActive("walker");
    walker.QueryComponent<Transform>()->SetPosition(Vector3f(0, 3, 0));
    Rigidbody& body = AddTo<Rigidbody>(walker);
    // With free rotation, a body balanced on the end of so thin a capsule could tip over and its
    // height would say nothing about the segment.
    body.SetConstraints(PhysicsKit::kBodyFrozenRotX | PhysicsKit::kBodyFrozenRotY | PhysicsKit::kBodyFrozenRotZ);
    RaycastCollider& leg = AddTo<RaycastCollider>(walker);
    // The segment hangs from the walker's origin, so it first ends at y = 2, and the walker comes
    // to rest one length above the ground.
    leg.SetLength(1.0f);
    for (int i = 0; i < 200; ++i)
        manager->FixedUpdate();
    EXPECT_NEAR(walker.QueryComponent<Transform>()->GetPosition().y, 1.0f, 0.03f) << "the segment's end on the ground";
    // The mass was never set, so this is the default one, unchanged by the ray.
    EXPECT_FLOAT_EQ(body.GetActor()->GetMass(), 1.0f);
}
} // namespace
