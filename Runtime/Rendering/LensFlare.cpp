#include "Runtime/Rendering/LensFlare.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(LensFlare)

void RegisterClassCallbacks_LensFlare()
{
    RegisterClassCallbacks(LensFlare::kClassID, &LensFlare::RegisterClass, nullptr, nullptr, nullptr);
}
