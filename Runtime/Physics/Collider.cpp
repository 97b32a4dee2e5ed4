#include "Runtime/Physics/Collider.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Collider)

void RegisterClassCallbacks_Collider()
{
    RegisterClassCallbacks(Collider::kClassID, &Collider::RegisterClass, nullptr, nullptr, nullptr);
}
