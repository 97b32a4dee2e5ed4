#pragma once
// AudioReverbFilter: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Audio/AudioFilter.h"

class AudioReverbFilter : public AudioFilter
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioReverbFilter, AudioFilter, 164)
public:
    using Super::Super;
};

void RegisterClassCallbacks_AudioReverbFilter();
