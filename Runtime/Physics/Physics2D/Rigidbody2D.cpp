#include "Runtime/Physics/Physics2D/Rigidbody2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Rigidbody2D)

void RegisterClassCallbacks_Rigidbody2D()
{
    RegisterClassCallbacks(Rigidbody2D::kClassID, &Rigidbody2D::RegisterClass, nullptr, nullptr, nullptr);
}
