#pragma once
// RuntimeAnimatorController: what an Animator reaches a controller through.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

namespace corvalt::animation
{
struct ControllerConstant;
}

class RuntimeAnimatorController : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject, 93)
public:
    using Super::Super;

    // The compiled state machines; null without them or when the stored ones were refused, and
    // an Animator then stays unbound as without a controller.
    virtual const corvalt::animation::ControllerConstant* GetControllerConstant() const { return nullptr; }
};

void RegisterClassCallbacks_RuntimeAnimatorController();
