/*
 * Registers the component and serializes what its base class stores, adding no fields, so its
 * stream layout is just the base's.
 */
#include "Runtime/Rendering/Pipeline.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Pipeline)

template <class TransferFunction>
void Pipeline::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Pipeline)

void RegisterClassCallbacks_Pipeline()
{
    RegisterClassCallbacks(Pipeline::kClassID, &Pipeline::RegisterClass, nullptr, nullptr, nullptr);
}
