// Our crowd against the peer's crowd on the same mesh and agents, on aggregates only (the steering
// rules differ): the arrival times, the smallest separation and the share of time on the mesh.

#include <gtest/gtest.h>

#include "tests/NavMesh/CrowdPeer.h"

using namespace navtest;

namespace
{
struct PeerCrossingCase
{
    const char* name;
    bool wall;
};

TEST(NavCrowdPeer, CrossingTheRoomAgreesWithThePeerOnAggregates)
{
    // 20 agents a side (2 a row, 10 rows) cross the room both ways, through the doorway or over open
    // floor. Measured: through the doorway ours arrive after 13.7 s on average (the peer's 14.2 s),
    // 0.41 of the radii apart at the closest (the peer's 0.07); over open floor 8.2 s (8.5 s) and
    // 0.76 (0.94).
    const PeerCrossingCase cases[] = {{"through the doorway", true}, {"over open floor", false}};
    for (const PeerCrossingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        RoomLevel level(c.wall);
        PeerProcess peer(OVRIN_NAVMESH_PEER);
        ASSERT_TRUE(loadPeerTiles(peer, *level.mesh));
        dtNavMeshQuery* query = dtAllocNavMeshQuery(level.mesh, 64);
        const navpeer::CrowdPlan plan = crossingPlan(2, 10, 1.5f, 300);
        const CrowdAggregates ours = crowdAggregates(ourCrowdTrace(level.mesh, plan), plan, *query);
        const CrowdAggregates theirs = crowdAggregates(peerCrowdTrace(peer, plan), plan, *query);
        dtFreeNavMeshQuery(query);

        EXPECT_EQ(ours.arrived, static_cast<int>(plan.agents.size()));
        EXPECT_GE(ours.arrived, theirs.arrived);
        ASSERT_GT(theirs.meanArrival, 0);
        EXPECT_NEAR(ours.meanArrival / theirs.meanArrival, 1.0, 0.25)
            << "ours " << ours.meanArrival << " s, the peer's " << theirs.meanArrival << " s";
        EXPECT_GE(ours.smallestSeparation, 0.75f * theirs.smallestSeparation)
            << "ours " << ours.smallestSeparation << ", the peer's " << theirs.smallestSeparation;
        EXPECT_EQ(ours.onMeshShare, 1.0);
        EXPECT_GE(ours.onMeshShare, theirs.onMeshShare);
    }
}
} // namespace
