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

private:
    int m_Width = 256;
    int m_Height = 256;
};

void RegisterClassCallbacks_RenderTexture();
