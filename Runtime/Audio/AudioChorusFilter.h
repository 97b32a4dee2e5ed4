#pragma once
// AudioChorusFilter: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Audio/AudioFilter.h"

class AudioChorusFilter : public AudioFilter
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioChorusFilter, AudioFilter, 166)
public:
    using Super::Super;
};

void RegisterClassCallbacks_AudioChorusFilter();
