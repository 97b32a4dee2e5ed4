#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Behaviour)

void RegisterClassCallbacks_Behaviour()
{
    RegisterClassCallbacks(Behaviour::kClassID, &Behaviour::RegisterClass, nullptr, nullptr, nullptr);
}
