#include "Runtime/Physics/Physics2D/WheelJoint2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(WheelJoint2D)

void RegisterClassCallbacks_WheelJoint2D()
{
    RegisterClassCallbacks(WheelJoint2D::kClassID, &WheelJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}
