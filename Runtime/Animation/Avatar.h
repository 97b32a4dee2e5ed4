#pragma once
// Avatar: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class Avatar : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(Avatar, NamedObject, 90)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Avatar();
