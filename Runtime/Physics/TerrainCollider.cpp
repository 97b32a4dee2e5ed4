#include "Runtime/Physics/TerrainCollider.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(TerrainCollider)

void RegisterClassCallbacks_TerrainCollider()
{
    RegisterClassCallbacks(TerrainCollider::kClassID, &TerrainCollider::RegisterClass, nullptr, nullptr, nullptr);
}
