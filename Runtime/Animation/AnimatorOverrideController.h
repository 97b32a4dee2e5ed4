#pragma once
// AnimatorOverrideController: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Animation/RuntimeAnimatorController.h"

class AnimatorOverrideController : public RuntimeAnimatorController
{
    OVRIN_DECLARE_OBJECT_CLASS(AnimatorOverrideController, RuntimeAnimatorController, 221)
public:
    using Super::Super;
};

void RegisterClassCallbacks_AnimatorOverrideController();
