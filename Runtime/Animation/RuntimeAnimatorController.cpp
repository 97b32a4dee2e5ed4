#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(RuntimeAnimatorController)

void RegisterClassCallbacks_RuntimeAnimatorController()
{
    RegisterClassCallbacks(RuntimeAnimatorController::kClassID, &RuntimeAnimatorController::RegisterClass, nullptr, nullptr, nullptr);
}
