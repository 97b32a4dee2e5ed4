#pragma once
// PhysicsMaterial2D: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class PhysicsMaterial2D : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(PhysicsMaterial2D, NamedObject, 62)
public:
    using Super::Super;
};

void RegisterClassCallbacks_PhysicsMaterial2D();
