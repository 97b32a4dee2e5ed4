#pragma once
// LightProbeGroup: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class LightProbeGroup : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(LightProbeGroup, Behaviour, 220)
public:
    using Super::Super;
};

void RegisterClassCallbacks_LightProbeGroup();
