#pragma once
// AudioFilter: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class AudioFilter : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioFilter, Behaviour, 181)
public:
    using Super::Super;
};

void RegisterClassCallbacks_AudioFilter();
