#pragma once
// HeightMeshQuery: the height source of a NavMesh's query. It takes heights from a polygon's height
// mesh (its detail triangles) and from the terrains the asset lists, whichever lies nearer to the
// position raised by a vertical offset; terrains win ties.

#include <vector>

#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

class Object;

// A terrain whose heightmap gives heights on the mesh, with the world position of its origin.
struct HeightmapData
{
    static const char* GetTypeString() { return "HeightmapData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Vector3f position;
    PPtr<Object> terrainData;
};

class HeightMeshQuery : public dtHeightQuery
{
public:
    HeightMeshQuery() = default;
    // heightmaps stays the caller's and must outlive this object.
    void Init(const std::vector<HeightmapData>* heightmaps, float verticalOffset);
    // Success with the nearer height; failure with the position's own y when neither source has one.
    dtStatus getHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const override;
    float GetVerticalOffset() const { return m_VerticalOffset; }

private:
    const std::vector<HeightmapData>* m_Heightmaps = nullptr;
    float m_VerticalOffset = 0.0f;
};
