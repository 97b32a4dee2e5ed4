#include "Runtime/Animation/Animator.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Animator)

void RegisterClassCallbacks_Animator()
{
    RegisterClassCallbacks(Animator::kClassID, &Animator::RegisterClass, nullptr, nullptr, nullptr);
}
