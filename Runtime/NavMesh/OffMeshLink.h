#pragma once
// OffMeshLink: joins two points of the navigation mesh that walking cannot (a jump, a ladder). A
// baked link ("m_DtPolyRef" set) stamps its identity, cost and activation onto the mesh's baked
// connection; a dynamic link creates a connection at run time between the world positions of its
// two end transforms, and re-creates it when marked for update or, with "m_AutoUpdatePositions",
// when an end has moved by the connection's radius. Failures are silent: a refused connection
// leaves the reference at 0. Main thread only.

#include <cstdint>

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class Transform;

class OffMeshLink : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(OffMeshLink, Behaviour, 191)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // The "Not Walkable" layer: a link on it makes no connection.
    static constexpr uint32_t kNotWalkableLayer = 1;

    OffMeshLink(MemoryLabel label, ObjectCreationMode mode);
    // Removes its connection and leaves the manager's list.
    ~OffMeshLink() override;

    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Drops the dynamic connection (from the mesh too) and, when asked, leaves the manager's list.
    void Cleanup(bool unregister);
    // Re-creates the dynamic connection, while the game object is active in the hierarchy.
    void UpdateConnection();
    void CreateConnection();
    bool HaveEndsMoved() const;
    void UpdateMovedPositions();

    // The manager's calls: a new mesh (re-create on the next frame), and a mesh that went away.
    void ResetConnection();
    void ForgetConnection() { m_ConnectionRef = 0; }
    // The dynamic connection this link made, 0 for none.
    uint32_t GetConnectionRef() const { return m_ConnectionRef; }

    int GetManagerIndex() const { return m_ManagerIndex; }
    void SetManagerIndex(int index) { m_ManagerIndex = index; }
    bool NeedsUpdate() const { return m_NeedsUpdate; }

    uint32_t m_NavMeshLayer = 0;
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    uint32_t m_DtPolyRef = 0;
    float m_CostOverride = -1.0f;
    bool m_BiDirectional = true;
    bool m_Activated = true;
    bool m_AutoUpdatePositions = false;

private:
    bool IsDynamic() const { return m_DtPolyRef == 0 || m_AutoUpdatePositions; }
    void RegisterWithManager();
    void ApplyBakedActivation() const;

    uint32_t m_ConnectionRef = 0;
    int m_ManagerIndex = -1;
    bool m_NeedsUpdate = false;
};

void RegisterClassCallbacks_OffMeshLink();
