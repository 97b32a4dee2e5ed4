#include "Runtime/Rendering/Light.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Light)

void RegisterClassCallbacks_Light()
{
    RegisterClassCallbacks(Light::kClassID, &Light::RegisterClass, nullptr, nullptr, nullptr);
}
