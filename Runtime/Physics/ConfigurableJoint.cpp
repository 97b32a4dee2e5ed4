#include "Runtime/Physics/ConfigurableJoint.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(ConfigurableJoint)

void RegisterClassCallbacks_ConfigurableJoint()
{
    RegisterClassCallbacks(ConfigurableJoint::kClassID, &ConfigurableJoint::RegisterClass, nullptr, nullptr, nullptr);
}
