// The baked off-mesh connections of loaded tiles: switching, costs, user IDs and their end points.

#include "Runtime/NavMesh/Core/NavGeometry.h"
#include "Runtime/NavMesh/Core/NavMeshTiles.h"

dtOffMeshConnection* dtNavMesh::offMeshConnectionByRef(dtPolyRef ref, dtPoly** poly) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* found = nullptr;
    if (dtStatusFailed(getTileAndPolyByRef(ref, &tile, &found)) ||
        found->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return nullptr;
    const int index = static_cast<int>(found - tile->polys) - tile->header->offMeshBase;
    if (index < 0 || index >= tile->header->offMeshConCount)
        return nullptr;
    if (poly != nullptr)
        *poly = const_cast<dtPoly*>(found);
    return &tile->offMeshCons[index];
}

bool dtNavMesh::getOffMeshConnectionByRef(dtPolyRef ref, const dtOffMeshConnection** con, const dtPoly** poly) const
{
    dtPoly* found = nullptr;
    dtOffMeshConnection* connection = offMeshConnectionByRef(ref, &found);
    if (connection == nullptr)
        return false;
    if (con != nullptr)
        *con = connection;
    if (poly != nullptr)
        *poly = found;
    return true;
}

int dtNavMesh::getOffMeshConnectionIndex(dtPolyRef ref) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (offMeshConnectionByRef(ref, nullptr) == nullptr)
        return -1;
    getTileAndPolyByRef(ref, &tile, &poly);
    return static_cast<int>(poly - tile->polys) - tile->header->offMeshBase;
}

dtPolyRef dtNavMesh::encodeOffMeshConnectionRef(int tileIndex, int connectionIndex) const
{
    if (tileIndex < 0 || tileIndex >= m_maxTiles || m_tiles[tileIndex].header == nullptr)
        return 0;
    const dtMeshTile* tile = &m_tiles[tileIndex];
    if (connectionIndex < 0 || connectionIndex >= tile->header->offMeshConCount)
        return 0;
    return encodePolyId(tile->salt, static_cast<uint32_t>(tileIndex),
                        static_cast<uint32_t>(connectionIndex + tile->header->offMeshBase));
}

dtStatus dtNavMesh::setOffMeshConnectionUserID(dtPolyRef ref, uint32_t userId)
{
    dtOffMeshConnection* con = offMeshConnectionByRef(ref, nullptr);
    if (con == nullptr)
        return DT_FAILURE;
    con->userId = userId;
    return DT_SUCCESS;
}

dtStatus dtNavMesh::getOffMeshConnectionUserID(dtPolyRef ref, uint32_t* userId) const
{
    const dtOffMeshConnection* con = offMeshConnectionByRef(ref, nullptr);
    if (con == nullptr || userId == nullptr)
        return DT_FAILURE;
    *userId = con->userId;
    return DT_SUCCESS;
}

dtStatus dtNavMesh::setOffMeshConnectionActive(dtPolyRef ref, int active)
{
    dtPoly* poly = nullptr;
    if (offMeshConnectionByRef(ref, &poly) == nullptr)
        return DT_FAILURE;
    if (active == 1)
        poly->flags = 1u << poly->getArea();
    else if (poly->flags != 0)
        poly->flags = 0;
    advanceChangeCounter();
    return DT_SUCCESS;
}

dtStatus dtNavMesh::setOffMeshConnectionCostModifier(dtPolyRef ref, float cost)
{
    dtOffMeshConnection* con = offMeshConnectionByRef(ref, nullptr);
    if (con == nullptr)
        return DT_FAILURE;
    con->costModifier = cost >= 0.0f ? cost : -1.0f;
    advanceChangeCounter();
    return DT_SUCCESS;
}

dtStatus dtNavMesh::getOffMeshConnectionPolyEndPoints(dtPolyRef prevRef, dtPolyRef ref, float* start,
                                                      float* end) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (start == nullptr || end == nullptr || dtStatusFailed(getTileAndPolyByRef(ref, &tile, &poly)) ||
        poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
        return DT_FAILURE;
    // An agent coming from anything but the polygon of the start link enters at the end.
    int first = 0;
    for (uint32_t i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
    {
        if (tile->links[i].edge == 0)
        {
            if (tile->links[i].ref != prevRef)
                first = 1;
            break;
        }
    }
    dtVcopy(start, &tile->verts[poly->verts[first] * 3]);
    dtVcopy(end, &tile->verts[poly->verts[1 - first] * 3]);
    return DT_SUCCESS;
}
