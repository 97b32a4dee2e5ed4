// The path corridor: the three merges, surface moves of its two ends, corners, shortcuts by ray and
// by a short search, crossing off-mesh links, and staleness.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/NavMesh/Core/NavGeometry.h"
#include "Runtime/NavMesh/Crowd/Corridor.h"
#include "tests/NavMesh/CrowdTestLevels.h"

using namespace navtest;

namespace
{
using Refs = std::vector<dtPolyRef>;
using Merge = int (*)(dtPolyRef*, int, int, const dtPolyRef*, int);

// Tests the corridor, a list of polygon references whose position lies on the first polygon and
// whose target lies on the last. The merge functions are run alone on small made-up numbers, since
// they compare references and need no mesh. The other tests go through CorridorLevel or JumpLevel,
// which init the corridor and reset it to a start point; a path is then set by hand and one
// operation at a time is checked by the path it leaves. Moves and shortcuts change the path by the
// same splicing that the merge table spells out.
struct MergeCase
{
    const char* name;
    Merge merge;
    Refs path;
    int capacity;
    // In walking order: the first entry is where the move or search began and the last is where it
    // ended.
    Refs visited;
    Refs expected;
};

// A start move looks for the furthest path polygon that was also visited, drops what lies before
// it and puts the later visited ones in front in reverse: {1, 2, 3, 4} with {1, 5, 6} gives 6 5 1
// 2 3 4, cut to 6 5 1 2 at capacity 4. An end move keeps the path up to the shared polygon and
// appends what was visited after it. A shortcut replaces the path's beginning with the visited
// polygons up to the one where they rejoin. With nothing shared the path stays as it was.
TEST(NavCorridor, MergesSpliceVisitedPolygons)
{
    const MergeCase cases[] = {
        {"start moved forward", dtMergeCorridorStartMoved, {1, 2, 3, 4}, 8, {1, 2}, {2, 3, 4}},
        {"start moved off the path", dtMergeCorridorStartMoved, {1, 2, 3, 4}, 8, {1, 5}, {5, 1, 2, 3, 4}},
        {"start moved, cut to capacity", dtMergeCorridorStartMoved, {1, 2, 3, 4}, 4, {1, 5, 6}, {6, 5, 1, 2}},
        {"start moved, nothing shared", dtMergeCorridorStartMoved, {1, 2, 3}, 8, {7, 8}, {1, 2, 3}},
        {"start moved, furthest shared wins", dtMergeCorridorStartMoved, {1, 2, 3, 4}, 8, {1, 2, 3}, {3, 4}},
        {"end moved onward", dtMergeCorridorEndMoved, {1, 2, 3}, 8, {3, 7, 8}, {1, 2, 3, 7, 8}},
        {"end moved back", dtMergeCorridorEndMoved, {1, 2, 3}, 8, {2, 9}, {1, 2, 9}},
        {"end moved, cut to capacity", dtMergeCorridorEndMoved, {1, 2, 3}, 4, {3, 7, 8}, {1, 2, 3, 7}},
        {"end moved, nothing shared", dtMergeCorridorEndMoved, {1, 2, 3}, 8, {7, 8}, {1, 2, 3}},
        {"shortcut rejoins", dtMergeCorridorStartShortcut, {1, 2, 3, 4, 5}, 8, {1, 6, 4}, {1, 6, 4, 5}},
        {"shortcut at visited index 0", dtMergeCorridorStartShortcut, {1, 2, 3, 4, 5}, 8, {4, 9}, {1, 2, 3, 4, 5}},
        {"shortcut, nothing shared", dtMergeCorridorStartShortcut, {1, 2}, 8, {7, 8}, {1, 2}},
        {"shortcut, cut to capacity", dtMergeCorridorStartShortcut, {1, 2, 3, 4, 5}, 5, {1, 6, 7, 8, 4},
         {1, 6, 7, 8, 4}},
    };
    for (const MergeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Refs path = c.path;
        // The buffer gets its full capacity, as a merge may lengthen the path in place. The count
        // passed below is still the original length, so the zero padding is not taken for path.
        path.resize(static_cast<size_t>(c.capacity));
        const int count = c.merge(path.data(), static_cast<int>(c.path.size()), c.capacity, c.visited.data(),
                                  static_cast<int>(c.visited.size()));
        path.resize(static_cast<size_t>(count));
        EXPECT_EQ(path, c.expected);
    }
}

// Returns a copy, which compares with == against a list of expected references.
Refs pathOf(const dtCorridor& corridor)
{
    return Refs(corridor.getPath(), corridor.getPath() + corridor.getPathCount());
}

// The base is built first, so mesh, query and ref() are ready in this constructor. The corridor
// starts at (1, 3) in p0, with p2 shut.
struct CorridorLevel : CrowdLevel
{
    CorridorLevel()
    {
        EXPECT_TRUE(corridor.init(mesh, 256));
        const float start[3] = {1, 0, 3};
        corridor.reset(ref(0), start);
    }
    // Neighbouring entries need not touch, which lets tests set broken paths. The position stays
    // where reset or the last move left it, so a path should normally begin with the polygon under
    // it.
    void setPath(const Refs& path, const float* target, bool partial = false)
    {
        corridor.setCorridor(target, query, path.data(), static_cast<int>(path.size()), partial);
    }
    dtCorridor corridor;
};

TEST(NavCorridor, InitResetAndSet)
{
    CorridorLevel level;
    dtCorridor& corridor = level.corridor;
    EXPECT_EQ(corridor.getMaxPath(), 256);
    EXPECT_EQ(pathOf(corridor), Refs{level.ref(0)});
    EXPECT_TRUE(corridor.isValid());
    EXPECT_FALSE(corridor.isPartial());
    EXPECT_FALSE(corridor.isStale());

    // This point is inside p4 but 4 units above the floor.
    const float target[3] = {6, 4, 9};
    level.setPath({level.ref(0), level.ref(3), level.ref(4)}, target, true);
    EXPECT_EQ(pathOf(corridor), (Refs{level.ref(0), level.ref(3), level.ref(4)}));
    EXPECT_TRUE(corridor.isValid());
    EXPECT_TRUE(corridor.isPartial());
    // The target's height comes from the last polygon.
    EXPECT_FLOAT_EQ(corridor.getTarget()[1], 0.0f);

    level.setPath({}, target);
    EXPECT_FALSE(corridor.isValid());

    // Collapsing keeps just the last polygon and puts the position on the target, so the path is
    // valid with a single entry.
    level.setPath({level.ref(0), level.ref(1)}, target);
    corridor.collapseToTarget();
    EXPECT_EQ(pathOf(corridor), Refs{level.ref(1)});
    EXPECT_TRUE(dtVequal(corridor.getPos(), corridor.getTarget()));

    corridor.release();
    EXPECT_EQ(corridor.getPathCount(), 0);
    EXPECT_EQ(corridor.getMaxPath(), 0);
}

// The steps build on one another: each move starts from the position and path that the step before
// left.
TEST(NavCorridor, MovePositionFollowsTheSurface)
{
    CorridorLevel level;
    dtCorridor& corridor = level.corridor;
    const float target[3] = {6, 0, 3};
    level.setPath({level.ref(0), level.ref(1)}, target);

    // The same x,z at another height: nothing changes.
    const float above[3] = {1, 3, 3};
    corridor.movePosition(above, level.query, &level.filter);
    EXPECT_FLOAT_EQ(corridor.getPos()[1], 0.0f);
    EXPECT_EQ(corridor.getPathCount(), 2);

    // Non-finite points are refused and leave the corridor valid.
    const float bad[3] = {kCrowdNaN, 0, 3};
    corridor.movePosition(bad, level.query, &level.filter);
    corridor.moveTargetPosition(bad, level.query, &level.filter);
    EXPECT_TRUE(corridor.isValid());
    EXPECT_FLOAT_EQ(corridor.getPos()[0], 1.0f);

    // Into the next polygon: it becomes the first.
    const float next[3] = {5, 2, 3};
    corridor.movePosition(next, level.query, &level.filter);
    EXPECT_EQ(pathOf(corridor), Refs{level.ref(1)});
    EXPECT_FLOAT_EQ(corridor.getPos()[0], 5.0f);
    EXPECT_FLOAT_EQ(corridor.getPos()[1], 0.0f);

    // Against the shut cell the move stops at its edge.
    const float wall[3] = {10, 0, 3};
    corridor.movePosition(wall, level.query, &level.filter);
    EXPECT_NEAR(corridor.getPos()[0], 8.0f, 1e-3f);
    EXPECT_EQ(corridor.getFirstPoly(), level.ref(1));

    // The target moved onward into p4 extends the path.
    const float onward[3] = {6, 0, 9};
    corridor.moveTargetPosition(onward, level.query, &level.filter);
    EXPECT_EQ(pathOf(corridor), (Refs{level.ref(1), level.ref(4)}));
    EXPECT_FLOAT_EQ(corridor.getTarget()[2], 9.0f);

    // A move from a polygon that is not there fails and only clears valid.
    const Refs broken = {level.ref(60)};
    level.setPath(broken, target);
    corridor.movePosition(next, level.query, &level.filter);
    EXPECT_FALSE(corridor.isValid());
    EXPECT_EQ(pathOf(corridor), broken);
}

struct CornerCase
{
    // Distance along x from the corridor's position to its target.
    float dx;
    int corners;
};

TEST(NavCorridor, CornersSkipThoseWithinOneCentimetre)
{
    // Start and end are corners of the straight path; within 0.01 of the position they are dropped.
    const CornerCase cases[] = {{0.005f, 0}, {0.0099f, 0}, {0.011f, 1}, {2.0f, 1}};
    for (const CornerCase& c : cases)
    {
        SCOPED_TRACE(c.dx);
        CorridorLevel level;
        const float target[3] = {1 + c.dx, 0, 3};
        level.setPath({level.ref(0)}, target);
        float points[3 * 4];
        unsigned char flags[4];
        dtPolyRef polys[4];
        // Starts at -1, so a call that did not write the count would fail the rows that expect 0.
        int count = -1;
        EXPECT_EQ(level.corridor.findCorners(points, flags, polys, &count, 4, level.query), DT_SUCCESS);
        EXPECT_EQ(count, c.corners);
        if (count == 1)
            EXPECT_EQ(flags[0], DT_STRAIGHTPATH_END);
    }
}

TEST(NavCorridor, CornersAroundAWallAndAPartialPath)
{
    CorridorLevel level;
    // The target is over the shut cell, outside the path's last polygon p5.
    const float target[3] = {10, 0, 3};
    // Round the shut cell p2 through the row above.
    level.setPath({level.ref(0), level.ref(3), level.ref(4), level.ref(5)}, target);
    float points[3 * 8];
    unsigned char flags[8];
    dtPolyRef polys[8];
    int count = 0;
    EXPECT_EQ(level.corridor.findCorners(points, flags, polys, &count, 8, level.query), DT_SUCCESS);
    ASSERT_GE(count, 2);
    EXPECT_EQ(flags[count - 1], DT_STRAIGHTPATH_END);
    // Flag 0 marks a plain turn, here at (4, 6) where the path bends round the corner of p0. The
    // start corner has been dropped, being at the position itself.
    EXPECT_EQ(flags[0], 0);

    // A corridor broken after its first polygon ends short with the partial detail.
    level.setPath({level.ref(0), level.ref(5)}, target);
    EXPECT_EQ(level.corridor.findCorners(points, flags, polys, &count, 8, level.query), DT_SUCCESS | DT_PARTIAL_RESULT);
}

struct RayCase
{
    const char* name;
    float endX;
    bool shortened;
};

TEST(NavCorridor, VisibilityShortcutNeedsTheRayPastNinetyNinePercent)
{
    // From (1, 3) along x the ray meets the shut cell's edge at x = 8, 7 units away.
    const RayCase cases[] = {
        {"stops at 0.98", 1 + 7 / 0.98f, false},
        {"reaches 0.995", 1 + 7 / 0.995f, true},
        {"ends inside p1", 6.0f, true},
        {"ends inside p0", 3.0f, false},
    };
    for (const RayCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CorridorLevel level;
        const float target[3] = {6, 0, 3};
        // A connected path, but p1 is also directly next to p0, so a ray that visits p0 and p1 can
        // rejoin it at its last entry.
        const Refs detour = {level.ref(0), level.ref(3), level.ref(4), level.ref(1)};
        level.setPath(detour, target);
        const float point[3] = {c.endX, 0, 3};
        level.corridor.optimizePathVisibility(point, level.query, &level.filter);
        EXPECT_EQ(pathOf(level.corridor), (c.shortened ? Refs{level.ref(0), level.ref(1)} : detour));
    }
}

TEST(NavCorridor, TopologyReplan)
{
    CorridorLevel level;
    const float target[3] = {6, 0, 3};
    // Two polygons: nothing to re-plan.
    level.setPath({level.ref(0), level.ref(1)}, target);
    EXPECT_FALSE(level.corridor.optimizePathTopology(level.query, &level.filter));
    EXPECT_EQ(level.corridor.getPathCount(), 2);

    // A detour through the row above is cut to the direct step.
    level.setPath({level.ref(0), level.ref(3), level.ref(4), level.ref(1)}, target);
    EXPECT_TRUE(level.corridor.optimizePathTopology(level.query, &level.filter));
    EXPECT_EQ(pathOf(level.corridor), (Refs{level.ref(0), level.ref(1)}));
}

// Two tiles joined by an off-mesh link, with the start at height 5 on the west one. A tile
// reference also serves as the reference of its polygon 0, and or-ing in an index gives the
// others, as in west | 1.
struct JumpLevel : TestMesh
{
    JumpLevel()
    {
        const JumpTiles tiles = jumpTiles();
        west = add(tiles.west);
        east = add(tiles.east);
        query = dtAllocNavMeshQuery(mesh, 512);
        EXPECT_TRUE(corridor.init(mesh, 256));
        const float start[3] = {2, 5, 2};
        corridor.reset(west, start);
    }
    // This body runs before the base's destructor, so the query is freed ahead of whatever the
    // base releases.
    ~JumpLevel() { dtFreeNavMeshQuery(query); }
    dtTileRef west = 0, east = 0;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    dtCorridor corridor;
};

TEST(NavCorridor, CornersEndAtALinkAndTheLinkIsCrossed)
{
    JumpLevel level;
    const dtPolyRef link = level.west | 4;
    const float start[3] = {2, 5, 2}, target[3] = {14, 0, 2};
    const PathResult found = runSearch(level.query, level.west, level.east, start, target, level.filter);
    // Stops the test on a mismatch, because the code below relies on exactly these four entries.
    ASSERT_EQ(found.path, (Refs{level.west, level.west | 1, link, level.east}));
    level.corridor.setCorridor(target, level.query, found.path.data(), 4, false);

    float points[3 * 8];
    unsigned char flags[8];
    dtPolyRef polys[8];
    int count = 0;
    EXPECT_EQ(level.corridor.findCorners(points, flags, polys, &count, 8, level.query), DT_SUCCESS);
    // The list ends at the link's start, x = 8, although the target is at x = 14: the agent has to
    // cross the link before later corners mean anything.
    ASSERT_EQ(count, 1);
    EXPECT_EQ(flags[0], DT_STRAIGHTPATH_OFFMESH_CONNECTION);
    EXPECT_EQ(polys[0], link);
    EXPECT_FLOAT_EQ(points[0], 8.0f);

    float linkStart[3], linkEnd[3];
    // This reference is not on the path, so there is nothing to cross to. The real link then drops
    // the path up to and including itself and moves the position to its far end, x = 12.
    EXPECT_FALSE(level.corridor.moveOverOffmeshConnection(level.east | 3, linkStart, linkEnd));
    EXPECT_TRUE(level.corridor.moveOverOffmeshConnection(link, linkStart, linkEnd));
    EXPECT_EQ(pathOf(level.corridor), Refs{level.east});
    EXPECT_FLOAT_EQ(linkStart[0], 8.0f);
    EXPECT_FLOAT_EQ(linkEnd[0], 12.0f);
    EXPECT_TRUE(dtVequal(level.corridor.getPos(), linkEnd));

    // A link that is the last polygon cannot be entered.
    const Refs toLink = {level.west | 1, link};
    level.corridor.setCorridor(target, level.query, toLink.data(), 2, false);
    EXPECT_FALSE(level.corridor.moveOverOffmeshConnection(link, linkStart, linkEnd));
    // The link as the first polygon is dropped with the rest: the position stays on the first polygon.
    const Refs fromLink = {link, level.east};
    level.corridor.setCorridor(target, level.query, fromLink.data(), 2, false);
    EXPECT_TRUE(level.corridor.moveOverOffmeshConnection(link, linkStart, linkEnd));
    EXPECT_EQ(pathOf(level.corridor), Refs{level.east});
}

TEST(NavCorridor, StaleFollowsTheMeshCounter)
{
    CorridorLevel level;
    dtCorridor& corridor = level.corridor;
    EXPECT_EQ(corridor.getMeshStamp(), level.mesh->getChangeCounter());
    corridor.setStale(true);
    EXPECT_TRUE(corridor.isStale());
    // Marking as stale clears the stamp to 0, and unmarking makes the corridor current again.
    EXPECT_EQ(corridor.getMeshStamp(), 0u);
    corridor.setStale(false);
    EXPECT_FALSE(corridor.isStale());
    // A stamp ahead of the mesh's counter is stale too, so the test is for a difference and not
    // for an older stamp. reset then takes the current counter again.
    corridor.setMeshStamp(level.mesh->getChangeCounter() + 1);
    EXPECT_TRUE(corridor.isStale());
    const float point[3] = {1, 0, 3};
    corridor.reset(level.ref(0), point);
    EXPECT_FALSE(corridor.isStale());
}
} // namespace
