#pragma once
// Material: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class Material : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(Material, NamedObject, 21)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Material();
