/*
 * Transfers the named-object fields first and the asset references after them, the order in which
 * a sequential stream must hold them, and registers the class.
 */
#include "Runtime/AssetFiles/Preload/PreloadData.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(PreloadData)

template <class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Assets);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(PreloadData)

void RegisterPreloadDataClass()
{
    RegisterClassCallbacks(PreloadData::kClassID, &PreloadData::RegisterClass, nullptr, nullptr, nullptr);
}
