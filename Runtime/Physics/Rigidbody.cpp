#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Rigidbody)

void RegisterClassCallbacks_Rigidbody()
{
    RegisterClassCallbacks(Rigidbody::kClassID, &Rigidbody::RegisterClass, nullptr, nullptr, nullptr);
}
