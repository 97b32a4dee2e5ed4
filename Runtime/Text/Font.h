#pragma once
// Font: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class Font : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(Font, NamedObject, 128)
public:
    using Super::Super;
};

void AddClassCallbacks_Font();
