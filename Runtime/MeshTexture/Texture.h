#pragma once
// Texture: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class Texture : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(Texture, NamedObject, 27)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Texture();
