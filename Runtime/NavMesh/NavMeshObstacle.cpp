#include "Runtime/NavMesh/NavMeshObstacle.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(NavMeshObstacle)

void RegisterClassCallbacks_NavMeshObstacle()
{
    RegisterClassCallbacks(NavMeshObstacle::kClassID, &NavMeshObstacle::RegisterClass, nullptr, nullptr, nullptr);
}
