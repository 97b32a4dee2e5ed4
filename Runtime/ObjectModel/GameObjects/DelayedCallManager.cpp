/*
 * Implements the class record of DelayedCallManager and registers its RegisterClass function,
 * passing null for the other three callbacks.
 */
#include "Runtime/ObjectModel/GameObjects/DelayedCallManager.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(DelayedCallManager)

void RegisterClassCallbacks_DelayedCallManager()
{
    RegisterClassCallbacks(DelayedCallManager::kClassID, &DelayedCallManager::RegisterClass, nullptr, nullptr, nullptr);
}
