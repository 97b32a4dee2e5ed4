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

    int GetDimension() const { return 2; }
    int GetDataWidth() const { return m_DataWidth; }
    int GetDataHeight() const { return m_DataHeight; }
    int CountMipmaps() const { return 1; }
    void SetDataSize(int width, int height)
    {
        m_DataWidth = width;
        m_DataHeight = height;
    }
    // 1 / width and ±1 / height, as the blit samples it.
    void SetTexelSize(float x, float y)
    {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    // The engine texture ID the platform registers the device texture under (0 before the first blit).
    void SetTextureID(int32_t textureID) { m_TextureID = textureID; }
    int32_t GetTextureID() const { return m_TextureID; }

private:
    int32_t m_TextureID = 0;
    int m_DataWidth = 0;
    int m_DataHeight = 0;
    float m_TexelSizeX = 0.0f;
    float m_TexelSizeY = 0.0f;
};
