#include "Runtime/Physics/CharacterController.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(CharacterController)

// Not the collider base's stored form: the component's field, then its own (which come with it).
template <class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(CharacterController)

void RegisterClassCallbacks_CharacterController()
{
    RegisterClassCallbacks(CharacterController::kClassID, &CharacterController::RegisterClass, nullptr, nullptr, nullptr);
}
