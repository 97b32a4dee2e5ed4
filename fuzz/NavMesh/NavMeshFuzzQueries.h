#pragma once
// The fixed query batch every navigation fuzz target runs over whatever loaded.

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
}
} // namespace navfuzz
