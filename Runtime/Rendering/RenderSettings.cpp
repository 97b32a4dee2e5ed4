#include "Runtime/Rendering/RenderSettings.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(RenderSettings)

void RegisterClassCallbacks_RenderSettings()
{
    RegisterClassCallbacks(RenderSettings::kClassID, &RenderSettings::RegisterClass, nullptr, nullptr, nullptr);
}
