#pragma once
// AudioManager: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"

class AudioManager : public GlobalGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(AudioManager, GlobalGameManager, 11)
public:
    using Super::Super;
};

void RegisterClassCallbacks_AudioManager();
