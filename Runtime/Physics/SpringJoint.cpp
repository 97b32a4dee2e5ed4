#include "Runtime/Physics/SpringJoint.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(SpringJoint)

void RegisterClassCallbacks_SpringJoint()
{
    RegisterClassCallbacks(SpringJoint::kClassID, &SpringJoint::RegisterClass, nullptr, nullptr, nullptr);
}
