// Neighbours by time to contact through the agent hash grid, and the local walls around an agent.

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "Runtime/NavMesh/Crowd/AgentHashGrid.h"
#include "Runtime/NavMesh/Crowd/Neighbours.h"
#include "tests/NavMesh/CrowdTestLevels.h"

using namespace navtest;

namespace
{
using Ids = std::vector<int32_t>;

dtNeighbourBody body(float x, float z, float vx = 0, float vz = 0, int priority = 50, float y = 0)
{
    return {{x, y, z}, {vx, 0, vz}, 0.5f, 2.0f, priority};
}

struct Neighbours
{
    Ids ids;
    std::vector<float> times;
};

// The neighbours of body self among bodies, of which the first agentCount are agents.
Neighbours neighboursOf(int self, const std::vector<dtNeighbourBody>& bodies, int agentCount = -1)
{
    dtAgentHashGrid grid;
    EXPECT_TRUE(grid.init(256));
    const int count = static_cast<int>(bodies.size());
    dtFillAgentHashGrid(grid, bodies.data(), count);
    dtAgentNeighbour found[DT_CROWD_MAX_NEIGHBOURS];
    const int n = dtFindAgentNeighbours(self, grid, bodies.data(), agentCount < 0 ? count : agentCount, count, found);
    Neighbours out;
    for (int i = 0; i < n; ++i)
    {
        out.ids.push_back(found[i].id);
        out.times.push_back(found[i].time);
    }
    return out;
}

struct NeighbourCase
{
    const char* name;
    std::vector<dtNeighbourBody> bodies;
    int self;
    Ids expected;
    int agentCount = -1;
};

TEST(NavNeighbours, TableOfCases)
{
    const NeighbourCase cases[] = {
        {"equal priorities see each other (0)", {body(0, 0, 1), body(2.5f, 0)}, 0, {1}},
        {"equal priorities see each other (1)", {body(0, 0, 1), body(2.5f, 0)}, 1, {0}},
        {"40 does not list 30", {body(0, 0, 1, 0, 40), body(2.5f, 0, 0, 0, 30)}, 0, {}},
        {"30 lists 40", {body(0, 0, 1, 0, 40), body(2.5f, 0, 0, 0, 30)}, 1, {0}},
        {"an obstacle of lower priority still counts", {body(0, 0, 1, 0, 40), body(2.5f, 0, 0, 0, 0)}, 0, {1}, 1},
        {"a ledge above: no vertical overlap", {body(0, 0, 1), body(2.5f, 0, 0, 0, 50, 3.0f)}, 0, {}},
        {"within the other's height", {body(0, 0, 1), body(2.5f, 0, 0, 0, 50, 1.5f)}, 0, {1}},
        {"overlap comes first", {body(0, 0, 1), body(2.5f, 0), body(0.6f, 0.2f)}, 0, {2, 1}},
        {"moving away is not listed", {body(0, 0, -1), body(1.2f, 0)}, 0, {}},
        {"standing still, nothing closes", {body(0, 0), body(1.2f, 0)}, 0, {}},
        {"later than two seconds", {body(0, 0, 1), body(3.2f, 0)}, 0, {}},
        {"equal times by id", {body(0, 0), body(0, -2.5f, 0, 1), body(0, 2.5f, 0, -1), body(-2.5f, 0, 1)}, 0,
         {1, 2, 3}},
    };
    for (const NeighbourCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(neighboursOf(c.self, c.bodies, c.agentCount).ids, c.expected);
    }
}

TEST(NavNeighbours, TimesAscendAndTheEightNearestStay)
{
    // A line of ten agents ahead, all approached at 1 unit/s: times 0.2 * k apart.
    std::vector<dtNeighbourBody> bodies = {body(0, 0, 1)};
    for (int k = 10; k >= 1; --k)
        bodies.push_back(body(1.0f + 0.2f * k, 0.1f * (k % 3)));
    const Neighbours n = neighboursOf(0, bodies);
    ASSERT_EQ(n.ids.size(), 8u);
    for (size_t i = 1; i < n.times.size(); ++i)
        EXPECT_LE(n.times[i - 1], n.times[i]);
    EXPECT_EQ(n.ids.front(), 10);
    // Bodies are numbered from the far end: the two farthest (ids 1, 2) are dropped.
    for (int32_t id : n.ids)
        EXPECT_GT(id, 2);
    // The nearest, 0.2 from contact and closing at 1 unit/s.
    EXPECT_NEAR(n.times[0], 0.2f, 0.05f);
}

TEST(NavLocalWalls, AddSegmentKeepsTheEightNearest)
{
    dtLocalWalls walls;
    EXPECT_EQ(walls.getSegmentCount(), 0);
    EXPECT_EQ(walls.getCenter()[0], FLT_MAX);
    const float distances[] = {5, 1, 9, 3, 7, 2, 8, 4, 6, 0.5f};
    for (float d : distances)
    {
        const float segment[6] = {d, 0, 0, d, 0, 1};
        walls.addSegment(d, segment);
    }
    ASSERT_EQ(walls.getSegmentCount(), 8);
    const float expected[] = {0.5f, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(walls.getSegmentDistance(i), expected[i]);
        EXPECT_EQ(walls.getSegment(i)[0], expected[i]);
    }
    // Not below the eighth: dropped.
    const float far[6] = {};
    walls.addSegment(7.5f, far);
    EXPECT_EQ(walls.getSegmentDistance(7), 7.0f);
    walls.reset();
    EXPECT_EQ(walls.getSegmentCount(), 0);
}

struct WallCase
{
    const char* name;
    float range;
    int minWalls;
    int maxWalls;
};

TEST(NavLocalWalls, UpdateGathersWallsWithinRange)
{
    // From (6, 3) in p1 the shut cell's edge at x = 8 is 2 away; the outer edge at z = 0 is 3 away.
    const WallCase cases[] = {
        {"0.1 short of the nearest wall", 1.9f, 0, 0},
        {"0.1 past the nearest wall", 2.1f, 1, 1},
        {"reaching the outer edge too", 3.1f, 2, 8},
    };
    for (const WallCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CrowdLevel level;
        dtLocalWalls walls;
        const float point[3] = {6, 0, 3};
        walls.update(level.ref(1), point, c.range, level.query, &level.filter);
        EXPECT_EQ(walls.getCenter()[0], 6.0f);
        EXPECT_GE(walls.getSegmentCount(), c.minWalls);
        EXPECT_LE(walls.getSegmentCount(), c.maxWalls);
        for (int i = 0; i < walls.getSegmentCount(); ++i)
        {
            const float* s = walls.getSegment(i);
            EXPECT_LE(walls.getSegmentDistance(i), c.range * c.range);
            if (i > 0)
                EXPECT_LE(walls.getSegmentDistance(i - 1), walls.getSegmentDistance(i));
            // The open portal between p0 and p1 at x = 4 is no wall.
            EXPECT_FALSE(s[0] == 4.0f && s[3] == 4.0f && s[2] < 6.0f && s[5] < 6.0f);
        }
        if (walls.getSegmentCount() > 0)
        {
            EXPECT_FLOAT_EQ(walls.getSegment(0)[0], 8.0f);
            EXPECT_FLOAT_EQ(walls.getSegmentDistance(0), 4.0f);
        }
    }
}

TEST(NavLocalWalls, NoPolygonOrBadInputResets)
{
    CrowdLevel level;
    dtLocalWalls walls;
    const float point[3] = {6, 0, 3};
    walls.update(level.ref(1), point, 3.1f, level.query, &level.filter);
    ASSERT_GT(walls.getSegmentCount(), 0);
    walls.update(0, point, 3.1f, level.query, &level.filter);
    EXPECT_EQ(walls.getSegmentCount(), 0);
    EXPECT_EQ(walls.getCenter()[1], FLT_MAX);
    const float bad[3] = {kCrowdNaN, 0, 3};
    walls.update(level.ref(1), bad, 3.1f, level.query, &level.filter);
    EXPECT_EQ(walls.getSegmentCount(), 0);
}
} // namespace
