#pragma once
// The fixed query batch every navigation fuzz target runs over whatever loaded.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "Runtime/NavMesh/Core/NavMeshTiles.h"

namespace navfuzz
{
class CountingCallback : public dtQueryCallback
{
public:
    void processPolygons(const dtMeshTile*, dtPolyRef* refs, dtPoly** polys, int count) override
    {
        for (int i = 0; i < count; ++i)
            m_sum += refs[i] + polys[i]->vertCount;
    }
    uint64_t m_sum = 0;
};

// The local queries along one corridor from a to b.
inline void runSurfaceQueries(const dtNavMeshQuery& query, const dtQueryFilter& filter, const dtPolyRef* path,
                              int count, const float* a, const float* b)
{
    float points[8 * 3], result[3], t, hitPos[3], normal[3], cost, height;
    unsigned char flags[8];
    dtPolyRef refs[16], parents[16];
    int n = 0;
    uint32_t hitFlags;
    query.findStraightPath(a, b, path, count, points, flags, refs, &n, 8);
    const dtPolyRef start = count > 0 ? path[0] : 0;
    query.moveAlongSurface(start, a, b, &filter, result, refs, &n, 16);
    query.raycast(start, a, b, &filter, &t, hitPos, normal, refs, &n, 16);
    query.raycastWithCost(start, a, b, &filter, &t, normal, &hitFlags, &cost, &height);
    query.findLocalNeighbourhood(start, a, 6.0f, &filter, refs, parents, &n, 16);
    float segments[12 * 6];
    for (int k = 0; k < count; ++k)
        query.getPolyWallSegments(path[k], &filter, segments, refs, &n, 12);
}

inline void runQueries(const dtNavMesh& mesh)
{
    static const float points[][3] = {{0, 0, 0}, {5, 0, 5}, {-3, 1, 17}, {1e30f, 0, -1e30f}, {12, -2, 3}};
    const float extents[3] = {4, 4, 4};
    CountingCallback callback;
    for (const float* point : points)
        mesh.queryPolygons(point, extents, &callback);
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
    {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile->header == nullptr)
            continue;
        for (const float* point : points)
        {
            float nearest[3];
            mesh.findNearestPolyInTile(tile, point, extents, nearest);
        }
    }

    // Nearest polygons of the points, then a search between each pair of them.
    dtNavMeshQuery* query = dtAllocNavMeshQuery(&mesh, 64);
    if (query == nullptr)
        return;
    const dtQueryFilter filter;
    const int pointCount = static_cast<int>(sizeof(points) / sizeof(points[0]));
    dtPolyRef refs[pointCount];
    float nearest[pointCount][3];
    for (int i = 0; i < pointCount; ++i)
        query->findNearestPoly(points[i], extents, &filter, &refs[i], nearest[i]);
    for (int i = 0; i < pointCount; ++i)
    {
        for (int j = 0; j < pointCount; ++j)
        {
            dtStatus status = query->initSlicedFindPath(refs[i], refs[j], nearest[i], nearest[j], &filter);
            while (dtStatusInProgress(status))
                status = query->updateSlicedFindPath(16, nullptr);
            dtPolyRef path[32];
            int count = 0;
            query->finalizeSlicedFindPath(path, &count, 32);
            float height;
            for (int k = 0; k < count; ++k)
                query->getPolyHeight(path[k], points[j], &height);
            runSurfaceQueries(*query, filter, path, count, nearest[i], nearest[j]);
        }
    }
    dtFreeNavMeshQuery(query);
}
// One "DNAV" tile from any bytes, and a copy of it one cell east so that its border and off-mesh
// links run against itself: loaded, queried, removed.
inline void loadTileAndQuery(const uint8_t* data, size_t size)
{
    // Tiles are used in place and must be 4-byte aligned; the copy is exactly `size` bytes long.
    std::vector<uint32_t> words((size + 3) / 4);
    unsigned char* tile = reinterpret_cast<unsigned char*>(words.data());
    if (size > 0)
        std::memcpy(tile, data, size);
    std::vector<unsigned char> exact(tile, tile + size);
    unsigned char* blob = exact.empty() ? nullptr : exact.data();
    if (reinterpret_cast<uintptr_t>(blob) % 4 != 0)
        blob = tile;

    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshParams params = {};
    params.tileWidth = 10;
    params.tileHeight = 10;
    params.maxTiles = 4;
    params.maxPolys = 1 << 16;
    dtTileRef ref = 0;
    if (dtStatusSucceed(mesh->init(&params, 4)) &&
        dtStatusSucceed(mesh->addTile(blob, static_cast<int>(size), 0, 0, &ref)))
    {
        std::vector<uint32_t> east(words);
        int32_t x;
        std::memcpy(&x, tile + 8, 4);
        x = static_cast<int32_t>(static_cast<uint32_t>(x) + 1);
        std::memcpy(reinterpret_cast<unsigned char*>(east.data()) + 8, &x, 4);
        mesh->addTile(reinterpret_cast<unsigned char*>(east.data()), static_cast<int>(size), 0, 0, nullptr);
        runQueries(*mesh);
        mesh->removeTile(ref, nullptr, nullptr);
        runQueries(*mesh);
    }
    dtFreeNavMesh(mesh);
}
} // namespace navfuzz
