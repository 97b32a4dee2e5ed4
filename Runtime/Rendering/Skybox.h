#pragma once
// Skybox: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

class Skybox : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Skybox, Behaviour, 45)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Skybox();
