#pragma once
// MonoBehaviour: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class MonoBehaviour : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour, 114)
public:
    using Super::Super;
};

void RegisterClassCallbacks_MonoBehaviour();
