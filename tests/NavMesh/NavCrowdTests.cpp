// The crowd: slots and capacities, refused input, move requests, the step's scenarios on a room with
// a doorway and on two tiles joined by a jump, and the profiler.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/NavMesh/Crowd/Crowd.h"
#include "tests/NavMesh/CrowdTestLevels.h"

using namespace navtest;

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

TEST(NavCrowd, CapacityDoublesAndHandlesStay)
{
    RoomLevel level;
    TestCrowd test(level.mesh);
    ASSERT_TRUE(test.okay);
    EXPECT_EQ(test.crowd.getAgentCapacity(), 4);
    std::vector<int32_t> handles;
    for (int i = 0; i < 5; ++i)
    {
        const float p[3] = {1.0f + i, 0, 3};
        int32_t handle = -1;
        ASSERT_TRUE(test.crowd.addAgent(handle, p, crowdAgentParameters()));
        handles.push_back(handle);
    }
    EXPECT_EQ(handles, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(test.crowd.getAgentCapacity(), 8);
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_NE(test.crowd.getAgent(handles[i]), nullptr);
        EXPECT_FLOAT_EQ(test.crowd.getAgent(handles[i])->position[0], 1.0f + i);
    }
    // A removed slot is the next one handed out.
    int32_t removed = handles[2];
    test.crowd.removeAgent(removed);
    EXPECT_EQ(removed, -1);
    EXPECT_EQ(test.crowd.getAgent(2), nullptr);
    int32_t again = -1;
    const float p[3] = {5, 0, 5};
    EXPECT_TRUE(test.crowd.addAgent(again, p, crowdAgentParameters()));
    EXPECT_EQ(again, 2);
}

TEST(NavCrowd, AgentOffTheMeshIsNotAdded)
{
    RoomLevel level;
    TestCrowd test(level.mesh);
    int32_t handle = 7;
    // Beside the mesh, and above it by more than the extents' 0.75.
    const float away[3] = {50, 0, 50}, above[3] = {3, 3, 3};
    EXPECT_FALSE(test.crowd.addAgent(handle, away, crowdAgentParameters()));
    EXPECT_EQ(handle, -1);
    EXPECT_FALSE(test.crowd.addAgent(handle, above, crowdAgentParameters()));
    const float good[3] = {3, 0, 3};
    EXPECT_TRUE(test.crowd.addAgent(handle, good, crowdAgentParameters()));
    EXPECT_EQ(handle, 0);
}

TEST(NavCrowd, NonFiniteInputIsRefused)
{
    RoomLevel level;
    TestCrowd test(level.mesh);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float good[3] = {3, 0, 3}, bad[3] = {nan, 0, 3}, huge[3] = {3, kInf, 3};
    struct
    {
        const char* name;
        dtAgentParameters params;
    } cases[] = {{"NaN radius", crowdAgentParameters(nan)},
                 {"infinite speed", crowdAgentParameters(0.5f, kInf)},
                 {"negative radius", crowdAgentParameters(-1.0f)},
                 {"no such preset", crowdAgentParameters()}};
    cases[3].params.avoidanceType = 5;
    for (const auto& c : cases)
    {
        int32_t handle = 3;
        EXPECT_FALSE(test.crowd.addAgent(handle, good, c.params)) << c.name;
        EXPECT_EQ(handle, -1) << c.name;
    }
    int32_t handle = -1;
    EXPECT_FALSE(test.crowd.addAgent(handle, bad, crowdAgentParameters()));
    EXPECT_FALSE(test.crowd.addAgent(handle, huge, crowdAgentParameters()));
    ASSERT_TRUE(test.crowd.addAgent(handle, good, crowdAgentParameters()));
    for (const auto& c : cases)
        EXPECT_FALSE(test.crowd.updateAgentParameters(handle, c.params)) << c.name;
    EXPECT_EQ(test.crowd.getAgent(handle)->params.radius, 0.5f);
    const dtPolyRef polygon = test.crowd.getAgent(handle)->corridor.getFirstPoly();
    EXPECT_FALSE(test.crowd.requestMoveTarget(handle, polygon, bad));
    EXPECT_FALSE(test.crowd.adjustMoveTarget(handle, polygon, bad));
    EXPECT_FALSE(test.crowd.requestMoveTarget(handle, 0, good));
    EXPECT_FALSE(test.crowd.setAgentPosition(handle, bad));
    EXPECT_FALSE(test.crowd.requestMoveTarget(99, polygon, good));
    EXPECT_EQ(test.crowd.getMoveRequestCount(), 0);

    int32_t obstacle = -1;
    ASSERT_TRUE(test.crowd.addObstacle(obstacle));
    EXPECT_FALSE(test.crowd.setObstaclePosition(obstacle, bad));
    EXPECT_FALSE(test.crowd.setObstacleVelocity(obstacle, huge));
    EXPECT_FALSE(test.crowd.setObstacleShape(obstacle, nan, 1.0f));
    EXPECT_FALSE(test.crowd.setObstacleShape(obstacle, 1.0f, -kInf));
    // A step of a non-finite length does nothing.
    test.crowd.update(nan, nullptr);
    test.crowd.update(kInf, nullptr);
    EXPECT_FLOAT_EQ(test.crowd.getAgent(handle)->position[0], 3.0f);
}

TEST(NavCrowd, StepWithoutAgentsKeepsRequests)
{
    RoomLevel level;
    TestCrowd test(level.mesh);
    const float a[3] = {3, 0, 3}, b[3] = {17, 0, 3};
    int32_t handle = test.walker(a, b);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(test.crowd.getMoveRequestCount(), 1);
    test.crowd.removeAgent(handle);
    test.crowd.update(0.1f, nullptr);
    EXPECT_EQ(test.crowd.getMoveRequestCount(), 1);
}

TEST(NavCrowd, RequestBecomesACorridorThroughTheDoor)
{
    RoomLevel level;
    TestCrowd test(level.mesh);
    const float a[3] = {3, 0, 3}, b[3] = {17, 0, 3};
    const int32_t handle = test.walker(a, b);
    test.crowd.update(0.1f, nullptr);
    const dtAgentRecord* agent = test.crowd.getAgent(handle);
    EXPECT_EQ(test.crowd.getMoveRequestCount(), 0);
    EXPECT_EQ(agent->state, DT_CROWDAGENT_STATE_WALKING);
    EXPECT_TRUE(agent->corridor.isValid());
    EXPECT_FALSE(agent->corridor.isStale());
    EXPECT_GT(agent->corridor.getPathCount(), 3);
    EXPECT_GT(agent->cornerCount, 0);
    // Round the wall through the doorway: longer than the straight 14.
    EXPECT_GT(test.crowd.getRemainingDistance(handle), 15.0f);
    EXPECT_LT(test.crowd.getRemainingDistance(handle), 25.0f);
}

struct CrossingCase
{
    const char* name;
    int perRow, rows;
    // The smallest separation over the run, as a share of the radii's sum.
    float separation;
};

TEST(NavCrowd, UnreachableTargetGivesAPartialCorridorEndingClosest)
{
    RoomLevel level;
    // The doorway shut: the right half cannot be reached.
    level.mesh->getTileByRef(level.tile)->polys[5 + 4 * 10].flags = 2;
    level.mesh->getTileByRef(level.tile)->polys[5 + 5 * 10].flags = 2;
    TestCrowd test(level.mesh);
    const float a[3] = {3, 0, 9.25f}, b[3] = {17, 0, 9.25f};
    const int32_t handle = test.walker(a, b);
    test.crowd.update(0.1f, nullptr);
    const dtAgentRecord* agent = test.crowd.getAgent(handle);
    EXPECT_TRUE(agent->corridor.isPartial());
    EXPECT_TRUE(agent->corridor.isValid());
    // The closest point of the last reachable polygon: the wall's face at x = 10.
    EXPECT_FLOAT_EQ(agent->corridor.getTarget()[0], 10.0f);
    EXPECT_FLOAT_EQ(agent->corridor.getTarget()[2], 9.25f);
}

TEST(NavCrowd, SecondRequestWhileSearchingRestarts)
{
    RoomLevel level;
    TestCrowd test(level.mesh);
    // One search iteration a step: the first search is still running when the second request comes.
    ASSERT_TRUE(test.crowd.init(4, 1));
    ASSERT_TRUE(test.crowd.setNavMesh(level.mesh, 0.5f));
    const float a[3] = {3, 0, 3.25f}, first[3] = {17, 0, 17.25f}, second[3] = {3, 0, 17.25f};
    const int32_t handle = test.walker(a, first);
    test.crowd.update(0.1f, nullptr);
    EXPECT_EQ(test.crowd.getMoveRequestCount(), 1);
    dtPolyRef polygon = 0;
    float nearest[3];
    test.crowd.getNavMeshQuery()->findNearestPoly(second, test.crowd.getQueryExtents(),
                                                  test.crowd.getAgentFilter(handle), &polygon, nearest);
    ASSERT_TRUE(test.crowd.requestMoveTarget(handle, polygon, nearest));
    for (int step = 0; step < 100 && test.crowd.getMoveRequestCount() > 0; ++step)
        test.crowd.update(0.1f, nullptr);
    EXPECT_EQ(test.crowd.getMoveRequestCount(), 0);
    EXPECT_EQ(test.crowd.getAgent(handle)->corridor.getLastPoly(), polygon);
}

TEST(NavCrowd, AdjustAndResetTheTarget)
{
    RoomLevel level;
    TestCrowd test(level.mesh);
    const float a[3] = {3, 0, 3.25f}, b[3] = {7, 0, 3.25f}, moved[3] = {7, 0, 5.25f};
    const int32_t handle = test.walker(a, b);
    test.crowd.update(0.1f, nullptr);
    const dtAgentRecord* agent = test.crowd.getAgent(handle);
    dtPolyRef polygon = 0;
    float nearest[3];
    test.crowd.getNavMeshQuery()->findNearestPoly(moved, test.crowd.getQueryExtents(),
                                                  test.crowd.getAgentFilter(handle), &polygon, nearest);
    ASSERT_TRUE(test.crowd.adjustMoveTarget(handle, polygon, nearest));
    test.crowd.update(0.1f, nullptr);
    EXPECT_FLOAT_EQ(agent->corridor.getTarget()[2], 5.25f);
    EXPECT_EQ(agent->corridor.getLastPoly(), polygon);
    test.crowd.resetMoveTarget(handle);
    EXPECT_EQ(agent->state, DT_CROWDAGENT_STATE_IDLE);
    EXPECT_EQ(agent->corridor.getPathCount(), 1);
    EXPECT_EQ(agent->desiredVelocity[0], 0.0f);
    // An idle agent is placed where it is told, on the surface.
    const float there[3] = {4, 1, 4.25f};
    ASSERT_TRUE(test.crowd.setAgentPosition(handle, there));
    EXPECT_FLOAT_EQ(agent->position[0], 4.0f);
    EXPECT_FLOAT_EQ(agent->position[1], 0.0f);
    EXPECT_TRUE(test.crowd.replaceAgent(handle));
    EXPECT_TRUE(agent->corridor.isStale());
    EXPECT_TRUE(agent->corridor.isPartial());
}

TEST(NavCrowd, CrowdsCrossTheRoomBothWaysThroughTheDoor)
{
    // Agents meeting in a doorway four wide from both ways at once press closer than overlap
    // removal's four passes undo (to about 0.8 of the radii with three a side, 0.6 with ten), but
    // the doorway drains, and where they stand at the end overlap removal has parted every pair to
    // at least 0.9 of the radii (1.3 and 1.1).
    const CrossingCase cases[] = {{"three a side", 1, 3, 0.75f}, {"ten a side", 2, 5, 0.5f}};
    for (const CrossingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        RoomLevel level;
        TestCrowd test(level.mesh);
        test.crossingGroups(c.perRow, c.rows);
        const int total = 2 * c.perRow * c.rows;
        ASSERT_EQ(static_cast<int>(test.handles.size()), total);
        float smallest = 1e30f;
        int steps = 0;
        for (; steps < 900 && test.arrivedCount() < total; ++steps)
        {
            test.crowd.update(0.1f, nullptr);
            smallest = std::min(smallest, test.smallestSeparation());
            for (int32_t handle : test.handles)
            {
                // Every agent stands on a polygon within climb (0.5).
                const dtAgentRecord* agent = test.crowd.getAgent(handle);
                const float extents[3] = {0.01f, 0.5f, 0.01f};
                dtPolyRef below = 0;
                float nearest[3];
                test.crowd.getNavMeshQuery()->findNearestPoly(agent->position, extents,
                                                              test.crowd.getAgentFilter(handle), &below, nearest);
                ASSERT_NE(below, 0u) << "agent " << handle << " at step " << steps;
            }
        }
        EXPECT_EQ(test.arrivedCount(), total) << "after " << steps << " steps";
        EXPECT_GE(test.smallestSeparation(), 0.9f) << "once all stand at their targets";
        EXPECT_GE(smallest, c.separation);
    }
}

TEST(NavCrowd, BrakingStopsAtTheEnd)
{
    RoomLevel level;
    TestCrowd test(level.mesh);
    const float a[3] = {1, 0, 3}, b[3] = {8, 0, 3};
    const int32_t braking = test.walker(a, b);
    const float c[3] = {1, 0, 15}, d[3] = {8, 0, 15};
    const int32_t plain = test.walker(c, d, crowdAgentParameters(0.5f, 3.5f, 50, 3));
    bool plainSlowed = false;
    for (int step = 0; step < 60; ++step)
    {
        test.crowd.update(0.1f, nullptr);
        const dtAgentRecord* agent = test.crowd.getAgent(plain);
        if (agent->state == DT_CROWDAGENT_STATE_WALKING && agent->desiredSpeed < 3.5f)
            plainSlowed = true;
    }
    const dtAgentRecord* stopped = test.crowd.getAgent(braking);
    EXPECT_EQ(stopped->velocity[0], 0.0f);
    EXPECT_NEAR(stopped->position[0], 8.0f, 1e-4f);
    EXPECT_EQ(stopped->corridor.getPathCount(), 1);
    EXPECT_FALSE(plainSlowed) << "without braking the desired speed never drops";
}

TEST(NavCrowd, BrakingStartsWithinTwoRadiiAndStopsWithinAStep)
{
    // Radius 0.5 (D = 1.0), max speed 3.5, steps of 0.05 s: at full speed the agent brakes from the
    // first step that starts within 1.0 of the end, and stops (collapsed corridor, no velocity) in
    // the first that starts within both 1.0 and its step length plus 0.0001.
    RoomLevel level;
    TestCrowd test(level.mesh);
    const float a[3] = {1, 0, 3.25f}, b[3] = {8, 0, 3.25f};
    const int32_t handle = test.walker(a, b);
    const dtAgentRecord* agent = test.crowd.getAgent(handle);
    bool braked = false, stopped = false;
    for (int step = 0; step < 100 && !stopped; ++step)
    {
        const float before = std::sqrt(dtVdist2DSqr(agent->position, b));
        const float speed = std::sqrt(dtVdot(agent->velocity, agent->velocity));
        test.crowd.update(0.05f, nullptr);
        SCOPED_TRACE(testing::Message() << "step " << step << ", " << before << " from the end at " << speed);
        const bool arrival = before < 1.0f && before < speed * 0.05f + 0.0001f;
        if (!braked)
        {
            EXPECT_EQ(agent->braking != 0, before < 1.0f);
            if (agent->braking != 0)
                EXPECT_FLOAT_EQ(speed, 3.5f) << "braking starts from full speed";
        }
        braked = braked || agent->braking != 0;
        stopped = agent->braking != 0 && std::sqrt(dtVdot(agent->velocity, agent->velocity)) == 0.0f;
        EXPECT_EQ(stopped, arrival);
    }
    ASSERT_TRUE(stopped);
    EXPECT_EQ(agent->corridor.getPathCount(), 1);
    EXPECT_NEAR(agent->position[0], 8.0f, 1e-4f);
}

TEST(NavCrowd, OverlapRemovalByPriorityAndSlot)
{
    RoomLevel level;
    {
        // Idle and overlapping: the more important agent stays, the other takes the whole push.
        TestCrowd test(level.mesh);
        int32_t important = -1, minor = -1;
        const float a[3] = {3, 0, 3.25f}, b[3] = {3.6f, 0, 3.25f};
        ASSERT_TRUE(test.crowd.addAgent(important, a, crowdAgentParameters(0.5f, 3.5f, 60)));
        ASSERT_TRUE(test.crowd.addAgent(minor, b, crowdAgentParameters(0.5f, 3.5f, 40)));
        test.crowd.update(0.1f, nullptr);
        EXPECT_EQ(test.crowd.getAgent(important)->position[0], 3.0f);
        EXPECT_GT(test.crowd.getAgent(minor)->position[0], 3.6f);
    }
    {
        // On the same spot, both heading +x: the higher slot goes to +z, the lower to -z.
        TestCrowd test(level.mesh);
        const float a[3] = {3, 0, 3.25f}, target[3] = {8, 0, 3.25f};
        const int32_t lower = test.walker(a, target), higher = test.walker(a, target);
        test.crowd.update(0.1f, nullptr);
        EXPECT_GT(test.crowd.getAgent(higher)->position[2], 3.25f);
        EXPECT_LT(test.crowd.getAgent(lower)->position[2], 3.25f);
    }
}

TEST(NavCrowd, ObstacleIsAvoided)
{
    RoomLevel level;
    TestCrowd test(level.mesh);
    int32_t obstacle = -1;
    ASSERT_TRUE(test.crowd.addObstacle(obstacle));
    const float at[3] = {5, 0, 3};
    ASSERT_TRUE(test.crowd.setObstaclePosition(obstacle, at));
    ASSERT_TRUE(test.crowd.setObstacleShape(obstacle, 1.0f, 2.0f));
    const float a[3] = {1, 0, 3}, b[3] = {9, 0, 3};
    const int32_t handle = test.walker(a, b);
    float closest = 1e30f;
    for (int step = 0; step < 60; ++step)
    {
        test.crowd.update(0.1f, nullptr);
        closest = std::min(closest, std::sqrt(dtVdist2DSqr(test.crowd.getAgent(handle)->position, at)));
    }
    EXPECT_EQ(test.arrivedCount(), 1);
    EXPECT_GE(closest, 0.9f * 1.5f);
    test.crowd.removeObstacle(obstacle);
    EXPECT_EQ(obstacle, -1);
}

TEST(NavCrowd, ProfilerTimesTheLabelledPhases)
{
    RoomLevel level;
    TestCrowd test(level.mesh);
    test.crossingGroups(1, 2);
    CrowdPhaseTimes times;
    test.crowd.update(0.1f, &times);
    EXPECT_GE(times.getSampleTime(CrowdProfiler::kLabelMoveRequests), 0);
    EXPECT_GE(times.getSampleTime(CrowdProfiler::kLabelGrid), 0);
    EXPECT_EQ(times.getSampleTime(99), -1);
    CrowdProfiler quiet;
    EXPECT_EQ(quiet.getSampleTime(CrowdProfiler::kLabelGrid), -1);
    EXPECT_EQ(quiet.enabled, 1);
    EXPECT_EQ(quiet.timersEnabled, 1);
    test.crowd.update(0.1f, &quiet);
}

struct SliceCase
{
    int workers, agents, slices;
};

TEST(NavCrowd, SliceCounts)
{
    const SliceCase cases[] = {{8, 99, 1},  {0, 2000, 1}, {1, 100, 2},  {2, 100, 2},  {8, 100, 2},
                               {1, 500, 8}, {2, 500, 10}, {8, 500, 10}, {1, 2000, 8}, {2, 2000, 12},
                               {8, 2000, 16}, {1, 49, 1}, {1, 150, 3}};
    for (const SliceCase& c : cases)
        EXPECT_EQ(countCrowdJobs(c.workers, c.agents), c.slices) << c.workers << " workers, " << c.agents;
    int firsts[16], sizes[16];
    splitCrowdJobs(103, 4, firsts, sizes);
    EXPECT_EQ((std::vector<int>(sizes, sizes + 4)), (std::vector<int>{25, 26, 26, 26}));
    EXPECT_EQ((std::vector<int>(firsts, firsts + 4)), (std::vector<int>{0, 25, 51, 77}));
}

// Two tiles joined only by a jump (west, height 5) to (east, height 0), by default from x 8 to 12
// at z 2.
struct JumpCrowdLevel : TestMesh
{
    JumpCrowdLevel(float fromX = 8, float toX = 12)
    {
        JumpTiles tiles = jumpTiles();
        tiles.west.offMesh[0].start[0] = fromX;
        tiles.west.offMesh[0].end[0] = toX;
        west = add(tiles.west);
        east = add(tiles.east);
    }
    dtTileRef west = 0, east = 0;
};

dtAgentParameters linkWalker()
{
    dtAgentParameters p = crowdAgentParameters(0.5f, 2.5f);
    p.walkableMask = 0xFFFF;
    return p;
}

TEST(NavCrowd, AgentsUseALinkOneAtATime)
{
    JumpCrowdLevel level;
    TestCrowd test(level.mesh);
    const float a[3] = {6, 5, 1.5f}, b[3] = {6, 5, 3.0f}, target[3] = {14, 0, 2};
    test.walker(a, target, linkWalker());
    test.walker(b, target, linkWalker());
    int bothOnLink = 0, everOnLink = 0, waited = 0;
    for (int step = 0; step < 200 && test.arrivedCount() < 2; ++step)
    {
        test.crowd.update(0.05f, nullptr);
        int onLink = 0;
        for (int32_t handle : test.handles)
        {
            const dtAgentRecord* agent = test.crowd.getAgent(handle);
            onLink += agent->state == DT_CROWDAGENT_STATE_OFFMESH ? 1 : 0;
            waited += agent->state == DT_CROWDAGENT_STATE_WAITING ? 1 : 0;
            if (agent->state == DT_CROWDAGENT_STATE_OFFMESH)
            {
                EXPECT_EQ(test.crowd.getRemainingDistance(handle), kInf);
                EXPECT_NE(test.crowd.getLinkTraversal(handle)->link, 0u);
            }
        }
        bothOnLink += onLink > 1 ? 1 : 0;
        everOnLink += onLink;
    }
    EXPECT_EQ(test.arrivedCount(), 2);
    EXPECT_EQ(bothOnLink, 0);
    EXPECT_GT(everOnLink, 0);
    EXPECT_GT(waited, 0) << "the second agent waited for the first";
}

TEST(NavCrowd, AWaitingAgentIsStillPushedApart)
{
    // Two crowds alike up to the step the second agent waits for the link; then one of them gets an
    // idle agent half overlapping the waiting one. After a step the waiting agent, with no speed of
    // its own, stands farther from the newcomer than in the crowd without it.
    JumpCrowdLevel level;
    TestCrowd with(level.mesh), without(level.mesh);
    const float a[3] = {6, 5, 1.5f}, b[3] = {6, 5, 3.0f}, target[3] = {14, 0, 2};
    for (TestCrowd* test : {&with, &without})
    {
        test->walker(a, target, linkWalker());
        test->walker(b, target, linkWalker());
    }
    int32_t waiting = -1;
    for (int step = 0; step < 100 && waiting < 0; ++step)
    {
        with.crowd.update(0.05f, nullptr);
        without.crowd.update(0.05f, nullptr);
        for (int32_t handle : with.handles)
            if (with.crowd.getAgent(handle)->state == DT_CROWDAGENT_STATE_WAITING)
                waiting = handle;
    }
    ASSERT_GE(waiting, 0);
    const float* p = with.crowd.getAgent(waiting)->position;
    const float beside[3] = {p[0], p[1], p[2] + 0.5f};
    int32_t idle = -1;
    ASSERT_TRUE(with.crowd.addAgent(idle, beside, linkWalker()));
    with.crowd.update(0.05f, nullptr);
    without.crowd.update(0.05f, nullptr);
    const dtAgentRecord* pushed = with.crowd.getAgent(waiting);
    const dtAgentRecord* alone = without.crowd.getAgent(waiting);
    ASSERT_EQ(pushed->state, DT_CROWDAGENT_STATE_WAITING);
    ASSERT_EQ(alone->state, DT_CROWDAGENT_STATE_WAITING);
    EXPECT_EQ(pushed->desiredSpeed, 0.0f);
    EXPECT_GT(pushed->neighbourCount, 0);
    const float* newcomer = with.crowd.getAgent(idle)->position;
    EXPECT_GT(dtVdist2DSqr(pushed->position, newcomer), dtVdist2DSqr(alone->position, newcomer));
    EXPECT_LT(pushed->position[2], alone->position[2]) << "pushed away from the newcomer's side";
}

TEST(NavCrowd, LinkProgressPausesWhenStoppedAndRemovalFreesTheLink)
{
    JumpCrowdLevel level;
    TestCrowd test(level.mesh);
    const float a[3] = {6, 5, 2}, target[3] = {14, 0, 2};
    int32_t first = test.walker(a, target, linkWalker());
    int step = 0;
    while (step++ < 100 && test.crowd.getAgent(first)->state != DT_CROWDAGENT_STATE_OFFMESH)
        test.crowd.update(0.05f, nullptr);
    ASSERT_EQ(test.crowd.getAgent(first)->state, DT_CROWDAGENT_STATE_OFFMESH);
    const dtLinkTraversal* traversal = test.crowd.getLinkTraversal(first);
    const dtPolyRef link = traversal->link;
    EXPECT_TRUE(test.crowd.isLinkInUse(link));
    // The jump is 4 long: ta = min(2.25 x 0.5, 0.15 x 4) = 0.6; progress grows by 5 per second.
    EXPECT_FLOAT_EQ(traversal->length, 4.0f);
    // The step that entered the link advanced it once already.
    EXPECT_FLOAT_EQ(traversal->progress, 0.25f);
    test.crowd.update(0.05f, nullptr);
    const float progress = traversal->progress;
    EXPECT_FLOAT_EQ(progress, 0.5f);
    test.crowd.stopAgent(first);
    test.crowd.update(0.05f, nullptr);
    EXPECT_EQ(traversal->progress, progress);
    test.crowd.resumeAgent(first);
    test.crowd.update(0.05f, nullptr);
    EXPECT_FLOAT_EQ(traversal->progress, 0.75f);
    test.crowd.removeAgent(first);
    EXPECT_FALSE(test.crowd.isLinkInUse(link));
}

struct LinkPaceCase
{
    const char* name;
    float fromX, toX;
    // Steps of 0.05 s on the link, counting the one that entered it (progress grows by 5 per second
    // at max speed 2.5).
    int stepsOnLink;
};

TEST(NavCrowd, LinkProgressRunsAtTwiceTheMaxSpeedOverTheLength)
{
    // 10 long: ta = min(2.25 x 0.5, 0.15 x 10) = 1.125, and 2 s of progress: the agent leaves the link
    // at the first step past progress 10, its 41st. No length: crossed in the step that enters it.
    const LinkPaceCase cases[] = {{"ten long", 4, 14, 40}, {"no length", 10, 10, 0}};
    for (const LinkPaceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        JumpCrowdLevel level(c.fromX, c.toX);
        TestCrowd test(level.mesh);
        const float a[3] = {c.fromX - 2, 5, 2}, target[3] = {16, 0, 2};
        const int32_t handle = test.walker(a, target, linkWalker());
        const dtLinkTraversal* traversal = test.crowd.getLinkTraversal(handle);
        int step = 0, onLink = 0;
        bool checkedApproach = false;
        for (; step < 200 && test.arrivedCount() == 0; ++step)
        {
            test.crowd.update(0.05f, nullptr);
            const dtAgentRecord* agent = test.crowd.getAgent(handle);
            ASSERT_TRUE(dtVisfinite(agent->position));
            if (agent->state != DT_CROWDAGENT_STATE_OFFMESH)
                continue;
            ++onLink;
            EXPECT_FLOAT_EQ(traversal->length, c.toX - c.fromX);
            EXPECT_FLOAT_EQ(traversal->progress, 0.25f * static_cast<float>(onLink));
            if (!checkedApproach && traversal->progress < 1.125f)
            {
                // Still closing in on the link's start: a share progress / ta of the way there.
                float expected[3];
                dtVlerp(expected, traversal->entryPoint, traversal->linkStart, traversal->progress / 1.125f);
                EXPECT_NEAR(agent->position[0], expected[0], 1e-5f);
                EXPECT_NEAR(agent->position[2], expected[2], 1e-5f);
                checkedApproach = true;
            }
        }
        EXPECT_EQ(onLink, c.stepsOnLink);
        EXPECT_EQ(checkedApproach, c.stepsOnLink > 0);
        EXPECT_EQ(test.arrivedCount(), 1) << "after " << step << " steps";
        EXPECT_EQ(traversal->link, 0u);
    }
}

TEST(NavCrowd, AgentWithoutSpeedWaitsAtALink)
{
    JumpCrowdLevel level;
    TestCrowd test(level.mesh);
    const float a[3] = {7.5f, 5, 2}, target[3] = {14, 0, 2};
    const int32_t handle = test.walker(a, target, linkWalker());
    dtAgentParameters still = linkWalker();
    still.maxSpeed = 0.0f;
    ASSERT_TRUE(test.crowd.updateAgentParameters(handle, still));
    for (int step = 0; step < 20; ++step)
        test.crowd.update(0.05f, nullptr);
    EXPECT_EQ(test.crowd.getAgent(handle)->state, DT_CROWDAGENT_STATE_WAITING);
    EXPECT_NE(test.crowd.getAgent(handle)->state, DT_CROWDAGENT_STATE_OFFMESH);
    EXPECT_EQ(test.crowd.getLinkTraversal(handle)->link, 0u);
}

TEST(NavCrowd, ShutPolygonInvalidatesTheCorridor)
{
    RoomLevel level;
    TestCrowd test(level.mesh);
    const float a[3] = {3, 0, 9}, b[3] = {17, 0, 9};
    const int32_t handle = test.walker(a, b);
    test.crowd.update(0.1f, nullptr);
    ASSERT_TRUE(test.crowd.getAgent(handle)->corridor.isValid());
    // Shut the doorway.
    level.mesh->getTileByRef(level.tile)->polys[5 + 4 * 10].flags = 2;
    level.mesh->getTileByRef(level.tile)->polys[5 + 5 * 10].flags = 2;
    for (int step = 0; step < 30 && test.crowd.getAgent(handle)->corridor.isValid(); ++step)
        test.crowd.update(0.1f, nullptr);
    EXPECT_FALSE(test.crowd.getAgent(handle)->corridor.isValid());
}

TEST(NavCrowd, ConnectionChangesMakeCorridorsStaleAndAReplanUsesThem)
{
    RoomLevel level;
    TestCrowd test(level.mesh);
    dtAgentParameters params = crowdAgentParameters();
    params.walkableMask = 1 | (1 << 2); // the floor and area 2's connections
    const float a[3] = {7, 0, 3.25f}, b[3] = {15, 0, 3.25f};
    const int32_t handle = test.walker(a, b, params);
    test.crowd.update(0.1f, nullptr);
    const dtAgentRecord* agent = test.crowd.getAgent(handle);
    ASSERT_FALSE(agent->corridor.isStale());

    // A jump across the wall: the mesh's change counter moves on.
    const float from[3] = {9.5f, 0, 3.25f}, to[3] = {12.5f, 0, 3.25f};
    const dtPolyRef jump = level.mesh->addDynamicOffMeshConnection(from, to, 1, 1, 2);
    ASSERT_NE(jump, 0u);
    EXPECT_TRUE(agent->corridor.isStale());
    // What an agent component does on a stale path: ask again.
    dtPolyRef polygon = 0;
    float nearest[3];
    test.crowd.getNavMeshQuery()->findNearestPoly(b, test.crowd.getQueryExtents(), test.crowd.getAgentFilter(handle),
                                                  &polygon, nearest);
    ASSERT_TRUE(test.crowd.requestMoveTarget(handle, polygon, nearest));
    test.crowd.update(0.1f, nullptr);
    EXPECT_FALSE(agent->corridor.isStale());
    const dtPolyRef* path = agent->corridor.getPath();
    EXPECT_NE(std::find(path, path + agent->corridor.getPathCount(), jump), path + agent->corridor.getPathCount());
    EXPECT_EQ(test.crowd.getRemainingDistance(handle), kInf) << "the corners end at the jump";

    level.mesh->removeDynamicOffMeshConnection(jump);
    EXPECT_TRUE(agent->corridor.isStale());
}

TEST(NavCrowd, ABakedConnectionSwitchedOffMakesCorridorsStaleAndAReplanLeavesIt)
{
    JumpCrowdLevel level;
    TestCrowd test(level.mesh);
    const float a[3] = {6, 5, 2}, target[3] = {14, 0, 2};
    const int32_t handle = test.walker(a, target, linkWalker());
    test.crowd.update(0.05f, nullptr);
    const dtAgentRecord* agent = test.crowd.getAgent(handle);
    ASSERT_FALSE(agent->corridor.isStale());
    const dtPolyRef* path = agent->corridor.getPath();
    const int count = agent->corridor.getPathCount();
    const dtPolyRef* jump = std::find_if(path, path + count, [&](dtPolyRef ref) {
        return level.mesh->getOffMeshConnectionIndex(ref) >= 0;
    });
    ASSERT_NE(jump, path + count);
    const dtPolyRef link = *jump;

    ASSERT_EQ(level.mesh->setOffMeshConnectionActive(link, 2), DT_SUCCESS);
    EXPECT_TRUE(agent->corridor.isStale());
    // What an agent component does on a stale path: ask again; the east side is out of reach now.
    ASSERT_TRUE(test.crowd.requestMoveTarget(handle, agent->corridor.getLastPoly(), agent->corridor.getTarget()));
    test.crowd.update(0.05f, nullptr);
    EXPECT_FALSE(agent->corridor.isStale());
    path = agent->corridor.getPath();
    EXPECT_EQ(std::find(path, path + agent->corridor.getPathCount(), link), path + agent->corridor.getPathCount());
    EXPECT_TRUE(agent->corridor.isPartial());
}

TEST(NavCrowd, TwoCrowdsInOneProcessDoNotShareQueries)
{
    RoomLevel level;
    TestCrowd alone(level.mesh), first(level.mesh), second(level.mesh);
    for (TestCrowd* test : {&alone, &first, &second})
        test->crossingGroups(2, 2);
    for (int step = 0; step < 40; ++step)
    {
        alone.crowd.update(0.1f, nullptr);
        first.crowd.update(0.1f, nullptr);
        second.crowd.update(0.1f, nullptr);
    }
    for (size_t i = 0; i < alone.handles.size(); ++i)
    {
        const float* p = alone.crowd.getAgent(alone.handles[i])->position;
        EXPECT_EQ(std::memcmp(p, first.crowd.getAgent(first.handles[i])->position, 12), 0);
        EXPECT_EQ(std::memcmp(p, second.crowd.getAgent(second.handles[i])->position, 12), 0);
    }
}
} // namespace
