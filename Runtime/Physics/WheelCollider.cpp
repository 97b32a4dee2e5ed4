#include "Runtime/Physics/WheelCollider.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(WheelCollider)

// Not the collider base's stored form: the component's field, then its own (which come with it).
template <class TransferFunction>
void WheelCollider::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(WheelCollider)

void RegisterClassCallbacks_WheelCollider()
{
    RegisterClassCallbacks(WheelCollider::kClassID, &WheelCollider::RegisterClass, nullptr, nullptr, nullptr);
}
