#pragma once
// CharacterController: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Physics/Collider.h"

class CharacterController : public Collider
{
    OVRIN_DECLARE_OBJECT_CLASS(CharacterController, Collider, 143)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    // The shape of its kind comes with its own subsystem: none until then.
    void Create(Rigidbody*) override {}
    void ApplyScale() override {}
};

void RegisterClassCallbacks_CharacterController();
