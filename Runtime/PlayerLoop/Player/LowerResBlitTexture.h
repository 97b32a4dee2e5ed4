#pragma once
// LowerResBlitTexture: the texture through which the platform layer draws a frame rendered at a
// lower resolution onto the screen. It owns no pixels: before each blit the platform sets the data
// size, the texel size and the device texture it binds.

#include "Runtime/MeshTexture/Texture.h"

#include <cstdint>

class LowerResBlitTexture : public Texture
{
public:
    using Texture::Texture;

    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageReference&, int) const override { return false; }
    int GetDataWidth() const override { return m_DataWidth; }
    int GetDataHeight() const override { return m_DataHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    // The platform owns the device texture.
    void UnloadFromDevice(bool) override {}
    void ReloadToDevice() override {}
    void SetDataSize(int width, int height)
    {
        m_DataWidth = width;
        m_DataHeight = height;
    }
    // The texel size is 1 / width and ±1 / height, as the blit samples it (SetTexelSize).
    // The engine texture ID the platform registers the device texture under (0 before the first blit).
    void SetTextureID(int32_t textureID) { m_TextureID = textureID; }
    int32_t GetTextureID() const { return m_TextureID; }

private:
    int32_t m_TextureID = 0;
    int m_DataWidth = 0;
    int m_DataHeight = 0;
};
