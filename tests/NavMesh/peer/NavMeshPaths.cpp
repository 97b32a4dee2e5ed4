// Prints, for three start and end points on the peer's test level, the polygon path, the straight
// corners and the path length, ours and the peer's side by side. The level's tiles come from the
// peer, re-encoded into a NavMesh asset's blob; the asset builds our mesh as a loaded level's does.
// Exit status 0 when both agree (the same polygons, corners within 1e-4), 1 otherwise.

#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/NavMesh/Core/NavGeometry.h"
#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "tests/NavMesh/NavPeer.h"

using namespace navpeer;
using namespace navtest;

namespace
{
struct Route
{
    std::vector<uint32_t> polygons;
    std::vector<Corner> corners;
    float length = 0;
};

// Sums the straight distances between neighbouring corners; an empty list or a single corner gives
// 0.
float LengthOf(const std::vector<Corner>& corners)
{
    float length = 0;
    for (size_t i = 1; i < corners.size(); ++i)
        length += dtVdist(corners[i - 1].pos, corners[i].pos);
    return length;
}

Route OurRoute(const dtNavMeshQuery& query, const PathQuery& q)
{
    // The asset gives out a const query, but a sliced search keeps its progress inside the query,
    // so the cast is needed to run it. One search must be finalised before the next begins.
    dtNavMeshQuery& search = const_cast<dtNavMeshQuery&>(query);
    const dtQueryFilter filter;
    Route route;
    dtStatus status = search.initSlicedFindPath(q.startRef, q.endRef, q.start, q.end, &filter);
    while (dtStatusInProgress(status))
        status = search.updateSlicedFindPath(1 << 20, nullptr);
    dtPolyRef path[256];
    int count = 0;
    search.finalizeSlicedFindPath(path, &count, 256);
    // The corridor is kept as plain polygon references so that it can be compared with the peer's
    // number by number.
    route.polygons.assign(path, path + count);
    float points[64 * 3];
    unsigned char flags[64];
    dtPolyRef refs[64];
    int corners = 0;
    query.findStraightPath(q.start, q.end, path, count, points, flags, refs, &corners, 64);
    for (int i = 0; i < corners; ++i)
        route.corners.push_back({{points[i * 3], points[i * 3 + 1], points[i * 3 + 2]}, flags[i], refs[i]});
    route.length = LengthOf(route.corners);
    return route;
}

// Makes two exchanges: the corridor first, then the corners along that same corridor. The peer's
// corners therefore follow from its own polygons and not from ours. It answers with its one-call
// search, whereas our side runs the sliced one.
Route PeerRoute(Channel& peer, const PathQuery& q)
{
    Route route;
    peer.write(static_cast<uint32_t>(FindPath));
    peer.writeVector(std::vector<PathQuery>{q});
    // The request has to leave our buffer before the read, or both processes would wait for each
    // other.
    peer.flush();
    // The status comes before the list and is dropped, but it must be read to keep the stream in
    // step.
    peer.read<uint32_t>();
    route.polygons = peer.readVector<uint32_t>();
    peer.write(static_cast<uint32_t>(StraightPath));
    peer.writeVector(std::vector<PathQuery>{q});
    peer.writeVector(route.polygons);
    peer.flush();
    peer.read<uint32_t>();
    route.corners = peer.readVector<Corner>();
    route.length = LengthOf(route.corners);
    return route;
}

void Print(const char* who, const Route& route)
{
    std::printf("  %s polygons:", who);
    for (uint32_t ref : route.polygons)
        std::printf(" %u", ref);
    std::printf("\n  %s corners:", who);
    for (const Corner& c : route.corners)
        std::printf(" (%.4f, %.4f, %.4f)", c.pos[0], c.pos[1], c.pos[2]);
    std::printf("\n  %s length: %.4f\n", who, route.length);
}
} // namespace

int main()
{
    RunRuntimeInitEntries();
    PeerProcess peer(OVRIN_NAVMESH_PEER);
    const PeerLevel level = buildPeerLevel(peer, testLevel());
    const std::vector<unsigned char> blob = toNavSet(level);
    NavMesh* asset = CreateObjectFromCode<NavMesh>();
    asset->SetMeshData(blob.data(), blob.size());
    asset->Create();
    // Checked after Create, which is what gives the asset its query; without one there is nothing
    // to compare.
    if (!level.built || asset->GetNavMeshQuery() == nullptr)
    {
        std::fprintf(stderr, "NavMeshPaths: the level did not build\n");
        return 1;
    }
    const dtNavMeshQuery& query = *asset->GetNavMeshQuery();

    // Along the floor between pillars, from the floor up the ramp onto the platform, and from the
    // platform down its drop.
    const float ends[3][2][3] = {
        {{2.0f, 0.1f, 2.0f}, {20.0f, 0.1f, 12.0f}},
        {{3.0f, 0.1f, 30.0f}, {34.0f, 3.1f, 34.0f}},
        {{31.0f, 3.1f, 29.0f}, {31.0f, 0.1f, 21.0f}},
    };
    bool agree = true;
    // Half sizes of the search box: 1 to each side and 2 up and down around the given point.
    const float extents[3] = {1.0f, 2.0f, 1.0f};
    const dtQueryFilter filter;
    for (const auto& end : ends)
    {
        PathQuery q = {};
        // Our query alone picks the polygons and points, and the peer gets the same ones. This
        // works because both meshes use the same references.
        query.findNearestPoly(end[0], extents, &filter, &q.startRef, q.start);
        query.findNearestPoly(end[1], extents, &filter, &q.endRef, q.end);
        std::printf("from (%.4f, %.4f, %.4f) to (%.4f, %.4f, %.4f)\n", q.start[0], q.start[1], q.start[2], q.end[0],
                    q.end[1], q.end[2]);
        const Route ours = OurRoute(query, q);
        const Route theirs = PeerRoute(peer.channel(), q);
        Print("ours", ours);
        Print("peer", theirs);
        bool same = ours.polygons == theirs.polygons && ours.corners.size() == theirs.corners.size() &&
                    std::fabs(ours.length - theirs.length) <= 1e-4f;
        // The loop runs only while same holds, so by then both corner lists are known to have
        // equal length and one index serves both.
        for (size_t i = 0; same && i < ours.corners.size(); ++i)
            same = dtVdist(ours.corners[i].pos, theirs.corners[i].pos) <= 1e-4f;
        std::printf("  %s\n", same ? "the same within 1e-4" : "DIFFERENT");
        // A difference is remembered but does not stop the loop, so the remaining routes are
        // printed as well.
        agree = agree && same;
    }
    // query refers into the asset, so the asset is deleted only after the last search.
    Object::DeleteObject(asset);
    return agree ? 0 : 1;
}
