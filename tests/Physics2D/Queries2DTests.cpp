// Queries and the contact filter: rays without an end, rays starting inside a collider, depth ranges
// and order, layer masks, ray intersection towards +z and -z, and pairs that never touch.

#include "tests/Physics2D/Physics2DTestSupport.h"

#include <box2d/box2d.h>

#include <limits>

using physics2dtest::Physics2DTest;

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The range from -infinity to infinity lets through colliders at any finite depth, for the tests
// that are not about depth.
constexpr float kAnyDepthMin = -kInfinity;
constexpr float kAnyDepthMax = kInfinity;
} // namespace

TEST_F(Physics2DTest, RayWithoutEndReportsFractionAlongTheUnitDirection)
{
    // The box is 2 wide and centred on x = 10, so its near face is at x = 9.
    AddStaticBox("box", Vector3f(10, 0, 0), Vector2f(2, 2));
    std::vector<RaycastHit2D> hits;
    // The direction has length 3 on purpose: distances are measured along the unit direction, so
    // the answer is 9 and not 3.
    ASSERT_EQ(manager->RaycastAll(Vector2f(0, 0), Vector2f(3, 0), kInfinity, ~0u, kAnyDepthMin, kAnyDepthMax, hits), 1);
    EXPECT_NEAR(hits[0].distance, 9.0f, 1e-3f);
    EXPECT_NEAR(hits[0].fraction, 9.0f, 1e-3f); // 9 / 100000 × 100000
    EXPECT_EQ(hits[0].normal.x, -1.0f);
    // With a finite length the fraction is relative to it: 9 / 18 = 0.5. A length of 5, tried
    // next, ends before the face.
    ASSERT_EQ(manager->RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 18.0f, ~0u, kAnyDepthMin, kAnyDepthMax, hits), 1);
    EXPECT_NEAR(hits[0].fraction, 0.5f, 1e-5f);
    EXPECT_EQ(manager->RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 5.0f, ~0u, kAnyDepthMin, kAnyDepthMax, hits), 0);
}

TEST_F(Physics2DTest, RayStartingInsideReturnsThatColliderFirstAndOnce)
{
    BoxCollider2D& inside = AddStaticBox("inside", Vector3f(0, 0, 0), Vector2f(2, 2));
    BoxCollider2D& ahead = AddStaticBox("ahead", Vector3f(5, 0, 0), Vector2f(2, 2));
    std::vector<RaycastHit2D> hits;
    // Box2D's own ray cast reports no hit on a polygon that contains the ray's start, so the layer
    // has to add that collider itself, at fraction 0 and with the reversed ray direction as its
    // normal.
    ASSERT_EQ(manager->RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 10.0f, ~0u, kAnyDepthMin, kAnyDepthMax, hits), 2);
    EXPECT_EQ(hits[0].collider, &inside);
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].normal, Vector2f(-1, 0));
    EXPECT_EQ(hits[1].collider, &ahead);
    // A zero direction casts nothing but still finds the collider round the origin, normal (0, 0).
    ASSERT_EQ(manager->RaycastAll(Vector2f(0, 0), Vector2f(0, 0), 10.0f, ~0u, kAnyDepthMin, kAnyDepthMax, hits), 1);
    EXPECT_EQ(hits[0].normal, Vector2f(0, 0));
    // Switched off, the start inside is not reported.
    settings->SetRaycastsStartInColliders(false);
    ASSERT_EQ(manager->RaycastAll(Vector2f(0, 0), Vector2f(1, 0), 10.0f, ~0u, kAnyDepthMin, kAnyDepthMax, hits), 1);
    EXPECT_EQ(hits[0].collider, &ahead);
    // A one-element array takes the nearest.
    RaycastHit2D one{};
    // This ray starts outside both boxes, so the switch turned off above does not matter. It meets
    // the first box at x = -1 and the second at x = 4, and there is room for one result only.
    EXPECT_EQ(manager->Raycast(Vector2f(-5, 0), Vector2f(1, 0), 20.0f, ~0u, kAnyDepthMin, kAnyDepthMax, &one, 1), 1);
    EXPECT_EQ(one.collider, &inside);
    // Room for no results gives a count of 0, even though the ray does hit.
    EXPECT_EQ(manager->Raycast(Vector2f(-5, 0), Vector2f(1, 0), 20.0f, ~0u, kAnyDepthMin, kAnyDepthMax, &one, 0), 0);
}

TEST_F(Physics2DTest, DepthRangesLayersAndOverlapOrder)
{
    BoxCollider2D& near = AddStaticBox("near", Vector3f(0, 0, 1), Vector2f(2, 2));
    BoxCollider2D& far = AddStaticBox("far", Vector3f(0, 0, 5), Vector2f(2, 2));
    far.GetGameObject().SetLayer(5);
    struct Case
    {
        const char* name;
        uint32_t mask;
        float minDepth;
        float maxDepth;
        std::vector<Collider2D*> found;
    };
    // A range given as 6 to 0 works like 0 to 6, and both ends are inclusive, so 5 to 5 still
    // finds the collider at depth 5. Results come in rising depth, which is why the vectors are
    // compared in order.
    const Case cases[] = {
        {"all, nearest depth first", ~0u, kAnyDepthMin, kAnyDepthMax, {&near, &far}},
        {"swapped range", ~0u, 6.0f, 0.0f, {&near, &far}},
        {"exact depth", ~0u, 5.0f, 5.0f, {&far}},
        {"mask without bit 5", ~(1u << 5), kAnyDepthMin, kAnyDepthMax, {&near}},
        {"range past both", ~0u, 6.0f, 9.0f, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<Collider2D*> found;
        manager->OverlapPointAll(Vector2f(0, 0), c.mask, c.minDepth, c.maxDepth, found);
        EXPECT_EQ(found, c.found) << c.name;
    }
    // The single-result query must agree with the first entry of the full list: the lowest depth.
    EXPECT_EQ(manager->OverlapPoint(Vector2f(0, 0), ~0u, kAnyDepthMin, kAnyDepthMax), &near);
    // Layer 40 is never matched, whatever the mask.
    near.GetGameObject().SetLayer(31);
    EXPECT_EQ(manager->OverlapPoint(Vector2f(0, 0), 1u << 31, kAnyDepthMin, kAnyDepthMax), &near);
    // Triggers are found while the switch is on.
    near.SetIsTrigger(true);
    settings->SetRaycastsHitTriggers(false);
    // With triggers switched off, the nearer box is passed over and the answer moves on to the one
    // behind it.
    EXPECT_EQ(manager->OverlapPoint(Vector2f(0, 0), ~0u, kAnyDepthMin, kAnyDepthMax), &far);
}

TEST_F(Physics2DTest, RayIntersectionOrdersByDepthAlongTheRay)
{
    BoxCollider2D& low = AddStaticBox("low", Vector3f(0, 0, 2), Vector2f(2, 2));
    BoxCollider2D& high = AddStaticBox("high", Vector3f(0, 0, 8), Vector2f(2, 2));
    std::vector<RaycastHit2D> hits;
    // The boxes lie at depths 2 and 8. Going towards +z from 0 the lower one comes first, at
    // distance 2; going towards -z from 10 the order turns round, so sorting by z alone would fail
    // one of the two calls.
    ASSERT_EQ(manager->GetRayIntersection(Vector3f(0, 0, 0), Vector3f(0, 0, 1), kInfinity, ~0u, hits), 2);
    EXPECT_EQ(hits[0].collider, &low);
    EXPECT_EQ(hits[1].collider, &high);
    EXPECT_NEAR(hits[0].distance, 2.0f, 1e-5f);
    ASSERT_EQ(manager->GetRayIntersection(Vector3f(0, 0, 10), Vector3f(0, 0, -1), kInfinity, ~0u, hits), 2);
    EXPECT_EQ(hits[0].collider, &high);
    EXPECT_EQ(hits[1].collider, &low);
    // A ray that does not travel in z finds nothing.
    EXPECT_EQ(manager->GetRayIntersection(Vector3f(-5, 0, 2), Vector3f(1, 0, 0), kInfinity, ~0u, hits), 0);
    RaycastHit2D one{};
    EXPECT_EQ(manager->GetRayIntersectionNonAlloc(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, ~0u, &one, 1), 1);
    EXPECT_EQ(one.collider, &low);
    // The distance of 2 over a length of 100 gives 0.02.
    EXPECT_NEAR(one.fraction, 0.02f, 1e-5f);
}

TEST_F(Physics2DTest, KinematicAndStaticPairsNeverTouchUnlessOneIsASensor)
{
    settings->SetGravity(Vector2f(0, 0));
    settings->AfterLoad(0);
    Rigidbody2D& kinematicA = AddBoxBody("kinematicA", Vector3f(0, 0, 0));
    Rigidbody2D& kinematicB = AddBoxBody("kinematicB", Vector3f(0.5f, 0, 0));
    kinematicA.SetIsKinematic(true);
    kinematicB.SetIsKinematic(true);
    // This box spans x from -1 to 0 and so overlaps the kinematic body at the origin, which makes
    // a kinematic and static pair next to the two kinematic bodies.
    AddStaticBox("static", Vector3f(-0.5f, 0, 0), Vector2f(1, 1));
    Step(2);
    EXPECT_TRUE(physics2dtest::ProbeMessages().empty());
    // Box2D 2.4 makes no contact between two bodies that are not dynamic, sensor or not.
    kinematicB.QueryComponent<BoxCollider2D>()->SetIsTrigger(true);
    Step();
    EXPECT_TRUE(physics2dtest::ProbeMessages().empty());
    // A kinematic trigger against a dynamic body does touch.
    AddBoxBody("dynamic", Vector3f(0.5f, 0, 0));
    Step();
    EXPECT_FALSE(physics2dtest::ProbeMessages().empty());
    // The world's own ray cast agrees with the query on what is hit.
    struct Counter : b2RayCastCallback
    {
        int hits = 0;
        float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float) override
        {
            ++hits;
            // Returning 1 keeps the ray at full length, so each fixture it crosses is counted, not
            // just the closest.
            return 1.0f;
        }
    } raw;
    GetPhysics2DWorld()->RayCast(&raw, b2Vec2(-5, 0.1f), b2Vec2(5, 0.1f));
    std::vector<RaycastHit2D> hits;
    settings->SetRaycastsStartInColliders(false);
    // An origin of -5 and a length of 10 cover the same segment as the raw cast. The raw cast also
    // reports sensors, so the counts agree only while the query's trigger switch is on, as it is
    // by default.
    EXPECT_EQ(manager->RaycastAll(Vector2f(-5, 0.1f), Vector2f(1, 0), 10.0f, ~0u, kAnyDepthMin, kAnyDepthMax, hits),
              raw.hits);
}

TEST_F(Physics2DTest, OneHitRaycastIsTheFirstOfAllHits)
{
    // The one-hit cast clips the ray at each closer hit; it must find what the full list sorts first.
    AddStaticBox("a", Vector3f(3, 0, 0), Vector2f(1, 1));
    AddStaticBox("b", Vector3f(6, 0.4f, 0), Vector2f(1, 2));
    AddStaticBox("c", Vector3f(0, 5, 0), Vector2f(3, 1)).SetIsTrigger(true);
    AddStaticBox("d", Vector3f(-4, -4, 1), Vector2f(2, 2));
    struct Case
    {
        Vector2f origin, direction;
        float distance;
    };
    // In order, the rays meet a before b, b before a from the other side, the trigger c, and d on
    // the diagonal. The fifth starts inside a, the sixth stops at y = -7 short of everything, and
    // the last has no direction but starts inside b.
    const Case cases[] = {
        {{0, 0}, {1, 0}, kInfinity}, {{10, 0.4f}, {-1, 0}, 20}, {{0, 0}, {0, 1}, 10}, {{0, 0}, {-1, -1}, kInfinity},
        {{3, 0}, {1, 0}, 10},        {{0, -10}, {0, 1}, 3},      {{6, 0}, {0, 0}, 1},
    };
    for (const Case& c : cases)
    {
        std::vector<RaycastHit2D> all;
        manager->RaycastAll(c.origin, c.direction, c.distance, ~0u, kAnyDepthMin, kAnyDepthMax, all);
        RaycastHit2D one{};
        const int found = manager->Raycast(c.origin, c.direction, c.distance, ~0u, kAnyDepthMin, kAnyDepthMax, &one, 1);
        // The counts are compared first because front() on an empty list is undefined; rows
        // without a hit end here.
        ASSERT_EQ(found, all.empty() ? 0 : 1) << c.origin.x << "," << c.origin.y;
        if (found == 0)
            continue;
        EXPECT_EQ(one.collider, all.front().collider) << c.origin.x << "," << c.origin.y;
        // Exact equality is intended: clipping the ray at a closer hit must not change the
        // reported fraction by even a rounding step.
        EXPECT_EQ(one.fraction, all.front().fraction) << c.origin.x << "," << c.origin.y;
        EXPECT_EQ(one.point, all.front().point) << c.origin.x << "," << c.origin.y;
    }
}
