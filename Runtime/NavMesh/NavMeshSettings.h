#pragma once
// NavMeshSettings: the level manager (slot 21) that names the scene's NavMesh asset. Loading it
// builds that asset's run-time mesh; the helpers reach the mesh's off-mesh connections for the
// OffMeshLink components.

#include <cstdint>

#include "Runtime/NavMesh/Core/NavStatus.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"

class NavMeshSettings : public LevelGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(NavMeshSettings, LevelGameManager, 196)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    NavMeshSettings(MemoryLabel label, ObjectCreationMode mode);
    ~NavMeshSettings() override;

    // Rebuilds the named asset's run-time mesh (a second build when the asset's own load already
    // made one) and hands it to the navigation manager's crowd.
    void AfterLoad(int mode) override;

    void SetNavMesh(NavMesh* navMesh) { m_NavMesh = PPtr<NavMesh>(navMesh); }
    NavMesh* GetNavMesh() const { return m_NavMesh.Resolve(); }
    // The asset's run-time mesh, or null when there is no asset or no mesh.
    dtNavMesh* GetInternalNavMesh() const;

    // On the connection `ref` of the mesh; false when there is no mesh or the core refuses.
    bool SetOffMeshConnectionUserID(uint32_t ref, uint32_t userId);
    // A negative cost means no override (the core stores it as -1).
    bool SetOffMeshConnectionCostModifier(uint32_t ref, float cost);
    bool SetOffMeshConnectionActive(uint32_t ref, bool active);

private:
    PPtr<NavMesh> m_NavMesh;
};

// The manager in slot 21, or null.
NavMeshSettings* GetNavMeshSettings();

void RegisterClassCallbacks_NavMeshSettings();
