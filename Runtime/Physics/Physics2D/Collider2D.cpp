#include "Runtime/Physics/Physics2D/Collider2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Collider2D)

void RegisterClassCallbacks_Collider2D()
{
    RegisterClassCallbacks(Collider2D::kClassID, &Collider2D::RegisterClass, nullptr, nullptr, nullptr);
}
