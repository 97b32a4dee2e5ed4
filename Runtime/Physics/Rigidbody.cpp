#include "Runtime/Physics/Rigidbody.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Rigidbody)

Quaternionf Rigidbody::GetRotation() const
{
    const Transform* transform = QueryComponent<Transform>();
    return transform != nullptr ? transform->GetRotation() : Quaternionf(0, 0, 0, 1);
}

void RegisterClassCallbacks_Rigidbody()
{
    RegisterClassCallbacks(Rigidbody::kClassID, &Rigidbody::RegisterClass, nullptr, nullptr, nullptr);
}
