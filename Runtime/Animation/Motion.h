#pragma once
// Motion: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class Motion : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(Motion, NamedObject, 207)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Motion();
