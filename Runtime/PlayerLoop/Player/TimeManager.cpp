/*
 * Registers the time manager's class and finds its instance through its manager slot.
 */
#include "Runtime/PlayerLoop/Player/TimeManager.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(TimeManager)

TimeManager& GetTimeManager()
{
    // Dereferenced without a check, so the slot must be filled first.
    return *static_cast<TimeManager*>(GetGameManagerBySlot(kTimeManagerSlot));
}

void RegisterTimeManagerClass()
{
    RegisterClassCallbacks(TimeManager::kClassID, &TimeManager::RegisterClass, nullptr, nullptr, nullptr);
}
