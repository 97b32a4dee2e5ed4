#pragma once
// TextAsset: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class TextAsset : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(TextAsset, NamedObject, 49)
public:
    using Super::Super;
};

void RegisterClassCallbacks_TextAsset();
