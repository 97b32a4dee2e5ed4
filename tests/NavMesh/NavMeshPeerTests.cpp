// The core against the outside peer on the same meshes: levels the peer builds from generated
// triangle soups, re-encoded into our tiles, then links and thousands of seeded queries compared.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <tuple>

#include "Runtime/NavMesh/Core/NavGeometry.h"
#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "tests/NavMesh/NavPeer.h"

using namespace navtest;
using namespace navpeer;

namespace
{
// The peer, its level and our mesh of the same tiles, made once for the suite.
class NavMeshPeer : public testing::Test
{
protected:
    // Each step feeds the next: the peer builds the level, the level is encoded as a tile set, our
    // mesh loads that set and the query works on the mesh. The load status is only stored here,
    // and SetUp checks it before each test.
    static void SetUpTestSuite()
    {
        s_peer = new PeerProcess(OVRIN_NAVMESH_PEER);
        s_level = new PeerLevel(buildPeerLevel(*s_peer, testLevel()));
        s_set = new std::vector<unsigned char>(toNavSet(*s_level));
        s_mesh = dtAllocNavMesh();
        s_loadStatus = s_mesh->initFromSet(s_set->data(), static_cast<int>(s_set->size()));
        s_query = dtAllocNavMeshQuery(s_mesh, 2048);
    }
    // Frees in the reverse of the order of creation, so the query goes before the mesh it was made
    // for, and the set's bytes outlive the mesh.
    static void TearDownTestSuite()
    {
        dtFreeNavMeshQuery(s_query);
        dtFreeNavMesh(s_mesh);
        delete s_set;
        delete s_level;
        delete s_peer;
    }
    // A fatal failure here makes gtest skip the test body, so no test runs on a level that was not
    // built or a mesh that did not load.
    void SetUp() override
    {
        ASSERT_TRUE(s_level->built);
        ASSERT_EQ(s_loadStatus, DT_SUCCESS);
        ASSERT_NE(s_query, nullptr);
    }

    // All tests talk over this one channel. Answers come back as a plain stream, so a test must
    // read everything it asked for, in order, before the next request; a value left behind would
    // be taken as the start of a later answer.
    static Channel& peer() { return s_peer->channel(); }

    // Seeded points over the level's bounds and a little beyond, at any height of its storeys.
    static std::vector<NearestQuery> randomPoints(unsigned seed, int count)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> across(-1.0f, 39.4f), up(-0.5f, 4.0f);
        std::vector<NearestQuery> points;
        // Braced lists are evaluated left to right, so the draws go x, y, z and a seed gives the
        // same points on every call. The library's distribution is not fixed by the standard, so
        // another standard library may give other points.
        for (int i = 0; i < count; ++i)
            points.push_back({{across(random), up(random), across(random)}, {2.0f, 4.0f, 2.0f}});
        return points;
    }
    // Sends one batch and reads one answer per point, in the order sent. The answers carry no
    // count of their own, so the number read must equal the number of points. A point with no
    // polygon near it comes back with reference 0.
    static std::vector<NearestAnswer> peerNearest(const std::vector<NearestQuery>& points)
    {
        peer().write(static_cast<uint32_t>(Nearest));
        peer().writeVector(points);
        peer().flush();
        std::vector<NearestAnswer> answers;
        for (size_t i = 0; i < points.size(); ++i)
            answers.push_back(peer().read<NearestAnswer>());
        return answers;
    }
    // Points on the mesh (with their polygons) from seeded random points.
    static std::vector<NearestAnswer> pointsOnMesh(unsigned seed, int count)
    {
        // Misses are dropped, so the result may be shorter than count and its indices do not match
        // those of the random points.
        std::vector<NearestAnswer> out;
        for (const NearestAnswer& a : peerNearest(randomPoints(seed, count)))
            if (a.ref != 0)
                out.push_back(a);
        return out;
    }
    static std::vector<std::vector<uint32_t>> peerPaths(const std::vector<PathQuery>& pairs)
    {
        peer().write(static_cast<uint32_t>(FindPath));
        peer().writeVector(pairs);
        peer().flush();
        std::vector<std::vector<uint32_t>> paths;
        for (size_t i = 0; i < pairs.size(); ++i)
        {
            // Each answer opens with a word that is not used here, but it has to be read to reach
            // the path behind it.
            peer().read<uint32_t>();
            paths.push_back(peer().readVector<uint32_t>());
        }
        return paths;
    }
    static std::vector<PathQuery> randomPairs(unsigned seed, int count)
    {
        // Neighbouring points that survived become start and end, so count is an upper limit: with
        // 5 points left there are 2 pairs and the last point is unused. Writing the loop test as i
        // + 1 < size also keeps it right for an empty list, where size - 1 would wrap.
        const std::vector<NearestAnswer> points = pointsOnMesh(seed, count * 2);
        std::vector<PathQuery> pairs;
        for (size_t i = 0; i + 1 < points.size(); i += 2)
        {
            PathQuery q = {points[i].ref, points[i + 1].ref, {}, {}};
            dtVcopy(q.start, points[i].point);
            dtVcopy(q.end, points[i + 1].point);
            pairs.push_back(q);
        }
        return pairs;
    }
    // Our straight path along a corridor.
    static std::vector<Corner> ourCorners(const PathQuery& q, const std::vector<uint32_t>& path, dtStatus* status)
    {
        // Room for 64 corners of three floats each; the same 64 is passed as the limit below, so
        // the arrays and that argument must change together.
        float points[64 * 3];
        unsigned char flags[64];
        dtPolyRef refs[64];
        int count = 0;
        *status = s_query->findStraightPath(q.start, q.end, path.data(), static_cast<int>(path.size()), points, flags,
                                            refs, &count, 64);
        std::vector<Corner> corners;
        for (int i = 0; i < count; ++i)
            corners.push_back({{points[i * 3], points[i * 3 + 1], points[i * 3 + 2]}, flags[i], refs[i]});
        return corners;
    }
    // Sums the 3D distances between neighbouring corners. Starting at 1 gives length 0 for an
    // empty list or a single corner.
    static float lengthOf(const std::vector<Corner>& corners)
    {
        float length = 0;
        for (size_t i = 1; i < corners.size(); ++i)
            length += dtVdist(corners[i - 1].pos, corners[i].pos);
        return length;
    }

    // Whether goal lies on one of the polygon's edges (x,z).
    static bool goalOnAnEdgeOf(dtPolyRef ref, const float* goal)
    {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (dtStatusFailed(s_mesh->getTileAndPolyByRef(ref, &tile, &poly)))
            return false;
        // Only the first count entries are filled, so the minimum is taken over those and not over
        // the whole array. The distances are squared: the limit of 1e-8 means within 1e-4 of an
        // edge.
        float verts[DT_VERTS_PER_POLYGON * 3], distances[DT_VERTS_PER_POLYGON], along[DT_VERTS_PER_POLYGON];
        const int count = dtGatherPolyVerts(tile, poly, verts);
        dtDistancePtPolyEdgesSqr(goal, verts, count, distances, along);
        return *std::min_element(distances, distances + count) < 1e-8f;
    }

    // Static because gtest makes a new fixture object for each test, while the peer process and
    // the level are too costly to make again each time.
    static PeerProcess* s_peer;
    static PeerLevel* s_level;
    static std::vector<unsigned char>* s_set;
    static dtNavMesh* s_mesh;
    static dtStatus s_loadStatus;
    static dtNavMeshQuery* s_query;
};
PeerProcess* NavMeshPeer::s_peer = nullptr;
PeerLevel* NavMeshPeer::s_level = nullptr;
std::vector<unsigned char>* NavMeshPeer::s_set = nullptr;
dtNavMesh* NavMeshPeer::s_mesh = nullptr;
dtStatus NavMeshPeer::s_loadStatus = 0;
dtNavMeshQuery* NavMeshPeer::s_query = nullptr;

// Follows the polygon's chain of links, held as indices into the tile's link array, until the null
// index. It answers for one direction only: a link from a to b says nothing about b to a. A
// reference that does not resolve has no links.
bool isLink(const dtNavMesh* mesh, dtPolyRef from, dtPolyRef to)
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh->getTileAndPolyByRef(from, &tile, &poly)))
        return false;
    for (uint32_t k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
        if (tile->links[k].ref == to)
            return true;
    return false;
}
} // namespace

TEST_F(NavMeshPeer, TheLevelHasEveryKindOfPlace)
{
    EXPECT_EQ(s_level->tiles.size(), 16u) << "a 4 x 4 tile grid";
    // Area numbers index this array directly, so the level's areas must stay below 16.
    int offMesh = 0, areas[16] = {};
    for (const PeerTile& tile : s_level->tiles)
    {
        offMesh += static_cast<int>(tile.offMesh.size());
        for (const PeerPoly& poly : tile.polys)
            areas[poly.area]++;
    }
    // Guards the other tests: if the level lost its connections, platform or ramp, comparisons
    // over it could still pass while covering less.
    EXPECT_EQ(offMesh, 2);
    EXPECT_GT(areas[0], 0) << "floor";
    EXPECT_GT(areas[1], 0) << "platform";
    EXPECT_GT(areas[2], 0) << "ramp";
}

TEST_F(NavMeshPeer, LinksEqualThePeersPerPolygon)
{
    using LinkKey = std::tuple<uint32_t, int, int, int, int>;
    int compared = 0;
    for (const PeerTile& peerTile : s_level->tiles)
    {
        // The peer's own reference finds the tile in our mesh. Tile and polygon references are the
        // same on both sides, which lets this suite compare them directly.
        const dtMeshTile* tile = s_mesh->getTileByRef(peerTile.ref);
        ASSERT_NE(tile, nullptr);
        for (size_t p = 0; p < peerTile.polys.size(); ++p)
        {
            // Multisets ignore the order in which the two sides chain their links, yet still
            // notice a link that appears twice on one side and once on the other.
            std::multiset<LinkKey> theirs, ours;
            // The peer lists links per tile and not per polygon, so those of polygon p are picked
            // out by their owner.
            for (const PeerLink& link : peerTile.links)
                if (link.poly == p)
                    theirs.insert({link.ref, link.edge, link.side, link.bmin, link.bmax});
            for (const dtLink& link : linksOf(tile, static_cast<int>(p)))
                ours.insert({link.ref, link.edge, link.side, link.bmin, link.bmax});
            EXPECT_EQ(ours, theirs) << "tile " << peerTile.x << "," << peerTile.y << " polygon " << p;
            compared += static_cast<int>(theirs.size());
        }
    }
    // Two empty sets are equal too; this makes sure that real links were compared.
    EXPECT_GT(compared, 150);
}

TEST_F(NavMeshPeer, NearestPolygonsMatch)
{
    const std::vector<NearestQuery> points = randomPoints(1, 3000);
    const std::vector<NearestAnswer> theirs = peerNearest(points);
    const dtQueryFilter filter;
    int found = 0, overPolygon = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        dtPolyRef ref = 0;
        float point[3];
        const float* centre = points[i].centre;
        ASSERT_EQ(s_query->findNearestPoly(centre, points[i].extents, &filter, &ref, point), DT_SUCCESS);
        SCOPED_TRACE(testing::Message() << "point " << i << " at " << centre[0] << ", " << centre[1] << ", "
                                        << centre[2]);
        found += ref != 0 ? 1 : 0;
        // A different polygon is accepted only if the peer found one and its point lies straight
        // above or below the centre, within 1e-4 in x and z. Any other difference falls through to
        // the strict checks.
        if (ref != theirs[i].ref && theirs[i].ref != 0 && dtVdist2DSqr(theirs[i].point, centre) < 1e-8f)
        {
            // The peer ranks a polygon under the centre by its height above it less the climb; we
            // rank every polygon by 3D distance, so ours is never farther.
            EXPECT_LE(dtVdistSqr(point, centre), dtVdistSqr(theirs[i].point, centre) + 1e-4f);
            overPolygon++;
            continue;
        }
        EXPECT_EQ(ref, theirs[i].ref);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(point[k], theirs[i].point[k], 1e-4f);
    }
    EXPECT_GT(found, 1500);
    EXPECT_LT(overPolygon, found / 10) << "the ranking differs only where storeys or slopes overlap";
}

// Pinned: where a ramp passes over nothing but its own slope, a point high above it is nearest in
// 3D to the ramp's upper part, while the peer takes the polygon straight below.
TEST_F(NavMeshPeer, NearestPolygonRanksBy3DDistanceNotHeightOverThePolygon)
{
    const NearestQuery above = {{18.0f, 3.6f, 31.5f}, {2.0f, 4.0f, 2.0f}};
    const NearestAnswer theirs = peerNearest({above})[0];
    const dtQueryFilter filter;
    dtPolyRef ref = 0;
    float point[3];
    ASSERT_EQ(s_query->findNearestPoly(above.centre, above.extents, &filter, &ref, point), DT_SUCCESS);
    ASSERT_NE(theirs.ref, 0u);
    // An unchanged x shows that the peer only moved the point vertically, while ours slides up the
    // slope.
    EXPECT_NEAR(theirs.point[0], 18.0f, 1e-4f) << "the peer: straight below";
    EXPECT_NE(ref, theirs.ref);
    EXPECT_LT(dtVdistSqr(point, above.centre), dtVdistSqr(theirs.point, above.centre));
}

TEST_F(NavMeshPeer, SearchesAgreeOnReachEndAndCost)
{
    const std::vector<PathQuery> pairs = randomPairs(2, 1500);
    const std::vector<std::vector<uint32_t>> theirs = peerPaths(pairs);
    const dtQueryFilter filter;
    double ratioSum = 0;
    int within = 0;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "pair " << i);
        const PathResult ours = runSearch(s_query, pairs[i].startRef, pairs[i].endRef, pairs[i].start, pairs[i].end,
                                          filter, 1 << 20, 256);
        // Partial results pass as well, because that bit is set beside success. Unreachable goals
        // are part of the comparison: both sides must then stop at the same polygon.
        ASSERT_TRUE(dtStatusSucceed(ours.status));
        ASSERT_FALSE(theirs[i].empty());
        EXPECT_EQ(ours.path.back(), theirs[i].back()) << "the same end polygon";
        EXPECT_EQ(ours.path.back() == pairs[i].endRef, theirs[i].back() == pairs[i].endRef);
        // The corridors need not be equal, so ours is checked on its own: each step must follow a
        // real link.
        for (size_t k = 1; k < ours.path.size(); ++k)
            EXPECT_TRUE(isLink(s_mesh, ours.path[k - 1], ours.path[k])) << "step " << k;
        // A corridor's cost: the length walked along it.
        dtStatus status;
        // Both corridors are measured with our straight path, so the ratio shows the difference
        // between the corridors and not between two ways of pulling them straight.
        const float ourLength = lengthOf(ourCorners(pairs[i], ours.path, &status));
        const float theirLength = lengthOf(ourCorners(pairs[i], theirs[i], &status));
        // Start and end can almost coincide; a length of 0.01 or less counts as equal, which
        // avoids dividing by zero. Lengths of 10.4 and 10 give 1.04 and count as within, 10.6 and
        // 10 do not.
        const double ratio = theirLength > 0.01f ? ourLength / theirLength : 1.0;
        ratioSum += ratio;
        within += std::fabs(ratio - 1.0) <= 0.05 ? 1 : 0;
    }
    // Single corridors differ where the two searches place their nodes on portals differently
    // (pinned below); over the batch the costs agree.
    const double meanRatio = ratioSum / static_cast<double>(pairs.size());
    EXPECT_NEAR(meanRatio, 1.0, 0.05);
    // Multiplies before dividing, as these are integers: 1401 pairs ask for 11208 / 10 = 1120
    // close ones.
    EXPECT_GE(within, static_cast<int>(pairs.size() * 8 / 10));
}

// Pinned: the search enters a polygon where the parent's position projects onto the portal
// (clamped to 5-95 % of it) and keeps that point; the peer uses each portal's midpoint. Across the
// pillars the two rules pick different corridors to the same end.
TEST_F(NavMeshPeer, NodePlacementOnPortalsCanChooseAnotherCorridor)
{
    // The same seed and count as in the cost test, so these are the very pairs whose lengths were
    // found to agree there.
    const std::vector<PathQuery> pairs = randomPairs(2, 1500);
    const std::vector<std::vector<uint32_t>> theirs = peerPaths(pairs);
    const dtQueryFilter filter;
    int differing = 0;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        const PathResult ours = runSearch(s_query, pairs[i].startRef, pairs[i].endRef, pairs[i].start, pairs[i].end,
                                          filter, 1 << 20, 256);
        differing += ours.path != theirs[i] ? 1 : 0;
    }
    // Both limits matter: no difference would mean the pinned rule no longer shows, and a
    // difference in every pair would mean the searches have drifted apart altogether.
    EXPECT_GT(differing, 0);
    EXPECT_LT(differing, static_cast<int>(pairs.size()));
}

TEST_F(NavMeshPeer, StraightPathsOnOneCorridorMatch)
{
    const std::vector<PathQuery> pairs = randomPairs(3, 1500);
    // Both sides straighten the peer's corridors, so a difference in the search cannot show up
    // here as a difference in corners.
    const std::vector<std::vector<uint32_t>> corridors = peerPaths(pairs);
    peer().write(static_cast<uint32_t>(StraightPath));
    // The request is the pairs followed by one corridor per pair in the same order, all written
    // before the flush.
    peer().writeVector(pairs);
    for (const std::vector<uint32_t>& corridor : corridors)
        peer().writeVector(corridor);
    peer().flush();
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "pair " << i);
        const uint32_t theirStatus = peer().read<uint32_t>();
        const std::vector<Corner> theirs = peer().readVector<Corner>();
        dtStatus ourStatus;
        const std::vector<Corner> ours = ourCorners(pairs[i], corridors[i], &ourStatus);
        EXPECT_EQ(ourStatus, theirStatus);
        // Fatal, because the loop below indexes both lists with the same k.
        ASSERT_EQ(ours.size(), theirs.size());
        for (size_t k = 0; k < ours.size(); ++k)
        {
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(ours[k].pos[a], theirs[k].pos[a], 1e-4f) << "corner " << k;
            EXPECT_EQ(ours[k].flag, theirs[k].flag) << "corner " << k;
            EXPECT_EQ(ours[k].ref, theirs[k].ref) << "corner " << k;
        }
    }
}

namespace
{
// Keeps the start polygon and both positions and drops the end polygon, which neither a ray nor a
// move is given. The order is kept, so answer i belongs to pair i.
std::vector<RayQuery> rays(const std::vector<PathQuery>& pairs)
{
    std::vector<RayQuery> out;
    for (const PathQuery& p : pairs)
    {
        RayQuery q = {p.startRef, {}, {}};
        dtVcopy(q.start, p.start);
        dtVcopy(q.end, p.end);
        out.push_back(q);
    }
    return out;
}
} // namespace

TEST_F(NavMeshPeer, RaycastsMatch)
{
    const std::vector<RayQuery> queries = rays(randomPairs(4, 1500));
    peer().write(static_cast<uint32_t>(Raycast));
    peer().writeVector(queries);
    peer().flush();
    const dtQueryFilter filter;
    int walls = 0;
    for (size_t i = 0; i < queries.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "ray " << i);
        // Each answer is a fixed record followed by a path of varying length, so both are read
        // before the comparison moves on to the next ray.
        const RayAnswer theirs = peer().read<RayAnswer>();
        const std::vector<uint32_t> theirPath = peer().readVector<uint32_t>();
        float t, hitPos[3], normal[3];
        dtPolyRef path[256];
        int count = 0;
        const RayQuery& q = queries[i];
        EXPECT_EQ(s_query->raycast(q.startRef, q.start, q.end, &filter, &t, hitPos, normal, path, &count, 256),
                  theirs.status);
        // The hit parameter must be equal exactly, while the normal is allowed 1e-4.
        EXPECT_EQ(t, theirs.t);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(normal[k], theirs.normal[k], 1e-4f);
        EXPECT_EQ(std::vector<uint32_t>(path, path + count), theirPath);
        // A parameter below 1 means that the ray stopped before its end; the count shows that
        // enough rays met walls for the normals to be tested.
        walls += t < 1.0f ? 1 : 0;
    }
    EXPECT_GT(walls, 100);
}

TEST_F(NavMeshPeer, MovesAlongTheSurfaceMatch)
{
    const std::vector<RayQuery> queries = rays(randomPairs(5, 1500));
    peer().write(static_cast<uint32_t>(MoveAlongSurface));
    peer().writeVector(queries);
    peer().flush();
    const dtQueryFilter filter;
    // These count the moves that reached the goal and the two kinds of accepted difference, so
    // that the exceptions below stay limited in number.
    int reached = 0, nearerOnAPortal = 0, goalOnAnEdge = 0;
    for (size_t i = 0; i < queries.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "move " << i);
        const uint32_t theirStatus = peer().read<uint32_t>();
        float theirPos[3];
        // The position arrives as three raw floats between the status and the visited list. The
        // whole answer is read before either continue below, which keeps the stream in step for
        // the next move.
        peer().get(theirPos, sizeof(theirPos));
        const std::vector<uint32_t> theirVisited = peer().readVector<uint32_t>();
        float pos[3];
        dtPolyRef visited[256];
        int count = 0;
        const RayQuery& q = queries[i];
        EXPECT_EQ(s_query->moveAlongSurface(q.startRef, q.start, q.end, &filter, pos, visited, &count, 256),
                  theirStatus);
        const std::vector<uint32_t> ours(visited, visited + count);
        const float ourMiss = dtVdist2DSqr(pos, q.end), theirMiss = dtVdist2DSqr(theirPos, q.end);
        // Applies only when the peer missed the goal by more than 1e-4 and ours is clearly nearer.
        // Squared misses of 0.04 for the peer and 0.01 for us are skipped; the reverse goes on to
        // the position check and fails there.
        if (theirMiss > 1e-8f && ourMiss < theirMiss - 1e-6f)
        {
            // Both search the same polygons; we also take portal edges as the nearest point (pinned
            // below), so ours is nearer to the goal and its chain may end elsewhere.
            nearerOnAPortal++;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(pos[k], theirPos[k], 1e-4f);
        reached += theirMiss <= 1e-8f ? 1 : 0;
        // By now the positions have been compared, so only the chain of polygons is excused, and
        // only if the peer reached the goal and our last polygon has it on an edge.
        if (ours != theirVisited && theirMiss <= 1e-8f && goalOnAnEdgeOf(ours.back(), q.end))
        {
            // A goal on a polygon's edge is inside it for our side test and not always for the
            // peer's crossing test: our search may stop one polygon earlier (pinned below).
            goalOnAnEdge++;
            continue;
        }
        EXPECT_EQ(ours, theirVisited);
    }
    EXPECT_GT(reached, static_cast<int>(queries.size() / 4));
    // Caps on the exceptions: fewer than half of the moves may end nearer on a portal, and fewer
    // than one in twenty may stop early on an edge. Beyond that the rules differ more than the
    // pinned cases explain.
    EXPECT_LT(nearerOnAPortal, static_cast<int>(queries.size() / 2));
    EXPECT_LT(goalOnAnEdge, static_cast<int>(queries.size() / 20));
}

// Pinned: a goal exactly on the shared edge of a floor polygon and the platform's edge above it
// (x = 37.5, where random goals land after being put on the mesh) stops our search at the first
// polygon whose edge holds it.
TEST_F(NavMeshPeer, AGoalOnAPolygonEdgeCountsAsInside)
{
    const float goal[3] = {37.5f, 0.1f, 37.5f};
    const dtQueryFilter filter;
    dtPolyRef ref = 0;
    float onMesh[3];
    const float ext[3] = {0.5f, 0.5f, 0.5f};
    ASSERT_EQ(s_query->findNearestPoly(goal, ext, &filter, &ref, onMesh), DT_SUCCESS);
    ASSERT_NE(ref, 0u);
    EXPECT_TRUE(goalOnAnEdgeOf(ref, goal));
    float verts[DT_VERTS_PER_POLYGON * 3];
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    s_mesh->getTileAndPolyByRef(ref, &tile, &poly);
    // All arguments are evaluated before the call, so the inner function has filled verts and
    // returned its count by the time the point is tested.
    EXPECT_TRUE(dtPointInPolygon(goal, verts, dtGatherPolyVerts(tile, poly, verts)));
}

// Pinned: toward a goal beyond the search circle, the nearest point may lie on a portal edge to a
// polygon outside the circle; the peer considers walls only and stops farther from the goal.
TEST_F(NavMeshPeer, MoveAlongSurfaceTakesPortalEdgesAsCandidates)
{
    // Seed 5 again, so these are the moves of the surface test, now without its exceptions.
    const std::vector<RayQuery> queries = rays(randomPairs(5, 1500));
    peer().write(static_cast<uint32_t>(MoveAlongSurface));
    peer().writeVector(queries);
    peer().flush();
    const dtQueryFilter filter;
    int nearer = 0;
    for (const RayQuery& q : queries)
    {
        // The status and, further down, the visited list are read only to get past them; the loop
        // needs just the position between them.
        peer().read<uint32_t>();
        float theirPos[3];
        peer().get(theirPos, sizeof(theirPos));
        peer().readVector<uint32_t>();
        float pos[3];
        dtPolyRef visited[256];
        int count = 0;
        s_query->moveAlongSurface(q.startRef, q.start, q.end, &filter, pos, visited, &count, 256);
        // Holds for every move, including those where both reach the goal. The slack of 1e-4 is on
        // squared distances.
        EXPECT_LE(dtVdist2DSqr(pos, q.end), dtVdist2DSqr(theirPos, q.end) + 1e-4f) << "never farther";
        nearer += dtVdist2DSqr(pos, q.end) < dtVdist2DSqr(theirPos, q.end) - 1e-6f ? 1 : 0;
    }
    EXPECT_GT(nearer, 0);
}

TEST_F(NavMeshPeer, WallSegmentsAndNeighbourhoodsMatch)
{
    const std::vector<NearestAnswer> points = pointsOnMesh(6, 1000);
    std::vector<uint32_t> refs;
    std::vector<CircleQuery> circles;
    for (size_t i = 0; i < points.size(); ++i)
    {
        refs.push_back(points[i].ref);
        // The radius cycles through eight sizes from 0.5 to 7.5 by index: circle 10 gets 0.5 + 2 =
        // 2.5.
        CircleQuery c = {points[i].ref, {}, 0.5f + static_cast<float>(i % 8)};
        dtVcopy(c.centre, points[i].point);
        circles.push_back(c);
    }
    peer().write(static_cast<uint32_t>(WallSegments));
    peer().writeVector(refs);
    peer().flush();
    const dtQueryFilter filter;
    using SegmentKey = std::tuple<int, int, int, int, int, int, uint32_t>;
    auto key = [](const float* s, uint32_t ref) {
        // Positions to 1e-3 as integers, so sets of segments compare.
        auto q = [](float v) { return static_cast<int>(std::lround(v * 1000.0f)); };
        return SegmentKey{q(s[0]), q(s[1]), q(s[2]), q(s[3]), q(s[4]), q(s[5]), ref};
    };
    for (size_t i = 0; i < refs.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "walls " << i);
        const uint32_t theirStatus = peer().read<uint32_t>();
        // Sets of segments, because the order in which the two sides list a polygon's walls is not
        // part of the comparison.
        std::multiset<SegmentKey> theirs, ours;
        for (const Segment& s : peer().readVector<Segment>())
            theirs.insert(key(s.pos, s.ref));
        // Six floats for each segment, its two end points, which is why segment k starts at k * 6
        // below.
        float segments[64 * 6];
        dtPolyRef segmentRefs[64];
        int count = 0;
        EXPECT_EQ(s_query->getPolyWallSegments(refs[i], &filter, segments, segmentRefs, &count, 64), theirStatus);
        for (int k = 0; k < count; ++k)
            ours.insert(key(&segments[k * 6], segmentRefs[k]));
        EXPECT_EQ(ours, theirs);
    }

    // Sent only after the last wall answer has been read, since both requests use the same stream.
    peer().write(static_cast<uint32_t>(Neighbourhood));
    peer().writeVector(circles);
    peer().flush();
    for (size_t i = 0; i < circles.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "neighbourhood " << i);
        const uint32_t theirStatus = peer().read<uint32_t>();
        std::vector<uint32_t> theirs = peer().readVector<uint32_t>();
        // The peer's second list has to be read to reach the next answer; neither it nor our
        // parents array is compared.
        peer().readVector<uint32_t>();
        dtPolyRef found[64], parents[64];
        int count = 0;
        const CircleQuery& c = circles[i];
        EXPECT_EQ(s_query->findLocalNeighbourhood(c.ref, c.centre, c.radius, &filter, found, parents, &count, 64),
                  theirStatus);
        std::vector<uint32_t> ours(found, found + count);
        // Sorted so that only membership counts and not the order in which the polygons were
        // found.
        std::sort(ours.begin(), ours.end());
        std::sort(theirs.begin(), theirs.end());
        EXPECT_EQ(ours, theirs);
    }
}

TEST_F(NavMeshPeer, PathsUseARunTimeConnectionAsThePeerUsesItBaked)
{
    // Our mesh: the level without the drop from the platform, which is added at run time instead;
    // the peer's: the level with it baked in.
    navpeer::LevelPlan plan = testLevel();
    // A copy and not a reference: the erase below shifts the remaining entries, and the drop's
    // ends are still needed afterwards.
    const OffMeshPlan drop = plan.offMesh[0];
    plan.offMesh.erase(plan.offMesh.begin());
    // A second process builds the reduced level, so the suite's peer still answers for the level
    // that has the drop in it.
    PeerProcess builder(OVRIN_NAVMESH_PEER);
    const PeerLevel without = buildPeerLevel(builder, plan);
    ASSERT_TRUE(without.built);
    const std::vector<unsigned char> set = toNavSet(without);
    dtNavMesh* mesh = dtAllocNavMesh();
    ASSERT_EQ(mesh->initFromSet(set.data(), static_cast<int>(set.size())), DT_SUCCESS);
    const dtPolyRef dynamicRef = mesh->addDynamicOffMeshConnection(drop.start, drop.end, 7, 0, drop.area);
    ASSERT_NE(dynamicRef, 0u);
    // The suite's query belongs to the mesh with the baked drop, so the reduced mesh needs one of
    // its own.
    dtNavMeshQuery* query = dtAllocNavMeshQuery(mesh, 2048);

    // From the platform down to the floor just south of it: the drop saves the way round the ramp.
    std::mt19937 random(8);
    std::uniform_real_distribution<float> onPlatform(27.5f, 37.0f), southX(27.0f, 33.0f), southZ(18.0f, 23.0f);
    std::vector<NearestQuery> ends;
    // Even entries are on the platform, near height 3, and odd ones on the floor, near 0, so each
    // pair of neighbours leads downwards.
    for (int i = 0; i < 200; ++i)
    {
        ends.push_back({{onPlatform(random), 3.1f, onPlatform(random)}, {0.5f, 0.5f, 0.5f}});
        ends.push_back({{southX(random), 0.1f, southZ(random)}, {0.5f, 0.5f, 0.5f}});
    }
    const std::vector<NearestAnswer> onMesh = peerNearest(ends);
    std::vector<PathQuery> pairs;
    // Misses stay in the list here and whole pairs are skipped instead. Dropping single points, as
    // pointsOnMesh does, would shift the rest and pair floor with platform.
    for (size_t i = 0; i + 1 < onMesh.size(); i += 2)
    {
        if (onMesh[i].ref == 0 || onMesh[i + 1].ref == 0)
            continue;
        PathQuery q = {onMesh[i].ref, onMesh[i + 1].ref, {}, {}};
        dtVcopy(q.start, onMesh[i].point);
        dtVcopy(q.end, onMesh[i + 1].point);
        pairs.push_back(q);
    }
    ASSERT_GT(pairs.size(), 100u);
    const std::vector<std::vector<uint32_t>> theirs = peerPaths(pairs);
    const dtQueryFilter filter;
    int throughDrop = 0;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "pair " << i);
        // The references come from the peer's full level but are used on the reduced mesh, so the
        // test relies on both numbering their ground polygons alike.
        const PathResult ours = runSearch(query, pairs[i].startRef, pairs[i].endRef, pairs[i].start, pairs[i].end,
                                          filter, 1 << 20, 256);
        // Full success and not a partial path: each goal must be reachable on the reduced mesh
        // too.
        ASSERT_EQ(ours.status, DT_SUCCESS);
        EXPECT_EQ(ours.path.back(), theirs[i].back());
        // The peer's corridor passes its baked drop exactly when ours passes the run-time one.
        const bool oursDrops = std::find(ours.path.begin(), ours.path.end(), dynamicRef) != ours.path.end();
        bool theirsDrops = false;
        // The peer's corridor is looked up in the suite's mesh, which was loaded from the same
        // tiles. The baked drop is recognised by its polygon type, as its reference is not known
        // here.
        for (uint32_t ref : theirs[i])
        {
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            theirsDrops = theirsDrops || (dtStatusSucceed(s_mesh->getTileAndPolyByRef(ref, &tile, &poly)) &&
                                          poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION);
        }
        EXPECT_EQ(oursDrops, theirsDrops);
        throughDrop += oursDrops ? 1 : 0;
        if (oursDrops)
        {
            // Both corners of the drop are on the straight path, with the entry marked.
            float points[64 * 3];
            unsigned char flags[64];
            dtPolyRef refs[64];
            int count = 0;
            EXPECT_EQ(query->findStraightPath(pairs[i].start, pairs[i].end, ours.path.data(),
                                              static_cast<int>(ours.path.size()), points, flags, refs, &count, 64),
                      DT_SUCCESS);
            // The corner that carries the connection's reference is where the path enters it, so
            // its position must be the top of the drop.
            const dtPolyRef* entry = std::find(refs, refs + count, dynamicRef);
            ASSERT_NE(entry, refs + count);
            const int k = static_cast<int>(entry - refs);
            EXPECT_EQ(flags[k], DT_STRAIGHTPATH_OFFMESH_CONNECTION);
            EXPECT_NEAR(dtVdist(&points[k * 3], drop.start), 0.0f, 1e-4f);
            // Fatal, because the landing is read from the next corner, which must exist.
            ASSERT_LT(k + 1, count);
            EXPECT_NEAR(dtVdist(&points[(k + 1) * 3], drop.end), 0.0f, 1e-4f);
        }
    }
    // Without this the test could pass with neither side ever using the drop.
    EXPECT_GT(throughDrop, static_cast<int>(pairs.size() / 2));
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}
