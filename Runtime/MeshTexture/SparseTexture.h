#pragma once
// SparseTexture: the stored description of a tiled texture. This system has no tile operations,
// so it never makes device storage of its own and keeps only the description.

#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"

class SparseTexture : public Texture
{
    OVRIN_DECLARE_OBJECT_CLASS(SparseTexture, Texture, 171)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageReference&, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipCount > 1; }
    int CountMipmaps() const override { return m_MipCount; }
    // Nothing is ever on the device to unload or reload.
    void UnloadFromDevice(bool) override {}
    void ReloadToDevice() override {}

    int GetTextureFormat() const { return int(m_Format); }

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_MipCount = 1;
    uint32_t m_Format = 5;
};

void RegisterClassCallbacks_SparseTexture();
