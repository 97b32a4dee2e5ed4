#include "Runtime/Animation/Motion.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Motion)

void RegisterClassCallbacks_Motion()
{
    RegisterClassCallbacks(Motion::kClassID, &Motion::RegisterClass, nullptr, nullptr, nullptr);
}
