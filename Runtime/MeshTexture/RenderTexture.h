#pragma once
// RenderTexture: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/MeshTexture/Texture.h"

class RenderTexture : public Texture
{
    OVRIN_DECLARE_OBJECT_CLASS(RenderTexture, Texture, 84)
public:
    using Super::Super;

    // The size in pixels that cameras drawing into the texture take as their target.
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    void SetWidth(int width) { m_Width = width; }
    void SetHeight(int height) { m_Height = height; }

    int GetDimension() const override { return 2; }
    bool ExtractImage(ImageReference&, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    // The device surfaces come with render textures' own upload.
    void UnloadFromDevice(bool) override {}
    void ReloadToDevice() override {}

private:
    int m_Width = 256;
    int m_Height = 256;
};

void RegisterClassCallbacks_RenderTexture();
