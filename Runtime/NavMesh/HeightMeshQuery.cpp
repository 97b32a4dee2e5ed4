/*
 * Picks one surface height for a position out of two sets of candidates. Each set is scanned to
 * its end for the height with the least vertical distance to the raised point, and the two winners
 * are then compared. Init only stores its arguments, so the heightmap list is read anew at each
 * getHeight call and later edits to it count without another Init.
 */
#include "Runtime/NavMesh/HeightMeshQuery.h"

#include <cmath>

#include "Runtime/NavMesh/Core/NavGeometry.h"
#include "Runtime/ObjectModel/BaseClasses/ITerrainManager.h"

void HeightMeshQuery::Init(const std::vector<HeightmapData>* heightmaps, float verticalOffset)
{
    m_Heightmaps = heightmaps;
    m_VerticalOffset = verticalOffset;
}

dtStatus HeightMeshQuery::getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const
{
    if (height == nullptr || pos == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    // Distances are taken from the raised point, so a surface a little above pos can win. With an
    // offset of 0.5 and pos y 1.0, heights 1.4 and 0.8 lie 0.1 and 0.7 from 1.5, and 1.4 is
    // chosen.
    const float raised[3] = {pos[0], pos[1] + m_VerticalOffset, pos[2]};

    bool meshFound = false;
    float meshHeight = 0.0f;
    // Detail meshes are indexed like the tile's polygons, so poly must point into tile->polys; -1
    // skips the height mesh.
    const int polyIndex = tile != nullptr && poly != nullptr ? static_cast<int>(poly - tile->polys) : -1;
    if (polyIndex >= 0 && polyIndex < tile->header->detailMeshCount)
    {
        // The tile's validation keeps every triangle's vertices inside its detail mesh.
        const dtPolyDetail* detail = &tile->detailMeshes[polyIndex];
        for (int i = 0; i < detail->triCount; ++i)
        {
            const dtDetailTri& tri = tile->detailTris[detail->triBase + i];
            float h;
            if (!dtClosestHeightPointTriangle(raised, dtDetailTriVertex(tile, poly, detail, tri, 0),
                                              dtDetailTriVertex(tile, poly, detail, tri, 1),
                                              dtDetailTriVertex(tile, poly, detail, tri, 2), h))
                continue;
            // The first hit is taken at any distance, since the initial 0 is no candidate.
            if (!meshFound || std::fabs(raised[1] - h) < std::fabs(raised[1] - meshHeight))
                meshHeight = h;
            meshFound = true;
        }
    }

    bool terrainFound = false;
    float terrainHeight = 0.0f;
    const ITerrainManager* terrains = GetITerrainManager();
    if (terrains != nullptr && m_Heightmaps != nullptr)
    {
        const Vector3f point(raised[0], raised[1], raised[2]);
        for (const HeightmapData& heightmap : *m_Heightmaps)
        {
            // A reference that does not resolve gives no height.
            const Object* terrain = heightmap.terrainData.Resolve();
            float h;
            if (terrain == nullptr || !terrains->GetInterpolatedHeight(terrain, heightmap.position, point, h))
                continue;
            if (!terrainFound || std::fabs(raised[1] - h) < std::fabs(raised[1] - terrainHeight))
                terrainHeight = h;
            terrainFound = true;
        }
    }

    if (meshFound && terrainFound)
        *height = std::fabs(raised[1] - meshHeight) < std::fabs(raised[1] - terrainHeight) ? meshHeight : terrainHeight;
    else if (meshFound || terrainFound)
        *height = meshFound ? meshHeight : terrainHeight;
    else
    {
        *height = pos[1];
        return DT_FAILURE;
    }
    return DT_SUCCESS;
}
