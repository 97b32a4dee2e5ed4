#include "Runtime/Physics/Physics2D/EdgeCollider2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(EdgeCollider2D)

void RegisterClassCallbacks_EdgeCollider2D()
{
    RegisterClassCallbacks(EdgeCollider2D::kClassID, &EdgeCollider2D::RegisterClass, nullptr, nullptr, nullptr);
}
