#include "Runtime/Physics/Physics2D/AnchoredJoint2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(AnchoredJoint2D)

void RegisterClassCallbacks_AnchoredJoint2D()
{
    RegisterClassCallbacks(AnchoredJoint2D::kClassID, &AnchoredJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}
