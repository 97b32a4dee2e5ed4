#include "Runtime/NavMesh/NavMeshSettings.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(NavMeshSettings)

void RegisterClassCallbacks_NavMeshSettings()
{
    RegisterClassCallbacks(NavMeshSettings::kClassID, &NavMeshSettings::RegisterClass, nullptr, nullptr, nullptr);
}
