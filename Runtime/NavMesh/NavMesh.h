#pragma once
// NavMesh: a scene's baked navigation data, the tile set as an opaque "MSET" blob and the terrains
// that give heights on it. After loading it owns the run-time mesh, a query with 2048 search nodes
// and, when the tiles hold a height mesh or terrains are listed, the query's height source.

#include <cstdint>
#include <vector>

#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class dtNavMesh;
class dtNavMeshQuery;

class NavMesh : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(NavMesh, NamedObject, 194)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    static constexpr int kQueryNodes = 2048;

    NavMesh(MemoryLabel label, ObjectCreationMode mode);
    ~NavMesh() override;

    void AfterLoad(int mode) override;

    // Builds the run-time state from the stored fields; an unloadable blob logs "Creating NavMesh
    // failed" and leaves none. Empty data, or a set without tiles, leaves none without a message.
    void Create();
    // Frees the run-time state.
    void Cleanup();

    void SetMeshData(const uint8_t* data, size_t size) { m_MeshData.assign(data, data + size); }
    const std::vector<uint8_t>& GetMeshData() const { return m_MeshData; }
    std::vector<HeightmapData>& GetHeightmaps() { return m_Heightmaps; }

    // Null while not built.
    dtNavMesh* GetInternalNavMesh() const { return m_NavMesh; }
    dtNavMeshQuery* GetNavMeshQuery() const { return m_Query; }
    const HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightQuery; }

private:
    std::vector<uint8_t> m_MeshData;
    std::vector<HeightmapData> m_Heightmaps;
    dtNavMesh* m_NavMesh = nullptr;
    dtNavMeshQuery* m_Query = nullptr;
    HeightMeshQuery* m_HeightQuery = nullptr;
};

void RegisterClassCallbacks_NavMesh();
