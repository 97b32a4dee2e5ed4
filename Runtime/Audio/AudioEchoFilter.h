#pragma once
// AudioEchoFilter: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Audio/AudioFilter.h"

class AudioEchoFilter : public AudioFilter
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioEchoFilter, AudioFilter, 168)
public:
    using Super::Super;
};

void RegisterClassCallbacks_AudioEchoFilter();
