#pragma once
// RuntimeAnimatorController: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class RuntimeAnimatorController : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject, 93)
public:
    using Super::Super;
};

void RegisterClassCallbacks_RuntimeAnimatorController();
