#pragma once
// OffMeshLink: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class OffMeshLink : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(OffMeshLink, Behaviour, 191)
public:
    using Super::Super;
};

void RegisterClassCallbacks_OffMeshLink();
