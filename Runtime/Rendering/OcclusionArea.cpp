/*
 * Gives the component its default values and its stored layout; no code here computes with the
 * volume. Reset repeats the defaults of the member initialisers, so the two have to be kept the
 * same.
 */
#include "Runtime/Rendering/OcclusionArea.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(OcclusionArea)

void OcclusionArea::Reset()
{
    Super::Reset();
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_IsViewVolume = true;
}

template <class TransferFunction>
void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    // The bool is a single byte, so the stream is brought back to alignment after it.
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(OcclusionArea)

void RegisterClassCallbacks_OcclusionArea()
{
    RegisterClassCallbacks(OcclusionArea::kClassID, &OcclusionArea::RegisterClass, nullptr, nullptr, nullptr);
}
