#pragma once
// AudioDistortionFilter: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Audio/AudioFilter.h"

class AudioDistortionFilter : public AudioFilter
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioDistortionFilter, AudioFilter, 170)
public:
    using Super::Super;
};

void RegisterClassCallbacks_AudioDistortionFilter();
