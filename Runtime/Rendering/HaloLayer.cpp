/*
 * Registers the HaloLayer class without any callbacks; it adds no behaviour here.
 */
#include "Runtime/Rendering/HaloLayer.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(HaloLayer)

void RegisterClassCallbacks_HaloLayer()
{
    RegisterClassCallbacks(HaloLayer::kClassID, &HaloLayer::RegisterClass, nullptr, nullptr, nullptr);
}
