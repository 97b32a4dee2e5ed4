#pragma once
// OcclusionPortal: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Component.h"

class OcclusionPortal : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(OcclusionPortal, Component, 41)
public:
    using Super::Super;
};

void RegisterClassCallbacks_OcclusionPortal();
