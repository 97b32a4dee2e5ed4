#pragma once
// NavMesh: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class NavMesh : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(NavMesh, NamedObject, 194)
public:
    using Super::Super;
};

void RegisterClassCallbacks_NavMesh();
