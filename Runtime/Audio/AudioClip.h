#pragma once
// AudioClip: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

class AudioClip : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioClip, NamedObject, 83)
public:
    using Super::Super;
};

void RegisterClassCallbacks_AudioClip();
