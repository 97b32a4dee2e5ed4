#pragma once
// AnimatorController: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Animation/RuntimeAnimatorController.h"

class AnimatorController : public RuntimeAnimatorController
{
    OVRIN_DECLARE_OBJECT_CLASS(AnimatorController, RuntimeAnimatorController, 91)
public:
    using Super::Super;
};

void RegisterClassCallbacks_AnimatorController();
