#pragma once
// AudioBehaviour: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class AudioBehaviour : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour, 180)
public:
    using Super::Super;
};

void RegisterClassCallbacks_AudioBehaviour();
