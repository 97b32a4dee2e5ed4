#pragma once
// AudioReverbZone: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class AudioReverbZone : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioReverbZone, Behaviour, 167)
public:
    using Super::Super;
};

void RegisterClassCallbacks_AudioReverbZone();
