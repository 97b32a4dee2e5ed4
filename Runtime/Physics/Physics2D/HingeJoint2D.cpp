#include "Runtime/Physics/Physics2D/HingeJoint2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(HingeJoint2D)

void RegisterClassCallbacks_HingeJoint2D()
{
    RegisterClassCallbacks(HingeJoint2D::kClassID, &HingeJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}
