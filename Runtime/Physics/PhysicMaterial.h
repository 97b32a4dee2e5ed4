#pragma once
// PhysicMaterial: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class PhysicMaterial : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(PhysicMaterial, NamedObject, 134)
public:
    using Super::Super;
};

void RegisterClassCallbacks_PhysicMaterial();
