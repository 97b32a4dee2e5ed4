#pragma once
// NavMeshAgent: the class record and the operations the navigation manager calls; the walking
// comes with the agent's own behaviour.

#include <cstdint>

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class NavMeshAgent : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(NavMeshAgent, Behaviour, 195)
public:
    using Super::Super;

    // What the manager calls when the crowd changes or steps; the agent has no crowd presence yet.
    void OnNavMeshChanged() {}
    void RemoveFromCrowd() {}
    void UpdateState() {}
    void UpdateTransform(float dt) { (void)dt; }
    // The off-mesh connection the agent traverses, 0 for none.
    uint32_t GetOffMeshConnectionRef() const { return 0; }
    void SetOffMeshConnectionRef(uint32_t ref) { (void)ref; }
};

void RegisterClassCallbacks_NavMeshAgent();
