#pragma once
// AudioHighPassFilter: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Audio/AudioFilter.h"

class AudioHighPassFilter : public AudioFilter
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioHighPassFilter, AudioFilter, 165)
public:
    using Super::Super;
};

void RegisterClassCallbacks_AudioHighPassFilter();
