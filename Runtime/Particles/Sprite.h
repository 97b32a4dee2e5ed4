#pragma once
// Sprite: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class Sprite : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(Sprite, NamedObject, 213)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Sprite();
