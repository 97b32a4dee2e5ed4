#include "Runtime/Animation/AnimatorController.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(AnimatorController)

void RegisterClassCallbacks_AnimatorController()
{
    RegisterClassCallbacks(AnimatorController::kClassID, &AnimatorController::RegisterClass, nullptr, nullptr, nullptr);
}
