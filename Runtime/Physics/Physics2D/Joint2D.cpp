#include "Runtime/Physics/Physics2D/Joint2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Joint2D)

void RegisterClassCallbacks_Joint2D()
{
    RegisterClassCallbacks(Joint2D::kClassID, &Joint2D::RegisterClass, nullptr, nullptr, nullptr);
}
