#pragma once
// LightProbes: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class LightProbes : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(LightProbes, NamedObject, 197)
public:
    using Super::Super;
};

void RegisterClassCallbacks_LightProbes();
