#include "Runtime/Rendering/OcclusionArea.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(OcclusionArea)

void RegisterClassCallbacks_OcclusionArea()
{
    RegisterClassCallbacks(OcclusionArea::kClassID, &OcclusionArea::RegisterClass, nullptr, nullptr, nullptr);
}
