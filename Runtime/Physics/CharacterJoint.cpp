#include "Runtime/Physics/CharacterJoint.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(CharacterJoint)

void RegisterClassCallbacks_CharacterJoint()
{
    RegisterClassCallbacks(CharacterJoint::kClassID, &CharacterJoint::RegisterClass, nullptr, nullptr, nullptr);
}
