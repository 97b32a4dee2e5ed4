#include "Runtime/Animation/AnimatorOverrideController.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AnimatorOverrideController)

void RegisterClassCallbacks_AnimatorOverrideController()
{
    RegisterClassCallbacks(AnimatorOverrideController::kClassID, &AnimatorOverrideController::RegisterClass, nullptr, nullptr, nullptr);
}
