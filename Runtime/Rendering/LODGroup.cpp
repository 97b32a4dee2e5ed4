#include "Runtime/Rendering/LODGroup.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(LODGroup)

void RegisterClassCallbacks_LODGroup()
{
    RegisterClassCallbacks(LODGroup::kClassID, &LODGroup::RegisterClass, nullptr, nullptr, nullptr);
}
