#pragma once
// LODGroup: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class LODGroup : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(LODGroup, Component, 205)
public:
    using Super::Super;
};

void RegisterClassCallbacks_LODGroup();
