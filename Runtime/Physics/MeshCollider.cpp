#include "Runtime/Physics/MeshCollider.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(MeshCollider)

void RegisterClassCallbacks_MeshCollider()
{
    RegisterClassCallbacks(MeshCollider::kClassID, &MeshCollider::RegisterClass, nullptr, nullptr, nullptr);
}
