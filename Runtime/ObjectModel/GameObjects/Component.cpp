#include "Runtime/ObjectModel/GameObjects/Component.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Component)

void RegisterClassCallbacks_Component()
{
    RegisterClassCallbacks(Component::kClassID, &Component::RegisterClass, nullptr, nullptr, nullptr);
}
