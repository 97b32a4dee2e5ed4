#pragma once
// AudioSource: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Audio/AudioBehaviour.h"

class AudioSource : public AudioBehaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour, 82)
public:
    using Super::Super;
};

void RegisterClassCallbacks_AudioSource();
