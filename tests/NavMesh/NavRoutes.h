#pragma once
// One route between two points, ours and the peer's: the polygon path of a sliced search run to its
// end, the straight corners along it and their length; compared and printed the same way by the
// paths tool and the tests.

#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/NavMesh/Core/NavGeometry.h"
#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "tests/NavMesh/peer/NavPeerProtocol.h"

namespace navtest
{
struct Route
{
    std::vector<uint32_t> polygons;
    std::vector<navpeer::Corner> corners;
    float length = 0;
};

inline float LengthOf(const std::vector<navpeer::Corner>& corners)
{
    float length = 0;
    for (size_t i = 1; i < corners.size(); ++i)
        length += dtVdist(corners[i - 1].pos, corners[i].pos);
    return length;
}

// The route's ends on the mesh: the nearest polygons and points to `from` and `to`.
inline navpeer::PathQuery RouteEnds(const dtNavMeshQuery& query, const float* from, const float* to)
{
    const float extents[3] = {1.0f, 2.0f, 1.0f};
    const dtQueryFilter filter;
    navpeer::PathQuery q = {};
    query.findNearestPoly(from, extents, &filter, &q.startRef, q.start);
    query.findNearestPoly(to, extents, &filter, &q.endRef, q.end);
    return q;
}

// Our straight corners along a given corridor.
inline Route OurCorridorRoute(const dtNavMeshQuery& query, const navpeer::PathQuery& q,
                              const std::vector<uint32_t>& corridor)
{
    Route route;
    route.polygons = corridor;
    float points[64 * 3];
    unsigned char flags[64];
    dtPolyRef refs[64];
    int corners = 0;
    query.findStraightPath(q.start, q.end, corridor.data(), static_cast<int>(corridor.size()), points, flags, refs,
                           &corners, 64);
    for (int i = 0; i < corners; ++i)
        route.corners.push_back({{points[i * 3], points[i * 3 + 1], points[i * 3 + 2]}, flags[i], refs[i]});
    route.length = LengthOf(route.corners);
    return route;
}

// Our sliced search run to its end in one update, then straightened.
inline Route OurRoute(dtNavMeshQuery& query, const navpeer::PathQuery& q)
{
    const dtQueryFilter filter;
    dtStatus status = query.initSlicedFindPath(q.startRef, q.endRef, q.start, q.end, &filter);
    while (dtStatusInProgress(status))
        status = query.updateSlicedFindPath(1 << 20, nullptr);
    dtPolyRef path[256];
    int count = 0;
    query.finalizeSlicedFindPath(path, &count, 256);
    return OurCorridorRoute(query, q, std::vector<uint32_t>(path, path + count));
}

inline Route PeerRoute(navpeer::Channel& peer, const navpeer::PathQuery& q)
{
    Route route;
    peer.write(static_cast<uint32_t>(navpeer::FindPath));
    peer.writeVector(std::vector<navpeer::PathQuery>{q});
    peer.flush();
    peer.read<uint32_t>();
    route.polygons = peer.readVector<uint32_t>();
    peer.write(static_cast<uint32_t>(navpeer::StraightPath));
    peer.writeVector(std::vector<navpeer::PathQuery>{q});
    peer.writeVector(route.polygons);
    peer.flush();
    peer.read<uint32_t>();
    route.corners = peer.readVector<navpeer::Corner>();
    route.length = LengthOf(route.corners);
    return route;
}

// The same polygons, the same number of corners each within `tolerance`, and lengths within it.
inline bool SameRoute(const Route& a, const Route& b, float tolerance = 1e-4f)
{
    bool same = a.polygons == b.polygons && a.corners.size() == b.corners.size() &&
                std::fabs(a.length - b.length) <= tolerance;
    for (size_t i = 0; same && i < a.corners.size(); ++i)
        same = dtVdist(a.corners[i].pos, b.corners[i].pos) <= tolerance;
    return same;
}

inline void PrintRoute(const char* who, const Route& route)
{
    std::printf("  %s polygons:", who);
    for (uint32_t ref : route.polygons)
        std::printf(" %u", ref);
    std::printf("\n  %s corners:", who);
    for (const navpeer::Corner& c : route.corners)
        std::printf(" (%.4f, %.4f, %.4f)", c.pos[0], c.pos[1], c.pos[2]);
    std::printf("\n  %s length: %.4f\n", who, route.length);
}
} // namespace navtest
