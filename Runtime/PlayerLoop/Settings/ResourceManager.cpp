#include "Runtime/PlayerLoop/Settings/ResourceManager.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(ResourceManager)

void RegisterResourceManagerClass()
{
    RegisterClassCallbacks(ResourceManager::kClassID, &ResourceManager::RegisterClass, nullptr, nullptr, nullptr);
}
