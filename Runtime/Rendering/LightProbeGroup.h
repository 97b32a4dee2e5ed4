#pragma once
// LightProbeGroup: the behaviour scenes carry for their light probes; it has no fields and does nothing at run
// time, so that scenes holding it load.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class LightProbeGroup : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(LightProbeGroup, Behaviour, 220)
public:
    using Super::Super;
};

void RegisterClassCallbacks_LightProbeGroup();
