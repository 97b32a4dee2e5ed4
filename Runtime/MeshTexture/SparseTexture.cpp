/*
 * Serializes the description of a tiled texture and registers its class: the transfer runs the
 * base class first, then visits the size, mip count, format, colour space and sampler settings by
 * name.
 */
#include "Runtime/MeshTexture/SparseTexture.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(SparseTexture)

template <class TransferFunction> void SparseTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Remapping transfers skip these fields; the others visit them in this order.
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_MipCount, "m_MipCount");
        transfer.Transfer(m_Format, "m_Format");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    }
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(SparseTexture)

void RegisterClassCallbacks_SparseTexture()
{
    RegisterClassCallbacks(SparseTexture::kClassID, &SparseTexture::RegisterClass, nullptr, nullptr, nullptr);
}
