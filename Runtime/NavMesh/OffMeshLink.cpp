/*
 * Keeps a link in step with the run-time mesh by one of two routes. A link with a baked reference
 * and no auto-update writes its settings onto the baked connection; any other is listed with the
 * manager and owns a dynamic connection, which UpdateConnection drops and creates again.
 * UpdateMovedPositions decides when that is due, from m_NeedsUpdate or from the distance the ends
 * have moved. m_ConnectionRef must be back at 0 before CreateConnection adds another.
 */
#include "Runtime/NavMesh/OffMeshLink.h"

#include <algorithm>
#include <cmath>

#include "Runtime/NavMesh/Core/NavMeshTiles.h"
#include "Runtime/NavMesh/NavMeshComponentValues.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(OffMeshLink)

namespace
{
// "m_DtPolyRef" carries type-tree meta flag 1.
constexpr uint32_t kOffMeshLinkPolyRefMetaFlags = 1;

dtNavMesh* OffMeshLinkMesh()
{
    const NavMeshSettings* settings = GetNavMeshSettings();
    return settings != nullptr ? settings->GetInternalNavMesh() : nullptr;
}
} // namespace

OffMeshLink::OffMeshLink(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

OffMeshLink::~OffMeshLink()
{
    // After RemoveFromManager has run, the index is -1 and the reference 0, so this second call
    // finds nothing to undo.
    Cleanup(true);
}

template <class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_NavMeshLayer);
    TRANSFER(m_Start);
    TRANSFER(m_End);
    transfer.Transfer(m_DtPolyRef, "m_DtPolyRef", kOffMeshLinkPolyRefMetaFlags);
    TRANSFER(m_CostOverride);
    transfer.Align();
    TRANSFER(m_BiDirectional);
    TRANSFER(m_Activated);
    TRANSFER(m_AutoUpdatePositions);
}
OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(OffMeshLink)

void OffMeshLink::CheckConsistency()
{
    // Bad values are repaired in place: with 32 areas a layer of 40 becomes 31, and a NaN cost
    // becomes -1.
    Super::CheckConsistency();
    // The connection's area is the layer's low byte, and the mesh knows 32 areas only.
    m_NavMeshLayer = std::min<uint32_t>(m_NavMeshLayer, DT_MAX_AREAS - 1);
    // A cost that is not finite would reach every search: no override instead.
    if (!std::isfinite(m_CostOverride))
        m_CostOverride = -1.0f;
}

void OffMeshLink::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    if (IsDynamic())
    {
        // No connection is made here; the flag leaves that to the next UpdateMovedPositions.
        m_NeedsUpdate = true;
        RegisterWithManager();
        return;
    }
    // A reload can turn a dynamic link into a baked one, so its old connection and list entry go
    // first.
    Cleanup(true);
    NavMeshSettings* settings = GetNavMeshSettings();
    // A stale reference (no such baked connection) leaves the mesh untouched.
    if (settings != nullptr && settings->SetOffMeshConnectionUserID(m_DtPolyRef, static_cast<uint32_t>(GetInstanceID())))
    {
        settings->SetOffMeshConnectionCostModifier(m_DtPolyRef, m_CostOverride);
        settings->SetOffMeshConnectionActive(m_DtPolyRef, m_Activated);
    }
}

void OffMeshLink::RegisterWithManager()
{
    // Both AfterLoad and CreateConnection come here; the -1 test keeps a listed link from being
    // added twice.
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_ManagerIndex == -1)
        manager->RegisterOffMeshLink(*this, m_ManagerIndex);
}

void OffMeshLink::ApplyBakedActivation() const
{
    if (NavMeshSettings* settings = GetNavMeshSettings(); settings != nullptr && m_DtPolyRef != 0)
        settings->SetOffMeshConnectionActive(m_DtPolyRef, m_Activated);
}

void OffMeshLink::AddToManager()
{
    if (m_DtPolyRef != 0 && !m_AutoUpdatePositions)
        ApplyBakedActivation();
    else
        UpdateConnection();
}

void OffMeshLink::RemoveFromManager()
{
    if (m_DtPolyRef != 0 && !m_AutoUpdatePositions)
        ApplyBakedActivation();
    Cleanup(true);
}

void OffMeshLink::Cleanup(bool unregister)
{
    if (NavMeshManager* manager = GetNavMeshManager(); unregister && manager != nullptr && m_ManagerIndex != -1)
        manager->UnregisterOffMeshLink(m_ManagerIndex);
    // Reset even without a manager, or a later RegisterWithManager would take the link as listed.
    if (unregister)
        m_ManagerIndex = -1;
    if (dtNavMesh* mesh = OffMeshLinkMesh(); mesh != nullptr && m_ConnectionRef != 0)
        mesh->removeDynamicOffMeshConnection(m_ConnectionRef);
    // Zeroed even when no mesh is left to remove it from, since a leftover reference would make
    // CreateConnection return early.
    m_ConnectionRef = 0;
}

void OffMeshLink::UpdateConnection()
{
    GameObject* gameObject = GetGameObjectPtr();
    // Returning here leaves m_NeedsUpdate as it was, so a pending update waits until the object is
    // active.
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // The dynamic connection takes the baked one's place.
    if (NavMeshSettings* settings = GetNavMeshSettings(); settings != nullptr && m_DtPolyRef != 0)
        settings->SetOffMeshConnectionActive(m_DtPolyRef, false);
    // The list entry stays, as the link is about to be rebuilt.
    Cleanup(false);
    CreateConnection();
    // Cleared even if no connection came out of it; an auto-updating link still tries again,
    // because HaveEndsMoved reports true at reference 0.
    m_NeedsUpdate = false;
}

void OffMeshLink::CreateConnection()
{
    // Registration precedes the tests, so a link that cannot connect now is still listed for the
    // manager's later calls.
    RegisterWithManager();
    if (m_ConnectionRef != 0 || !m_Activated || m_NavMeshLayer == kNotWalkableLayer)
        return;
    const Transform* start = m_Start.Resolve();
    const Transform* end = m_End.Resolve();
    dtNavMesh* mesh = OffMeshLinkMesh();
    if (start == nullptr || end == nullptr || mesh == nullptr)
        return;
    const Vector3f from = start->GetPosition(), to = end->GetPosition();
    if (!IsFiniteNavMeshPoint(from) || !IsFiniteNavMeshPoint(to))
        return;
    // The core gets each end as a pointer to its x, so Vector3f must keep x, y and z adjacent.
    m_ConnectionRef = mesh->addDynamicOffMeshConnection(&from.x, &to.x, static_cast<uint32_t>(GetInstanceID()),
                                                        m_BiDirectional ? 1 : 0,
                                                        static_cast<uint8_t>(m_NavMeshLayer & 0xff));
    if (m_ConnectionRef != 0)
        mesh->setOffMeshConnectionCostModifier(m_ConnectionRef, m_CostOverride);
}

bool OffMeshLink::HaveEndsMoved() const
{
    const Transform* start = m_Start.Resolve();
    const Transform* end = m_End.Resolve();
    if (start == nullptr || end == nullptr)
        return false;
    if (m_ConnectionRef == 0)
        return true;
    const dtNavMesh* mesh = OffMeshLinkMesh();
    if (mesh == nullptr)
        return false;
    const dtDynamicOffMeshConnection* connection = mesh->getDynamicOffMeshConnection(m_ConnectionRef);
    // The mesh no longer knows this reference, so the link has to be rebuilt.
    if (connection == nullptr)
        return true;
    // Squares avoid the roots: with radius 0.5, an end stored at x = 2 may reach 2.4 (0.16 <
    // 0.25), but 2.5 triggers a rebuild.
    const float radiusSqr = connection->con.rad * connection->con.rad;
    const Vector3f from = start->GetPosition(), to = end->GetPosition();
    // Start, then end, as the connection holds them; measuring from these lets slow drift add up
    // over many calls.
    const float* stored = connection->con.pos;
    return SqrMagnitude(from - Vector3f(stored[0], stored[1], stored[2])) >= radiusSqr ||
           SqrMagnitude(to - Vector3f(stored[3], stored[4], stored[5])) >= radiusSqr;
}

void OffMeshLink::UpdateMovedPositions()
{
    if (!m_NeedsUpdate)
    {
        if (!m_AutoUpdatePositions)
            return;
        // Kept in the member, so the need survives if UpdateConnection returns early for an
        // inactive object.
        m_NeedsUpdate = HaveEndsMoved();
        if (!m_NeedsUpdate)
            return;
    }
    UpdateConnection();
}

void OffMeshLink::ResetConnection()
{
    // The reference belonged to the previous mesh, so it is dropped without a removal call, which
    // would go to the new one.
    m_ConnectionRef = 0;
    m_NeedsUpdate = true;
}

void RegisterClassCallbacks_OffMeshLink()
{
    // No set-up or clean-up callbacks: the manager these links use is created by the
    // NavMeshSettings registration.
    RegisterClassCallbacks(OffMeshLink::kClassID, &OffMeshLink::RegisterClass, nullptr, nullptr, nullptr);
}
