#pragma once
// Mesh: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class Mesh : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(Mesh, NamedObject, 43)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Mesh();
