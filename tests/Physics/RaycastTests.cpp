// Ray casts through the physics manager and the engine's ray-cast service: layers, directions and
// distances, all hits with their storage reused, triggers, and batches of segments.

#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/Physics/SphereCollider.h"
#include "tests/Physics/PhysicsTestSupport.h"

#include <limits>

namespace
{
using physicstest::PhysicsTest;

constexpr float kInf = std::numeric_limits<float>::infinity();

// The mask has one bit per layer: 1u << 5 finds the box, while 0 and the bit of layer 4 miss it.
TEST_F(PhysicsTest, ATouchRayHitsTheBoxOnItsLayerOnly)
{
    BoxCollider& box = AddBox("box", Vector3f(0, 0, 5), Vector3f(1, 1, 1), 5);
    RaycastHit hit{};
    ASSERT_TRUE(manager->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0f, hit, 1u << 5));
    EXPECT_EQ(hit.collider, &box);
    // The box is centered at z = 5 and is 1 deep, so its near face is at 4.5.
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    EXPECT_EQ(hit.normal, Vector3f(0, 0, -1));
    EXPECT_EQ(hit.point, Vector3f(0, 0, 4.5f));
    EXPECT_EQ(hit.faceID, 0u);
    EXPECT_FALSE(manager->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0f, hit, 0));
    EXPECT_FALSE(manager->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0f, hit, 1u << 4));
    // Moved away, nothing.
    box.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(10, 0, 5));
    // All layers are asked for, so only the move can explain the miss.
    EXPECT_FALSE(manager->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0f, hit, ~0u));
}

TEST_F(PhysicsTest, AnInfiniteDistanceReachesFarColliders)
{
    AddBox("far", Vector3f(0, 0, 10000));
    RaycastHit hit{};
    ASSERT_TRUE(manager->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), kInf, hit, ~0u));
    // 10000 less half a box. Floats near this size are about 0.001 apart, hence the wider
    // tolerance.
    EXPECT_NEAR(hit.distance, 9999.5f, 1e-2f);
    EXPECT_FALSE(manager->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)),
                                         std::numeric_limits<float>::quiet_NaN(), hit, ~0u));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A distance or an origin that is NaN is answered as a miss.
    EXPECT_FALSE(manager->RaycastClosest(Ray(Vector3f(nan, 0, 0), Vector3f(0, 0, 1)), kInf, hit, ~0u));
}

TEST_F(PhysicsTest, AllHitsThroughThreeBoxesReuseOneStorage)
{
    for (int i = 1; i <= 3; ++i)
        AddBox("box", Vector3f(0, 0, 3.0f * float(i)));
    // The result is a reference to the manager's own vector, so the next call overwrites it. Copy
    // the hits to keep them longer.
    const std::vector<RaycastHit>& first = manager->RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), kInf, ~0u);
    ASSERT_EQ(first.size(), 3u);
    const RaycastHit* storage = first.data();
    const std::vector<RaycastHit>& second = manager->RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), kInf, ~0u);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.size(), 3u) << "emptied and refilled";
    // The same address means that the second query filled the memory already there and allocated
    // no new block.
    EXPECT_EQ(second.data(), storage);
    EXPECT_TRUE(manager->RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, -1)), kInf, ~0u).empty());
}

TEST_F(PhysicsTest, TriggersAreHitWhileTheSettingSaysSo)
{
    BoxCollider& trigger = AddBox("trigger", Vector3f(0, 0, 5));
    trigger.SetIsTrigger(true);
    RaycastHit hit{};
    ASSERT_TRUE(manager->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0f, hit, ~0u));
    EXPECT_EQ(hit.collider, &trigger);
    manager->SetRaycastsHitTriggers(false);
    // The flag is given again after the setting has changed, though its value is the same. The
    // test says nothing of a trigger whose flag is left alone after that change.
    trigger.SetIsTrigger(true);
    EXPECT_FALSE(manager->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 100.0f, hit, ~0u));
}

TEST_F(PhysicsTest, TheServiceAnswersSingleRaysAndBatchesSkippingTriggers)
{
    IRaycast* service = GetIRaycast();
    ASSERT_NE(service, nullptr);
    BoxCollider& trigger = AddBox("trigger", Vector3f(0, 0, 3));
    trigger.SetIsTrigger(true);
    BoxCollider& solid = AddBox("solid", Vector3f(0, 0, 6));
    SphereCollider& sphere = Add<SphereCollider>("sphere", Vector3f(5, 0, 0));
    RayHit single{};
    ASSERT_TRUE(service->Raycast(Vector3f(0, 0, 0), Vector3f(0, 0, 1), 100.0f, ~0u, single));
    EXPECT_EQ(single.colliderInstanceID, trigger.GetInstanceID()) << "the manager's query hits triggers";
    // The first segment meets the trigger at z = 2.5 before the solid box at 5.5. The second is
    // almost a point, and the fourth runs at y = 5, above everything, so neither gives a hit.
    const BatchedRaycast segments[] = {{7, Vector3f(0, 0, 0), Vector3f(0, 0, 10)},
                                       {8, Vector3f(0, 0, 0), Vector3f(0, 0, 1e-7f)},
                                       {9, Vector3f(0, 0, 0), Vector3f(10, 0, 0)},
                                       {10, Vector3f(0, 5, 0), Vector3f(1, 5, 0)}};
    BatchedRaycastHit hits[4] = {};
    ASSERT_EQ(service->BatchRaycast(segments, 4, hits, ~0u, false), 2);
    // The hits are packed at the front of the output, so requestIndex is needed to find the
    // segment. It is the place in the array, 0 and 2 here, not the 7 and 9 the segments carry.
    EXPECT_EQ(hits[0].requestIndex, 0);
    EXPECT_EQ(hits[0].colliderInstanceID, solid.GetInstanceID()) << "a trigger then a solid box yields the box";
    EXPECT_EQ(hits[0].hitID, solid.GetInstanceID()) << "no body: the collider itself";
    EXPECT_FLOAT_EQ(hits[0].point.z, 5.5f);
    EXPECT_EQ(hits[1].requestIndex, 2);
    EXPECT_EQ(hits[1].colliderInstanceID, sphere.GetInstanceID());
    // The sphere's center at 5 less its radius of 0.5.
    EXPECT_FLOAT_EQ(hits[1].point.x, 4.5f);
    EXPECT_EQ(service->BatchRaycast(segments, 4, hits, 0, false), 0) << "no layer";
}

TEST_F(PhysicsTest, ABatchConsidersEveryCandidateBeyondTheFirstGuess)
{
    // More shapes than the first guess at candidates: the last box still stops its segment.
    std::vector<BatchedRaycast> segments;
    // Boxes 1 wide stand 2 apart, so each vertical segment can meet only its own box.
    for (int i = 0; i < 300; ++i)
    {
        AddBox("box", Vector3f(float(i) * 2.0f, 0, 0));
        segments.push_back({i, Vector3f(float(i) * 2.0f, 5, 0), Vector3f(float(i) * 2.0f, -5, 0)});
    }
    std::vector<BatchedRaycastHit> hits(segments.size());
    // Fatal, because the last entry belongs to segment 299 only when every segment has hit.
    ASSERT_EQ(GetIRaycast()->BatchRaycast(segments.data(), int(segments.size()), hits.data(), ~0u, true), 300);
    EXPECT_EQ(hits.back().requestIndex, 299);
    EXPECT_FLOAT_EQ(hits.back().point.y, 0.5f);
}
} // namespace
namespace
{
using physicstest::PhysicsTest;

// The ray enters the box where it has passed the near plane of all three axes. As fractions of the
// way to the center, it passes x = -0.5 at 0.5, y = 0.01 at about 0.54 and z = 3.5 at 0.875. The
// last of these is the entry, so the normal is -Z and not that of the top or the side.
TEST_F(PhysicsTest, ARayThroughABoxCentreEntersByTheFaceItMeetsFirst)
{
    AddBox("cube", Vector3f(-1, -0.49f, 4));
    const Vector3f eye(0, 0.6f, 0);
    // Normalized, so that the distance limit of the query is in world units.
    const Vector3f direction = Normalize(Vector3f(-1, -0.49f, 4) - eye);
    RaycastHit hit{};
    ASSERT_TRUE(manager->RaycastClosest(Ray(eye, direction), 100.0f, hit, ~0u));
    EXPECT_EQ(hit.normal, Vector3f(0, 0, -1));
    EXPECT_NEAR(hit.point.z, 3.5f, 1e-5f);
}
}
