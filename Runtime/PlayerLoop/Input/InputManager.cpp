/*
 * Registers the InputManager class under its class ID, passing RegisterClass and no other
 * callback.
 */
#include "Runtime/PlayerLoop/Input/InputManager.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(InputManager)

void RegisterInputManagerClass()
{
    RegisterClassCallbacks(InputManager::kClassID, &InputManager::RegisterClass, nullptr, nullptr, nullptr);
}
