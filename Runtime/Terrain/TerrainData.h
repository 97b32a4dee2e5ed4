#pragma once
// TerrainData: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class TerrainData : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(TerrainData, NamedObject, 156)
public:
    using Super::Super;
};

void RegisterClassCallbacks_TerrainData();
