// Rigid bodies and colliders: the mass rule, fixed angle, kinematic moves, fixtures in the body
// frame, rebuilds on the ancestor's or the ground body, the polygon validity test, circle radii,
// edges and the polygon collider's convex pieces, and bad input that never reaches a Box2D assert.

#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/Physics/Physics2D/ConvexDecomposition2D.h"
#include "Runtime/Physics/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics/Physics2D/PolygonCollider2D.h"
#include "tests/Physics2D/Physics2DTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <box2d/box2d.h>

#include <cmath>
#include <limits>

using physics2dtest::Physics2DTest;

namespace
{
// NaN compares unequal to everything, itself included, so the tests check the value that replaced
// it or use std::isfinite.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The vertices of a collider's first fixture in its body's frame.
std::vector<b2Vec2> VerticesOf(const Collider2D& collider)
{
    // The cast is unchecked and front() needs an element, so call this only on a collider that has
    // built a polygon fixture. The vertices are copied out because a rebuild destroys the shape
    // they came from.
    const auto* shape = static_cast<const b2PolygonShape*>(collider.GetFixtures().front()->GetShape());
    return std::vector<b2Vec2>(shape->m_vertices, shape->m_vertices + shape->m_count);
}

// The mean of the corners equals the centre of area for boxes, which is all it is used on; for an
// uneven polygon the two differ. An empty list would give NaN through 0 times infinity.
b2Vec2 CentroidOf(const std::vector<b2Vec2>& vertices)
{
    b2Vec2 sum(0, 0);
    for (const b2Vec2& v : vertices)
        sum += v;
    return (1.0f / float(vertices.size())) * sum;
}

// Sums the areas of all fixtures, so an overlap between pieces raises the total and a gap lowers
// it. Box2D stores polygon vertices counter-clockwise, which keeps each signed term positive. Only
// for colliders whose fixtures are all polygons.
float AreaOf(const Collider2D& collider)
{
    float area = 0.0f;
    for (const b2Fixture* fixture : collider.GetFixtures())
    {
        const auto* shape = static_cast<const b2PolygonShape*>(fixture->GetShape());
        std::vector<Vector2f> points;
        for (int i = 0; i < shape->m_count; ++i)
            points.emplace_back(shape->m_vertices[i].x, shape->m_vertices[i].y);
        area += SignedArea2(points) * 0.5f;
    }
    return area;
}

// Points run counter-clockwise from (radius, 0) and the first is not repeated at the end.
// Neighbours lie 2 * radius * sin(pi / count) apart: about 0.68 for 9 points at radius 1, about
// 0.003 for 10,000 at radius 5.
std::vector<Vector2f> Circle(int count, float radius)
{
    std::vector<Vector2f> points;
    for (int i = 0; i < count; ++i)
    {
        const float angle = 2.0f * 3.14159265f * float(i) / float(count);
        points.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    return points;
}
} // namespace

TEST_F(Physics2DTest, MassIsTheStoredMassWhateverTheColliderSize)
{
    struct Case
    {
        float stored;
        Vector2f size;
        float mass;
    };
    // The first two rows differ only in area, 1 against 100, and must weigh the same. The last two
    // show the limits: 0 is raised to 0.0001 and 5e6 is cut to 1e6.
    const Case cases[] = {{1.0f, {1, 1}, 1.0f}, {1.0f, {10, 10}, 1.0f}, {0.0f, {3, 1}, 0.0001f}, {5e6f, {1, 1}, 1e6f}};
    for (const Case& c : cases)
    {
        Rigidbody2D& body = AddBoxBody("body", Vector3f(0, 0, 0), c.size);
        // The box already exists here, so the new mass has to reach the live b2Body at once,
        // without a step.
        body.SetMass(c.stored);
        EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), c.mass) << c.stored;
        EXPECT_GT(body.GetBody()->GetInertia(), 0.0f);
    }
    // A trigger adds nothing to the centre of mass.
    Rigidbody2D& body = AddBoxBody("offset", Vector3f(0, 0, 0));
    // The trigger is as large as the solid box. If it counted by area, the centre would move to (0
    // + 5) / 2 = 2.5. It starts out solid, so turning it into a trigger must also recompute the
    // mass data.
    BoxCollider2D& trigger = AddTo<BoxCollider2D>(body.GetGameObject());
    trigger.SetCenter(Vector2f(5, 0));
    trigger.SetIsTrigger(true);
    EXPECT_NEAR(body.GetBody()->GetLocalCenter().x, 0.0f, 1e-6f);
}

TEST_F(Physics2DTest, FixedAngleHasNoInertiaAndKeepsItsAngle)
{
    Rigidbody2D& body = AddBoxBody("fixed", Vector3f(0, 0, 0));
    body.SetFixedAngle(true);
    // GetInertia is taken about the body's origin and includes mass times the squared distance to
    // the centre of mass. It reads exactly 0 here only because the box is centred on that origin.
    EXPECT_FLOAT_EQ(body.GetBody()->GetInertia(), 0.0f);
    // With no inertia the inverse inertia is 0 too, so the torque produces no angular velocity and
    // the angle stays exactly 0 over the steps.
    body.GetBody()->ApplyTorque(100.0f, true);
    Step(5);
    EXPECT_FLOAT_EQ(body.GetBody()->GetAngle(), 0.0f);
}

TEST_F(Physics2DTest, KinematicZeroesVelocityAndFollowsItsTransformAtOnce)
{
    Rigidbody2D& body = AddBoxBody("kinematic", Vector3f(0, 0, 0));
    // A non-zero velocity comes first so that the zero read after the switch proves it was
    // cleared.
    body.SetVelocity(Vector2f(3, 4));
    body.SetIsKinematic(true);
    EXPECT_EQ(body.GetVelocity(), Vector2f(0, 0));
    EXPECT_EQ(body.GetBody()->GetType(), b2_kinematicBody);
    // No Step follows, so the body has to take its pose from the transform change itself.
    TransformOf(body).SetPosition(Vector3f(4, 5, 0));
    EXPECT_EQ(body.GetBody()->GetPosition(), b2Vec2(4, 5));
    // A rotation about z by angle a is (0, 0, sin(a/2), cos(a/2)); the half angle 0.25 gives the
    // 0.5 radians expected below.
    TransformOf(body).SetRotation(Quaternionf(0, 0, std::sin(0.25f), std::cos(0.25f)));
    EXPECT_NEAR(body.GetBody()->GetAngle(), 0.5f, 1e-6f);
}

TEST_F(Physics2DTest, OutsideMoveOfAnAwakeBodyTeleportsAndDropsThePreviousPose)
{
    Rigidbody2D& body = AddBoxBody("moved", Vector3f(0, 0, 0));
    body.SetInterpolate(1);
    Step(2);
    // Without a previous pose at this point, the final check would pass even if the move dropped
    // nothing.
    ASSERT_TRUE(body.HasPreviousPose());
    // A pose kept from before the move would let interpolation blend from the old place to (9, 9),
    // drawing a slide where a jump was asked for.
    TransformOf(body).SetPosition(Vector3f(9, 9, 0));
    EXPECT_EQ(body.GetBody()->GetPosition(), b2Vec2(9, 9));
    EXPECT_FALSE(body.HasPreviousPose());
}

TEST_F(Physics2DTest, InactiveAtLoadGetsNoBodyUntilActivated)
{
    GameObject& gameObject = Make("inactive", Vector3f(1, 2, 0));
    // Deactivation comes before the component is added, so the body component starts life on an
    // inactive object.
    gameObject.Deactivate(0);
    Rigidbody2D& body = AddTo<Rigidbody2D>(gameObject);
    EXPECT_EQ(body.GetBody(), nullptr);
    gameObject.Activate();
    // Fatal on failure, because the next line dereferences the body. Its position must come from
    // the transform, as nothing else has set one.
    ASSERT_NE(body.GetBody(), nullptr);
    EXPECT_EQ(body.GetBody()->GetPosition(), b2Vec2(1, 2));
}

TEST_F(Physics2DTest, FixturesLieInTheBodyFrameUnderScaleAndChildOffset)
{
    Rigidbody2D& body = AddBoxBody("scaled", Vector3f(10, 0, 0));
    // The box is 1 by 1 with half extents 0.5, so scale 2 puts its corners at plus and minus 1 in
    // the body frame.
    TransformOf(body).SetLocalScale(Vector3f(2, 2, 1));
    // Holds the collider and not a fixture, since each rebuild replaces the fixtures.
    const Collider2D& own = *body.QueryComponent<BoxCollider2D>();
    std::vector<b2Vec2> vertices = VerticesOf(own);
    for (const b2Vec2& v : vertices)
    {
        EXPECT_NEAR(std::fabs(v.x), 1.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(v.y), 1.0f, 1e-5f);
    }
    // The world position stays in the body alone. Had it gone into the vertices as well, they
    // would lie around x = 10 and the box would be offset twice.
    EXPECT_EQ(body.GetBody()->GetPosition(), b2Vec2(10, 0));

    GameObject& child = Make("child", Vector3f(0, 0, 0), &body.GetGameObject());
    // Local scale 1 under the parent's 2: the child's world scale is 2.
    child.QueryComponent<Transform>()->SetLocalScale(Vector3f(1, 1, 1));
    child.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0.5f, 0, 0)); // 1 unit at scale 2
    // 0.7853982 is a quarter of pi, the half angle of a 90 degree turn.
    child.QueryComponent<Transform>()->SetLocalRotation(Quaternionf(0, 0, std::sin(0.7853982f), std::cos(0.7853982f)));
    BoxCollider2D& childBox = AddTo<BoxCollider2D>(child);
    childBox.SetSize(Vector2f(1, 0.5f));
    // The child has no rigidbody of its own, so its box joins the parent's body and its vertices
    // are in the parent's frame.
    ASSERT_EQ(childBox.GetAttachedRigidbody(), &body);
    vertices = VerticesOf(childBox);
    const b2Vec2 center = CentroidOf(vertices);
    // Local offset 0.5 times the parent's scale 2 gives 1, measured from the body's origin; the
    // body's own x = 10 must not appear.
    EXPECT_NEAR(center.x, 1.0f, 1e-5f);
    EXPECT_NEAR(center.y, 0.0f, 1e-5f);
    // Rotated 90°: the long side (1 × scale 2) runs along y.
    float minY = 1e9f, maxY = -1e9f;
    for (const b2Vec2& v : vertices)
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    // The scaled box is 2 by 1. If the child's rotation were ignored, the height would be 1.
    EXPECT_NEAR(maxY - minY, 2.0f, 1e-4f);
}

TEST_F(Physics2DTest, CollidersMoveToTheAncestorOrGroundBodyWhenTheirBodyGoes)
{
    Rigidbody2D& parentBody = AddBoxBody("parent", Vector3f(0, 0, 0));
    GameObject& child = Make("child", Vector3f(3, 0, 0), &parentBody.GetGameObject());
    // The child's body is added before the box, so the box first attaches to the nearest body and
    // not to the parent's.
    Rigidbody2D& childBody = AddTo<Rigidbody2D>(child);
    BoxCollider2D& box = AddTo<BoxCollider2D>(child);
    EXPECT_EQ(box.GetAttachedRigidbody(), &childBody);
    // Destroying a b2Body frees its fixtures, so the box must build new ones on the next body up.
    // The childBody reference is dead after this line.
    DestroyObjectImmediate(&childBody);
    EXPECT_EQ(box.GetAttachedRigidbody(), &parentBody);
    DestroyObjectImmediate(&parentBody);
    ASSERT_FALSE(box.GetFixtures().empty());
    EXPECT_EQ(box.GetFixtures().front()->GetBody(), GetPhysics2DGroundBody());
    // The ground body belongs to no Rigidbody2D, so null here together with a non-empty fixture
    // list is the normal state of a static collider.
    EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
    // On the ground body in world coordinates, rebuilt where the transform goes.
    EXPECT_NEAR(CentroidOf(VerticesOf(box)).x, 3.0f, 1e-5f);
    // There is no rigidbody to carry the move, so the new position has to show up in the vertices
    // themselves, and before any step.
    child.QueryComponent<Transform>()->SetPosition(Vector3f(6, 1, 0));
    EXPECT_NEAR(CentroidOf(VerticesOf(box)).x, 6.0f, 1e-5f);
    EXPECT_NEAR(CentroidOf(VerticesOf(box)).y, 1.0f, 1e-5f);
}

TEST_F(Physics2DTest, DisabledColliderHasNoFixturesAndDefaultMaterial)
{
    BoxCollider2D& box = AddStaticBox("box", Vector3f(0, 0, 0), Vector2f(1, 1));
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    const b2Fixture& fixture = *box.GetFixtures().front();
    // No material is assigned, so these are the fallback friction and restitution.
    EXPECT_FLOAT_EQ(fixture.GetFriction(), 0.4f);
    EXPECT_FLOAT_EQ(fixture.GetRestitution(), 0.0f);
    // Box2D never computes a mass of its own (it asserts on degenerate shapes): the rule does.
    EXPECT_FLOAT_EQ(fixture.GetDensity(), 0.0f);
    // Disabling destroys the fixture, so the reference taken above must not be read from here on.
    box.SetEnabled(false);
    EXPECT_TRUE(box.GetFixtures().empty());
    EXPECT_FALSE(box.OverlapPoint(Vector2f(0, 0)));
    box.SetEnabled(true);
    EXPECT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_TRUE(box.OverlapPoint(Vector2f(0, 0)));
}

TEST_F(Physics2DTest, CollidersAddedAtRunTimeFitTheRendererBounds)
{
    // Without a renderer: the defaults.
    EXPECT_EQ(AddTo<BoxCollider2D>(Make("plain box")).GetSize(), Vector2f(1, 1));
    EXPECT_EQ(AddTo<CircleCollider2D>(Make("plain circle")).GetRadius(), 0.5f);
    EXPECT_EQ(AddTo<EdgeCollider2D>(Make("plain edge")).GetPoints(),
              (std::vector<Vector2f>{{-0.5f, 0.0f}, {0.5f, 0.0f}}));
    // A mesh renderer over bounds of extents (0.5, 0.25) about (0, 0.25).
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    // The two corners span a size of (1, 0.5) in x and y; depth does not count in 2D.
    const Vector3f corners[2] = {Vector3f(-0.5f, 0, -0.5f), Vector3f(0.5f, 0.5f, 0.5f)};
    mesh->SetVertices(corners, 2);
    // The mesh filter and renderer go on before the caller adds a collider, because the fit
    // happens when the collider is added.
    auto drawn = [&](const char* name) -> GameObject& {
        GameObject& gameObject = Make(name);
        AddTo<MeshFilter>(gameObject).SetSharedMesh(PPtr<Mesh>(mesh));
        AddTo<MeshRenderer>(gameObject);
        return gameObject;
    };
    BoxCollider2D& box = AddTo<BoxCollider2D>(drawn("box"));
    // Size is twice the extents. The circle below takes the larger extent, 0.5, as its radius, and
    // the edge spans the full width at the height of the centre, 0.25.
    EXPECT_EQ(box.GetSize(), Vector2f(1, 0.5f));
    EXPECT_EQ(box.GetCenter(), Vector2f(0, 0.25f));
    EXPECT_EQ(AddTo<CircleCollider2D>(drawn("circle")).GetRadius(), 0.5f);
    EXPECT_EQ(AddTo<EdgeCollider2D>(drawn("edge")).GetPoints(), (std::vector<Vector2f>{{-0.5f, 0.25f}, {0.5f, 0.25f}}));
    PolygonCollider2D& pentagon = AddTo<PolygonCollider2D>(drawn("pentagon"));
    ASSERT_EQ(pentagon.GetPolygon().GetPathCount(), 1);
    EXPECT_EQ(pentagon.GetPolygon().GetPath(0).Size(), 5u);
    EXPECT_FLOAT_EQ(pentagon.GetPolygon().GetPath(0)[0].y, 0.75f); // the top point, radius 0.5 over 0.25
    EXPECT_EQ(pentagon.GetFixtures().size(), 1u);
    // The test created the mesh from code, so it deletes it itself, after the last use.
    Object::DeleteObject(mesh);
}

TEST_F(Physics2DTest, IsValidPolygonShapeTable)
{
    struct Case
    {
        const char* name;
        std::vector<Vector2f> points;
        bool valid;
    };
    // Neighbours are about 0.68 apart, far too wide to be welded, so the count alone, one above
    // Box2D's limit of 8, makes this row invalid.
    const std::vector<Vector2f> nine = Circle(9, 1.0f);
    // Either winding is accepted. In the welded row each 0.04 side shrinks to one point, leaving
    // two of the four, too few for a polygon; the collinear row has enough points but no area.
    const Case cases[] = {
        {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
        {"nine convex points", nine, false},
        {"two points", {{0, 0}, {1, 0}}, false},
        {"0.04 sides welded", {{0, 0}, {0.04f, 0}, {0.04f, 1}, {0, 1}}, false},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, false},
        {"not a number", {{0, 0}, {kNaN, 0}, {1, 1}}, false},
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidPolygonShape(c.points.data(), int(c.points.size())), c.valid) << c.name;
}

TEST_F(Physics2DTest, BoxSizesTable)
{
    struct Case
    {
        const char* name;
        Vector2f size;
        Vector3f scale;
        bool builds;
    };
    // A mirrored scale reverses the corner order but still gives a real box. Raising 0.00005 to
    // 0.0001 does not help that row, as the sides are still close enough to weld. The last two
    // rows build because the size falls back to its default.
    const Case cases[] = {
        {"mirrored", {1, 1}, {-1, 1, 1}, true},
        {"0.04 wide", {0.04f, 1}, {1, 1, 1}, false},
        {"clamped to 0.0001", {0.00005f, 1}, {1, 1, 1}, false},
        {"zero scale", {1, 1}, {0, 1, 1}, false},
        {"not a number", {kNaN, 1}, {1, 1, 1}, true}, // becomes (1, 1)
        {"infinite", {kInfinity, 1}, {1, 1, 1}, true},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = Make(c.name);
        gameObject.QueryComponent<Transform>()->SetLocalScale(c.scale);
        // At scale 1 the default 1 by 1 box builds right here, so the thin rows also show that
        // SetSize removes an earlier fixture when the new size cannot be built.
        BoxCollider2D& box = AddTo<BoxCollider2D>(gameObject);
        box.SetSize(c.size);
        EXPECT_EQ(!box.GetFixtures().empty(), c.builds) << c.name;
    }
}

TEST_F(Physics2DTest, CircleRadiusFollowsTheLargerScaleWithinItsBounds)
{
    struct Case
    {
        float radius;
        Vector3f scale;
        float box2dRadius;
    };
    // The scale counts by magnitude: the larger of 2 and |-3| gives 3. Then the result is limited:
    // 2 * 1e6 is cut to 1e6, and 1 * 0 is raised to 0.0001. Unlike a box, a circle of zero scale
    // therefore still has a fixture.
    const Case cases[] = {{1, {2, -3, 1}, 3}, {2, {1e6f, 1, 1}, 1e6f}, {0.5f, {1, 1, 1}, 0.5f}, {1, {0, 0, 1}, 0.0001f}};
    for (const Case& c : cases)
    {
        GameObject& gameObject = Make("circle");
        gameObject.QueryComponent<Transform>()->SetLocalScale(c.scale);
        CircleCollider2D& circle = AddTo<CircleCollider2D>(gameObject);
        circle.SetRadius(c.radius);
        ASSERT_EQ(circle.GetFixtures().size(), 1u);
        EXPECT_FLOAT_EQ(circle.GetFixtures().front()->GetShape()->m_radius, c.box2dRadius) << c.radius;
    }
    CircleCollider2D& bad = AddTo<CircleCollider2D>(Make("bad"));
    // Capture starts after the collider is added, so the count below covers only the SetRadius
    // call.
    ovrintest::LogCapture log;
    bad.SetRadius(kNaN);
    EXPECT_FLOAT_EQ(bad.GetRadius(), 0.5f);
    EXPECT_EQ(log.CountMessagesContaining("radius must be a number"), 1u);
}

TEST_F(Physics2DTest, ACircleUnderAScaleThatIsNotFiniteGivesBox2DNoShapeThatIsNotFinite)
{
    // Any ordered comparison with NaN is false, so picking the larger of two scales can depend on
    // which comes first. That is why the bad value appears on each axis and on both.
    const Vector3f scales[] = {{kNaN, 1, 1}, {1, kNaN, 1}, {kInfinity, 1, 1}, {1, -kInfinity, 1}, {kNaN, kInfinity, 1}};
    for (const Vector3f& scale : scales)
    {
        GameObject& gameObject = Make("circle");
        gameObject.QueryComponent<Transform>()->SetLocalScale(scale);
        CircleCollider2D& circle = AddTo<CircleCollider2D>(gameObject);
        // Every one of these scales reads back with a component that is not a number, on either axis.
        EXPECT_EQ(circle.GetWorldRadius(), 0.0001f) << scale.x << " " << scale.y;
        // Passes with no fixture as well: the rule is only that whatever Box2D receives is finite.
        for (const b2Fixture* fixture : circle.GetFixtures())
        {
            const auto* shape = static_cast<const b2CircleShape*>(fixture->GetShape());
            EXPECT_TRUE(std::isfinite(shape->m_radius) && std::isfinite(shape->m_p.x) && std::isfinite(shape->m_p.y))
                << scale.x << " " << scale.y;
        }
    }
    Step();
}

TEST_F(Physics2DTest, EdgeWeldsNearPointsAndIsTwoSided)
{
    EdgeCollider2D& edge = AddTo<EdgeCollider2D>(Make("edge"));
    // The second point is 0.001 from the first and is welded to it, so three points give one
    // segment and one fixture.
    const Vector2f points[] = {{0, 0}, {0.001f, 0}, {1, 0}};
    ASSERT_TRUE(edge.SetPoints(points, 3));
    ASSERT_EQ(edge.GetFixtures().size(), 1u);
    EXPECT_EQ(edge.GetFixtures().front()->GetShape()->GetType(), b2Shape::e_edge);
    EXPECT_FALSE(static_cast<const b2EdgeShape*>(edge.GetFixtures().front()->GetShape())->m_oneSided);
    const Vector2f same[] = {{0, 0}, {0, 0}};
    // Two equal points are accepted and stored, but weld to a single point, which leaves no
    // segment to build.
    ASSERT_TRUE(edge.SetPoints(same, 2));
    EXPECT_TRUE(edge.GetFixtures().empty());
    // A single point is refused and the stored points stay as they were, hence the count of 2 on
    // the next line.
    EXPECT_FALSE(edge.SetPoints(points, 1));
    EXPECT_EQ(edge.GetPoints().size(), 2u);
    EXPECT_FALSE(edge.OverlapPoint(Vector2f(0, 0)));

    // A box dropped on an edge floor from below stops as it does from above.
    const Vector2f floor[] = {{-5, 0}, {5, 0}};
    edge.SetPoints(floor, 2);
    Rigidbody2D& below = AddBoxBody("below", Vector3f(0, -2, 0));
    // Reversed gravity lifts the box toward the edge at y = 0. Its half height is 0.5, so it comes
    // to rest with its centre near -0.5; passing through would give a positive y.
    below.SetGravityScale(-1.0f);
    Step(100);
    EXPECT_LT(TransformOf(below).GetPosition().y, -0.4f);
}

TEST_F(Physics2DTest, PolygonPiecesAreConvexSmallAndCoverThePaths)
{
    struct Case
    {
        const char* name;
        std::vector<std::vector<Vector2f>> paths;
        float area;
        size_t minPieces;
    };
    // A 2 by 1 slab plus a 1 by 1 block makes area 3. The inside corner at (1, 1) means one convex
    // piece cannot cover it.
    const std::vector<Vector2f> l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    const std::vector<Vector2f> outer = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}};
    // Wound the same way as the outer path, so the hole must come from the nesting and not from
    // the winding. The area is 16 - 4 = 12; a filled hole would give 16.
    const std::vector<Vector2f> inner = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const std::vector<Vector2f> forty = Circle(40, 1.0f);
    // The last column is a lower bound, not an exact count: 40 corners at no more than 8 per piece
    // need at least 40 / 8 = 5.
    const Case cases[] = {
        {"L", {l}, 3.0f, 2},
        {"ring", {outer, inner}, 12.0f, 4},
        {"40-gon", {forty}, std::fabs(SignedArea2(forty)) * 0.5f, 5},
    };
    for (const Case& c : cases)
    {
        PolygonCollider2D& polygon = AddTo<PolygonCollider2D>(Make(c.name));
        polygon.SetPaths(c.paths);
        EXPECT_GE(polygon.GetFixtures().size(), c.minPieces) << c.name;
        EXPECT_NEAR(AreaOf(polygon), c.area, 1e-3f) << c.name;
        for (const b2Fixture* fixture : polygon.GetFixtures())
            EXPECT_LE(static_cast<const b2PolygonShape*>(fixture->GetShape())->m_count, 8) << c.name;
    }
    PolygonCollider2D& ring = AddTo<PolygonCollider2D>(Make("ring hole"));
    ring.SetPaths({outer, inner});
    EXPECT_FALSE(ring.OverlapPoint(Vector2f(0, 0)));
    // x = 1.5 lies in the solid band between the hole's side at 1 and the outer side at 2.
    EXPECT_TRUE(ring.OverlapPoint(Vector2f(1.5f, 0)));

    // The default pentagon is one piece; a far point rejects its path; a short first path builds nothing.
    PolygonCollider2D& pentagon = AddTo<PolygonCollider2D>(Make("pentagon"));
    EXPECT_EQ(pentagon.GetFixtures().size(), 1u);
    PolygonCollider2D& far = AddTo<PolygonCollider2D>(Make("far"));
    far.SetPaths({{{1e7f, 0}, {1, 0}, {1, 1}}});
    EXPECT_TRUE(far.GetFixtures().empty());
    PolygonCollider2D& shortFirst = AddTo<PolygonCollider2D>(Make("short"));
    // The second path is a valid circle, yet nothing is built: a good later path does not make up
    // for a first path with fewer than three points.
    shortFirst.SetPaths({{{0, 0}, {1, 0}}, Circle(10, 1.0f)});
    EXPECT_TRUE(shortFirst.GetFixtures().empty());
}

TEST_F(Physics2DTest, BadInputNeverReachesABox2DAssert)
{
    // Each would abort the process inside Box2D: the rule or a logged error instead.
    ovrintest::LogCapture log;
    Rigidbody2D& body = AddBoxBody("bad", Vector3f(0, 0, 0));
    body.SetMass(kNaN);
    EXPECT_FLOAT_EQ(body.GetMass(), 1.0f);
    body.SetGravityScale(kInfinity);
    EXPECT_FLOAT_EQ(body.GetGravityScale(), 1.0f);
    // A NaN force or infinite velocity let through would spread into the body's position on the
    // next step, which the finite check after Step(2) would catch.
    body.AddForce(Vector2f(kNaN, 0));
    body.SetVelocity(Vector2f(0, kInfinity));
    TransformOf(body).SetPosition(Vector3f(kNaN, 0, 0));
    // Each scale change can rebuild the box, first with no area and then with NaN corners, while
    // the transform's position is already NaN.
    TransformOf(body).SetLocalScale(Vector3f(0, 0, 0));
    TransformOf(body).SetLocalScale(Vector3f(kNaN, 1, 1));
    Step(2);
    EXPECT_TRUE(std::isfinite(body.GetBody()->GetPosition().x));

    // A speck far from its body's origin: rounding leaves no inertia about the centre.
    GameObject& speck = Make("speck", Vector3f(30000, 0, 0), &body.GetGameObject());
    speck.QueryComponent<Transform>()->SetLocalScale(Vector3f(1, 1, 1));
    AddTo<CircleCollider2D>(speck).SetRadius(0.0001f);
    // Returning to a dynamic body that may rotate needs mass and inertia again, so the toggles run
    // that calculation with the speck attached. At 30000 units the squared distance is 9e8, where
    // neighbouring floats are 64 apart, so the circle's own tiny term is lost.
    body.SetIsKinematic(true);
    body.SetIsKinematic(false);
    body.SetFixedAngle(true);
    body.SetFixedAngle(false);
    Step();

    // Shapes reaching past 1,000,000 units overflow Box2D's arithmetic into its asserts: not built.
    BoxCollider2D& huge = AddTo<BoxCollider2D>(Make("huge box"));
    // Both sizes are finite, so a check for NaN and infinity alone would let them through; yet
    // squaring a half extent of 8e27 exceeds the largest float.
    huge.SetSize(Vector2f(1e4f, 1.6e28f));
    EXPECT_TRUE(huge.GetFixtures().empty());
    // The circle itself is small. Its place is what breaks the limit, since a collider without a
    // rigidbody is built in world coordinates.
    CircleCollider2D& far = AddTo<CircleCollider2D>(Make("far circle", Vector3f(3e6f, 0, 0)));
    EXPECT_TRUE(far.GetFixtures().empty());
    Rigidbody2D& farBody = AddBoxBody("far body", Vector3f(0, 2e6f, 0));
    // A position beyond the limit is not passed on: the body sits at the origin while its
    // transform is elsewhere.
    EXPECT_EQ(farBody.GetBody()->GetPosition(), b2Vec2(0, 0));

    GameObject& nanObject = Make("nan place", Vector3f(kInfinity, 0, 0));
    // Nothing is asserted on these three components; getting through the steps below without an
    // abort is the check.
    AddTo<Rigidbody2D>(nanObject);
    AddTo<CircleCollider2D>(nanObject);
    AddTo<BoxCollider2D>(nanObject);
    PolygonCollider2D& polygon = AddTo<PolygonCollider2D>(Make("huge path"));
    // 10,000 points 0.003 apart: every piece welds down to a sliver and is dropped, one by one.
    polygon.SetPaths({Circle(10000, 5.0f)});
    for (const b2Fixture* fixture : polygon.GetFixtures())
        EXPECT_LE(static_cast<const b2PolygonShape*>(fixture->GetShape())->m_count, 8);
    EdgeCollider2D& edge = AddTo<EdgeCollider2D>(Make("nan edge"));
    const Vector2f points[] = {{0, 0}, {kNaN, 1}, {1, 0}};
    edge.SetPoints(points, 3);
    Step(2);
    // Several of the calls above may log this text, so only its presence is tested, not a count.
    EXPECT_GT(log.CountMessagesContaining("must be finite"), 0u);
}

TEST_F(Physics2DTest, ColliderValuesThatAreNotFiniteTakeTheirDefaultsWithAnErrorNamingTheCollider)
{
    struct Case
    {
        const char* what;
        Vector2f size, center;
        Vector2f expectedSize, expectedCenter;
        size_t errors;
    };
    // Each property is handled on its own: in the second row the valid size (2, 3) survives while
    // the centre is reset. One error is expected per rejected property, so the last row expects 2.
    const Case boxes[] = {
        {"a NaN size", Vector2f(kNaN, 1), Vector2f(0, 0), Vector2f(1, 1), Vector2f(0, 0), 1},
        {"an infinite centre", Vector2f(2, 3), Vector2f(0, kInfinity), Vector2f(2, 3), Vector2f(0, 0), 1},
        {"both", Vector2f(kInfinity, kInfinity), Vector2f(kNaN, kNaN), Vector2f(1, 1), Vector2f(0, 0), 2},
    };
    for (const Case& c : boxes)
    {
        SCOPED_TRACE(c.what);
        BoxCollider2D& box = AddTo<BoxCollider2D>(Make(c.what));
        // A new capture for each row, opened after the collider is added, so every count starts
        // from zero.
        ovrintest::LogCapture log;
        box.SetSize(c.size);
        box.SetCenter(c.center);
        EXPECT_EQ(box.GetSize(), c.expectedSize);
        EXPECT_EQ(box.GetCenter(), c.expectedCenter);
        // The text stops before the property's name so that it matches both the size and the
        // centre message.
        EXPECT_EQ(log.CountMessagesContaining("BoxCollider2D: the "), c.errors) << log.ConsoleText();
        // Each message must carry the collider's instance ID, which ties the error to the object
        // that caused it.
        for (const auto& entry : log.Entries())
            EXPECT_EQ(entry.instanceID, box.GetInstanceID());
        // After the fallback the collider still has its fixture, so a bad value does not remove it
        // from the world.
        EXPECT_EQ(box.GetFixtures().size(), 1u);
    }
    CircleCollider2D& circle = AddTo<CircleCollider2D>(Make("circle"));
    ovrintest::LogCapture log;
    circle.SetCenter(Vector2f(kNaN, 0));
    EXPECT_EQ(circle.GetCenter(), Vector2f(0, 0));
    EXPECT_EQ(log.CountMessagesContaining("CircleCollider2D: the center must be finite"), 1u) << log.ConsoleText();
    EXPECT_EQ(circle.GetFixtures().size(), 1u);
}
