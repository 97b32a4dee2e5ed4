#include "Runtime/Physics/Joint.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Joint)

void RegisterClassCallbacks_Joint()
{
    RegisterClassCallbacks(Joint::kClassID, &Joint::RegisterClass, nullptr, nullptr, nullptr);
}
