// The sample level's navigation mesh, baked by our floor writer: the tiles it writes load, hold the
// cube and the sphere as holes, and the paths tool's three routes (and seeded ones) come out as the
// peer's on the same tiles within 1e-4.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "Runtime/NavMesh/NavMesh.h"
#include "tests/NavMesh/NavPeer.h"
#include "tests/NavMesh/NavRoutes.h"
#include "tests/Support/ManagerTestSupport.h"
#include "tools/NavMeshContent/SampleNavMesh.h"

namespace ovrintest
{
namespace
{
class NavMeshSampleLevel : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        m_Asset = CreateObjectFromCode<NavMesh>();
        const std::vector<unsigned char> blob = WriteFloorNavMeshSet(SampleNavMeshPlan());
        m_Asset->SetMeshData(blob.data(), blob.size());
        m_Asset->Create();
        ASSERT_NE(m_Asset->GetNavMeshQuery(), nullptr);
    }
    void TearDown() override
    {
        Object::DeleteObject(m_Asset);
        ManagerTest::TearDown();
    }
    dtNavMeshQuery& query() { return *m_Asset->GetNavMeshQuery(); }
    const dtNavMesh& mesh() { return *m_Asset->GetInternalNavMesh(); }
    NavMesh* m_Asset = nullptr;
};

TEST_F(NavMeshSampleLevel, TheFloorLoadsInFourTilesWithTheShapesAsHoles)
{
    EXPECT_EQ(mesh().getTileCount(), 4);
    const dtQueryFilter filter;
    const float extents[3] = {0.1f, 1.0f, 0.1f};
    const float reach = kSampleShapeHalfSize + kSampleNavAgentRadius;
    for (size_t i = 0; i + 1 < std::size(kSampleShapes); ++i)
    {
        SCOPED_TRACE(kSampleShapes[i].name);
        const float* at = kSampleShapes[i].position;
        const float centre[3] = {at[0], -1.0f, at[2]};
        dtPolyRef ref = 0;
        float nearest[3];
        EXPECT_EQ(query().findNearestPoly(centre, extents, &filter, &ref, nearest), DT_SUCCESS);
        EXPECT_EQ(ref, 0u) << "nothing within 0.1 of the shape's centre";
        // Just outside the widened footprint the floor is there, at the floor's height.
        const float beside[3] = {at[0] + reach + 0.05f, -1.0f, at[2]};
        EXPECT_EQ(query().findNearestPoly(beside, extents, &filter, &ref, nearest), DT_SUCCESS);
        EXPECT_NE(ref, 0u);
        EXPECT_FLOAT_EQ(nearest[1], -1.0f);
    }
}

TEST_F(NavMeshSampleLevel, TheThreeRoutesAreThePeers)
{
    navtest::PeerProcess peer(OVRIN_NAVMESH_PEER);
    ASSERT_TRUE(navtest::loadPeerTiles(peer, mesh()));
    for (const auto& ends : kSampleNavRoutes)
    {
        const navpeer::PathQuery q = navtest::RouteEnds(query(), ends[0], ends[1]);
        ASSERT_NE(q.startRef, 0u);
        ASSERT_NE(q.endRef, 0u);
        const navtest::Route ours = navtest::OurRoute(query(), q);
        const navtest::Route theirs = navtest::PeerRoute(peer.channel(), q);
        EXPECT_TRUE(navtest::SameRoute(ours, theirs)) << "from " << q.start[0] << ", " << q.start[2] << " to "
                                                      << q.end[0] << ", " << q.end[2];
        // Each route goes round a hole: more corners than its two ends, and longer than the beeline.
        EXPECT_GT(ours.corners.size(), 2u);
        EXPECT_GT(ours.length, dtVdist(q.start, q.end));
    }
}

// Seeded pairs over the floor: the same end polygons; corridors as long as the peer's within 5 % for
// most pairs and on the mean (single ones differ where the searches place their nodes on portals
// differently, as on the peer's levels); along the peer's corridor, the peer's corners within 1e-4.
TEST_F(NavMeshSampleLevel, SeededRoutesAgreeWithThePeer)
{
    navtest::PeerProcess peer(OVRIN_NAVMESH_PEER);
    ASSERT_TRUE(navtest::loadPeerTiles(peer, mesh()));
    std::mt19937 random(143);
    std::uniform_real_distribution<float> across(-5.2f, 5.2f), down(-0.2f, 10.2f);
    int compared = 0, within = 0, same = 0;
    double ratioSum = 0;
    for (int i = 0; i < 300; ++i)
    {
        SCOPED_TRACE(testing::Message() << "pair " << i);
        const float from[3] = {across(random), -1.0f, down(random)}, to[3] = {across(random), -1.0f, down(random)};
        const navpeer::PathQuery q = navtest::RouteEnds(query(), from, to);
        if (q.startRef == 0 || q.endRef == 0)
            continue;
        ++compared;
        const navtest::Route ours = navtest::OurRoute(query(), q);
        const navtest::Route theirs = navtest::PeerRoute(peer.channel(), q);
        ASSERT_FALSE(ours.polygons.empty());
        ASSERT_FALSE(theirs.polygons.empty());
        EXPECT_EQ(ours.polygons.back(), theirs.polygons.back());
        const double ratio = theirs.length > 0.01f ? ours.length / theirs.length : 1.0;
        ratioSum += ratio;
        within += std::fabs(ratio - 1.0) <= 0.05 ? 1 : 0;
        same += navtest::SameRoute(ours, theirs) ? 1 : 0;
        const navtest::Route alongTheirs = navtest::OurCorridorRoute(query(), q, theirs.polygons);
        EXPECT_TRUE(navtest::SameRoute(alongTheirs, theirs));
    }
    ASSERT_GT(compared, 250);
    EXPECT_NEAR(ratioSum / compared, 1.0, 0.05);
    EXPECT_GE(within, compared * 8 / 10);
    EXPECT_GE(same, compared / 2);
}

TEST(NavMeshFloorWriter, PlansThatAreNoFloorWriteNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        FloorNavMeshPlan plan;
    };
    FloorNavMeshPlan good;
    good.floor = {0, 0, 10, 10};
    Case cases[] = {{"no area", good}, {"inverted", good}, {"NaN corner", good}, {"infinite tiles", good},
                    {"zero tile", good}, {"NaN height", good}, {"NaN hole", good}, {"77 polygons in a tile", good},
                    {"too many tiles", good}};
    cases[0].plan.floor = {0, 0, 0, 10};
    cases[1].plan.floor = {10, 0, 0, 10};
    cases[2].plan.floor.maxZ = nan;
    cases[3].plan.tileSize = inf;
    cases[4].plan.tileSize = 0;
    cases[5].plan.height = nan;
    cases[6].plan.holes = {{1, 1, nan, 2}};
    // Holes beside the floor still cut it: 11 columns by 7 rows in one tile.
    cases[7].plan.tileSize = 10;
    for (int k = 0; k < 5; ++k)
        cases[7].plan.holes.push_back({0.5f + k, 20, 0.6f + k, 21});
    for (int k = 0; k < 3; ++k)
        cases[7].plan.holes.push_back({20, 0.5f + k, 21, 0.6f + k});
    cases[8].plan.tileSize = 0.01f;
    for (const Case& c : cases)
        EXPECT_TRUE(WriteFloorNavMeshSet(c.plan).empty()) << c.what;
    EXPECT_FALSE(WriteFloorNavMeshSet(good).empty());
}
} // namespace
} // namespace ovrintest
