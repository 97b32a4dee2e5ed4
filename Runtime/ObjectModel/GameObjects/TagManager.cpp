#include "Runtime/ObjectModel/GameObjects/TagManager.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(TagManager)

void RegisterClassCallbacks_TagManager()
{
    RegisterClassCallbacks(TagManager::kClassID, &TagManager::RegisterClass, nullptr, nullptr, nullptr);
}
