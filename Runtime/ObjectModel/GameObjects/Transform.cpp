#include "Runtime/ObjectModel/GameObjects/Transform.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Transform)

void RegisterClassCallbacks_Transform()
{
    RegisterClassCallbacks(Transform::kClassID, &Transform::RegisterClass, nullptr, nullptr, nullptr);
}
