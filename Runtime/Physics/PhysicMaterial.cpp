#include "Runtime/Physics/PhysicMaterial.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(PhysicMaterial)

void RegisterClassCallbacks_PhysicMaterial()
{
    RegisterClassCallbacks(PhysicMaterial::kClassID, &PhysicMaterial::RegisterClass, nullptr, nullptr, nullptr);
}
