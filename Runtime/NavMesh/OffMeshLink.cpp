#include "Runtime/NavMesh/OffMeshLink.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(OffMeshLink)

void RegisterClassCallbacks_OffMeshLink()
{
    RegisterClassCallbacks(OffMeshLink::kClassID, &OffMeshLink::RegisterClass, nullptr, nullptr, nullptr);
}
