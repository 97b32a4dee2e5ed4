#include "Runtime/Physics/Physics2D/DistanceJoint2D.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(DistanceJoint2D)

void RegisterClassCallbacks_DistanceJoint2D()
{
    RegisterClassCallbacks(DistanceJoint2D::kClassID, &DistanceJoint2D::RegisterClass, nullptr, nullptr, nullptr);
}
