#include "Runtime/NavMesh/NavMeshLayers.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(NavMeshLayers)

void RegisterClassCallbacks_NavMeshLayers()
{
    RegisterClassCallbacks(NavMeshLayers::kClassID, &NavMeshLayers::RegisterClass, nullptr, nullptr, nullptr);
}
