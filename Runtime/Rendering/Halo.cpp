#include "Runtime/Rendering/Halo.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Halo)

void RegisterClassCallbacks_Halo()
{
    RegisterClassCallbacks(Halo::kClassID, &Halo::RegisterClass, nullptr, nullptr, nullptr);
}
