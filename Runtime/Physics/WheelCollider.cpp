#include "Runtime/Physics/WheelCollider.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(WheelCollider)

void RegisterClassCallbacks_WheelCollider()
{
    RegisterClassCallbacks(WheelCollider::kClassID, &WheelCollider::RegisterClass, nullptr, nullptr, nullptr);
}
