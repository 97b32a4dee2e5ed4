#pragma once
// AudioLowPassFilter: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Audio/AudioFilter.h"

class AudioLowPassFilter : public AudioFilter
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioLowPassFilter, AudioFilter, 169)
public:
    using Super::Super;
};

void RegisterClassCallbacks_AudioLowPassFilter();
