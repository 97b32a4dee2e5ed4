/*
 * Hooks LightProbeGroup into the class registry: its macro and registration callback supply the
 * class ID and RegisterClass.
 */
#include "Runtime/Rendering/LightProbeGroup.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(LightProbeGroup)

void RegisterClassCallbacks_LightProbeGroup()
{
    RegisterClassCallbacks(LightProbeGroup::kClassID, &LightProbeGroup::RegisterClass, nullptr, nullptr, nullptr);
}
