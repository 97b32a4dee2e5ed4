#pragma once
// Flare: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class Flare : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(Flare, NamedObject, 121)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Flare();
