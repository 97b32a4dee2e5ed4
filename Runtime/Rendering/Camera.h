#pragma once
// Camera: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class Camera : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Camera, Behaviour, 20)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Camera();
