#include "Runtime/Physics/HingeJoint.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(HingeJoint)

void RegisterClassCallbacks_HingeJoint()
{
    RegisterClassCallbacks(HingeJoint::kClassID, &HingeJoint::RegisterClass, nullptr, nullptr, nullptr);
}
