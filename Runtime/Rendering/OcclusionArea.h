#pragma once
// OcclusionArea: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class OcclusionArea : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(OcclusionArea, Component, 192)
public:
    using Super::Super;
};

void RegisterClassCallbacks_OcclusionArea();
