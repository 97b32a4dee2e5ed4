#include "Runtime/Physics/Physics2D/PolygonCollider2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(PolygonCollider2D)

void RegisterClassCallbacks_PolygonCollider2D()
{
    RegisterClassCallbacks(PolygonCollider2D::kClassID, &PolygonCollider2D::RegisterClass, nullptr, nullptr, nullptr);
}
