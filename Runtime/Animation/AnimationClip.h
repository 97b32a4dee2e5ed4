#pragma once
// AnimationClip: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/Animation/Motion.h"

class AnimationClip : public Motion
{
    OVRIN_DECLARE_OBJECT_CLASS(AnimationClip, Motion, 74)
public:
    using Super::Super;
};

void RegisterClassCallbacks_AnimationClip();
