#pragma once
// PreloadData: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class PreloadData : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(PreloadData, NamedObject, 150)
public:
    using Super::Super;
};

void RegisterPreloadDataClass();
