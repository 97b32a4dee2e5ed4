#pragma once
// MeshFilter: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class MeshFilter : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(MeshFilter, Component, 33)
public:
    using Super::Super;
};

void RegisterClassCallbacks_MeshFilter();
