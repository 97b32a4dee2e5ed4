#include "Runtime/Rendering/OcclusionPortal.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(OcclusionPortal)

void RegisterClassCallbacks_OcclusionPortal()
{
    RegisterClassCallbacks(OcclusionPortal::kClassID, &OcclusionPortal::RegisterClass, nullptr, nullptr, nullptr);
}
