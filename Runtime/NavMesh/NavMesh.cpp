#include "Runtime/NavMesh/NavMesh.h"

#include "Runtime/NavMesh/Core/NavMeshQuery.h"
#include "Runtime/NavMesh/Core/NavMeshTiles.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(NavMesh)

namespace
{
// The flag the stored type tree carries on a heightmap's "position".
const uint32_t kHeightmapPositionMetaFlags = 0x200000;
// The height source looks this far above a position for the surface under it, in walkable climbs.
const float kHeightOffsetInClimbs = 1.05f;
} // namespace

template <class TransferFunction>
void HeightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position", kHeightmapPositionMetaFlags);
    TRANSFER(terrainData);
}

NavMesh::NavMesh(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

NavMesh::~NavMesh()
{
    Cleanup();
}

template <class TransferFunction>
void NavMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_MeshData);
    transfer.Align();
    TRANSFER(m_Heightmaps);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(NavMesh)

void NavMesh::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    Create();
}

void NavMesh::Create()
{
    Cleanup();
    if (m_MeshData.empty())
        return;
    // The blob comes from a file: the loader checks every entry and section against its size.
    m_NavMesh = dtAllocNavMesh();
    if (m_NavMesh == nullptr || m_MeshData.size() > size_t(INT32_MAX) ||
        dtStatusFailed(m_NavMesh->initFromSet(m_MeshData.data(), static_cast<int>(m_MeshData.size()))))
    {
        ErrorString("Creating NavMesh failed");
        Cleanup();
        return;
    }
    if (m_NavMesh->getTileCount() == 0)
    {
        Cleanup();
        return;
    }
    m_Query = dtAllocNavMeshQuery(m_NavMesh, kQueryNodes);
    if (m_Query == nullptr)
    {
        ErrorString("Creating NavMesh failed");
        Cleanup();
        return;
    }
    const dtMeshTile* first = m_NavMesh->getTile(0);
    if (first == nullptr || first->header == nullptr)
        return;
    if ((first->header->flags & DT_TILE_HEIGHT_MESH) != 0 || !m_Heightmaps.empty())
    {
        if (m_HeightQuery == nullptr)
        {
            m_HeightQuery = new HeightMeshQuery();
            m_HeightQuery->Init(&m_Heightmaps, kHeightOffsetInClimbs * first->header->walkableClimb);
        }
        m_Query->setHeightQuery(m_HeightQuery);
    }
    else
    {
        delete m_HeightQuery;
        m_HeightQuery = nullptr;
        m_Query->setHeightQuery(nullptr);
    }
}

void NavMesh::Cleanup()
{
    // A crowd walking this mesh lets go of it (and of its agents) before it is freed.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->CleanupIfUsing(m_NavMesh);
    dtFreeNavMeshQuery(m_Query);
    m_Query = nullptr;
    dtFreeNavMesh(m_NavMesh);
    m_NavMesh = nullptr;
    delete m_HeightQuery;
    m_HeightQuery = nullptr;
}

void RegisterClassCallbacks_NavMesh()
{
    RegisterClassCallbacks(NavMesh::kClassID, &NavMesh::RegisterClass, nullptr, nullptr, nullptr);
}
