#include "Runtime/Physics/FixedJoint.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(FixedJoint)

void RegisterClassCallbacks_FixedJoint()
{
    RegisterClassCallbacks(FixedJoint::kClassID, &FixedJoint::RegisterClass, nullptr, nullptr, nullptr);
}
