#include "Runtime/Physics/Physics2D/PhysicsMaterial2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(PhysicsMaterial2D)

void RegisterClassCallbacks_PhysicsMaterial2D()
{
    RegisterClassCallbacks(PhysicsMaterial2D::kClassID, &PhysicsMaterial2D::RegisterClass, nullptr, nullptr, nullptr);
}
