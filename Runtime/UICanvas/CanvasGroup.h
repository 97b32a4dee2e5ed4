#pragma once
// CanvasGroup: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class CanvasGroup : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(CanvasGroup, Behaviour, 225)
public:
    using Super::Super;
};

void RegisterClassCallbacks_CanvasGroup();
