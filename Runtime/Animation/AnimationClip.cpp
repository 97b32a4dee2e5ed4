#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AnimationClip)

void RegisterClassCallbacks_AnimationClip()
{
    RegisterClassCallbacks(AnimationClip::kClassID, &AnimationClip::RegisterClass, nullptr, nullptr, nullptr);
}
