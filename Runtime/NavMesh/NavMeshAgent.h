#pragma once
// NavMeshAgent: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class NavMeshAgent : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(NavMeshAgent, Behaviour, 195)
public:
    using Super::Super;
};

void RegisterClassCallbacks_NavMeshAgent();
