#include "Runtime/Physics/CharacterController.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(CharacterController)

void RegisterClassCallbacks_CharacterController()
{
    RegisterClassCallbacks(CharacterController::kClassID, &CharacterController::RegisterClass, nullptr, nullptr, nullptr);
}
