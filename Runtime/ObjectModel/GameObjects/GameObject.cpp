#include "Runtime/ObjectModel/GameObjects/GameObject.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(GameObject)

void RegisterClassCallbacks_GameObject()
{
    RegisterClassCallbacks(GameObject::kClassID, &GameObject::RegisterClass, nullptr, nullptr, nullptr);
}
