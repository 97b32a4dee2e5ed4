#include "Runtime/Physics/Physics2D/BoxCollider2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(BoxCollider2D)

void RegisterClassCallbacks_BoxCollider2D()
{
    RegisterClassCallbacks(BoxCollider2D::kClassID, &BoxCollider2D::RegisterClass, nullptr, nullptr, nullptr);
}
