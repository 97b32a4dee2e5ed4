#pragma once
// OffMeshLink: the class record and the operations the navigation manager calls; the connection
// comes with the link's own behaviour.

#include <cstdint>

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class OffMeshLink : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(OffMeshLink, Behaviour, 191)
public:
    using Super::Super;

    // What the manager calls; the link makes no connection yet, so each keeps none.
    void ResetConnection() {}
    // Forgets the connection reference without touching the mesh (the mesh is going away or already
    // dropped it).
    void ForgetConnection() {}
    void UpdateMovedPositions() {}
    void UpdateConnection() {}
    // The connection the link made, 0 for none.
    uint32_t GetConnectionRef() const { return 0; }
};

void RegisterClassCallbacks_OffMeshLink();
