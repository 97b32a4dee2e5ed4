#include "Runtime/Physics/Physics2D/SpringJoint2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(SpringJoint2D)

void RegisterClassCallbacks_SpringJoint2D()
{
    RegisterClassCallbacks(SpringJoint2D::kClassID, &SpringJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}
