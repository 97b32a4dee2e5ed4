#include "Runtime/Physics/PhysicsManager.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(PhysicsManager)

void RegisterClassCallbacks_PhysicsManager()
{
    RegisterClassCallbacks(PhysicsManager::kClassID, &PhysicsManager::RegisterClass, nullptr, nullptr, nullptr);
}
