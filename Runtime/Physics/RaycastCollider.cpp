#include "Runtime/Physics/RaycastCollider.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(RaycastCollider)

void RegisterClassCallbacks_RaycastCollider()
{
    RegisterClassCallbacks(RaycastCollider::kClassID, &RaycastCollider::RegisterClass, nullptr, nullptr, nullptr);
}
