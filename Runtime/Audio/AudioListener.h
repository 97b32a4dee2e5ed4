#pragma once
// AudioListener: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Audio/AudioBehaviour.h"

class AudioListener : public AudioBehaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour, 81)
public:
    using Super::Super;
};

void RegisterClassCallbacks_AudioListener();
