#include "Runtime/Physics/Physics2D/CircleCollider2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(CircleCollider2D)

void RegisterClassCallbacks_CircleCollider2D()
{
    RegisterClassCallbacks(CircleCollider2D::kClassID, &CircleCollider2D::RegisterClass, nullptr, nullptr, nullptr);
}
