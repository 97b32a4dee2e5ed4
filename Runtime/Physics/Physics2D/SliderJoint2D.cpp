#include "Runtime/Physics/Physics2D/SliderJoint2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(SliderJoint2D)

void RegisterClassCallbacks_SliderJoint2D()
{
    RegisterClassCallbacks(SliderJoint2D::kClassID, &SliderJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}
