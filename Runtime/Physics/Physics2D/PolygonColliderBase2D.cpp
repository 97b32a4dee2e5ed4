#include "Runtime/Physics/Physics2D/PolygonColliderBase2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(PolygonColliderBase2D)

void RegisterClassCallbacks_PolygonColliderBase2D()
{
    RegisterClassCallbacks(PolygonColliderBase2D::kClassID, &PolygonColliderBase2D::RegisterClass, nullptr, nullptr, nullptr);
}
