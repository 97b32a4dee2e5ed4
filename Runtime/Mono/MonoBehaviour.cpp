#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(MonoBehaviour)

void RegisterClassCallbacks_MonoBehaviour()
{
    RegisterClassCallbacks(MonoBehaviour::kClassID, &MonoBehaviour::RegisterClass, nullptr, nullptr, nullptr);
}
