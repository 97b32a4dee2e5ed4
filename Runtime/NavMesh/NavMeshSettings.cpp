/*
 * Ties the scene's NavMesh asset to the navigation manager: loading the settings builds the
 * asset's mesh and passes it to the manager, and destroying them makes the manager clean up. In
 * between, the connection setters look the run-time mesh up anew on every call and turn the core's
 * status into a bool, so they keep no mesh pointer that a rebuild could leave stale.
 */
#include "Runtime/NavMesh/NavMeshSettings.h"

#include "Runtime/NavMesh/Core/NavMeshTiles.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(NavMeshSettings)

NavMeshSettings::NavMeshSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

NavMeshSettings::~NavMeshSettings()
{
    // The scene's navigation goes with its settings.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->CleanupNavMesh();
}

template <class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_NavMesh);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(NavMeshSettings)

void NavMeshSettings::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    NavMesh* navMesh = m_NavMesh.Resolve();
    // Create comes before the hand-over because the getters below pass on what it has built;
    // without an asset both arguments are null and the manager is still called.
    if (navMesh != nullptr)
        navMesh->Create();
    // The crowd takes the built mesh over (or goes away without one).
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->LoadNavMesh(navMesh != nullptr ? navMesh->GetInternalNavMesh() : nullptr,
                             navMesh != nullptr ? navMesh->GetHeightMeshQuery() : nullptr);
}

dtNavMesh* NavMeshSettings::GetInternalNavMesh() const
{
    const NavMesh* navMesh = m_NavMesh.Resolve();
    return navMesh != nullptr ? navMesh->GetInternalNavMesh() : nullptr;
}

bool NavMeshSettings::SetOffMeshConnectionUserID(uint32_t ref, uint32_t userId)
{
    // A null mesh ends the expression below at false before the core is reached, so callers need
    // not test for a mesh first.
    dtNavMesh* mesh = GetInternalNavMesh();
    return mesh != nullptr && dtStatusSucceed(mesh->setOffMeshConnectionUserID(ref, userId));
}

bool NavMeshSettings::SetOffMeshConnectionCostModifier(uint32_t ref, float cost)
{
    dtNavMesh* mesh = GetInternalNavMesh();
    return mesh != nullptr && dtStatusSucceed(mesh->setOffMeshConnectionCostModifier(ref, cost));
}

bool NavMeshSettings::SetOffMeshConnectionActive(uint32_t ref, bool active)
{
    dtNavMesh* mesh = GetInternalNavMesh();
    return mesh != nullptr && dtStatusSucceed(mesh->setOffMeshConnectionActive(ref, active ? 1 : 0));
}

NavMeshSettings* GetNavMeshSettings()
{
    // The cast is unchecked and relies on this slot holding a NavMeshSettings or nothing; null
    // passes through, so callers must test the result.
    return static_cast<NavMeshSettings*>(GetGameManagerBySlot(kNavMeshSettingsSlot));
}

void RegisterClassCallbacks_NavMeshSettings()
{
    // The class's initialisation creates the one navigation manager and its clean-up destroys it.
    RegisterClassCallbacks(NavMeshSettings::kClassID, &NavMeshSettings::RegisterClass, &CreateNavMeshManager, nullptr,
                           &DestroyNavMeshManager);
}
