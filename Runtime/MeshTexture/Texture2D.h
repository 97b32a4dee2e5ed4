#pragma once
// Texture2D: the class record and the size and format checks of its initialisation so far; image
// storage and upload come with its subsystem.

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/MeshTexture/Texture.h"

class Texture2D : public Texture
{
    OVRIN_DECLARE_OBJECT_CLASS(Texture2D, Texture, 28)
public:
    using Super::Super;

    // Sets size and format: false, with "Texture has out of range width / height" or
    // "TextureFormat is invalid!", when a side is negative or above 10000 or the format is not one.
    // flags bit 0: with a mip chain.
    virtual bool InitTexture(int width, int height, int format, int flags, int imageCount, intptr_t nativeTexture);
    int GetDataWidth() const { return m_Width; }
    int GetDataHeight() const { return m_Height; }
    int GetTextureFormat() const { return m_Format; }

private:
    int m_Width = 0;
    int m_Height = 0;
    int m_Format = 0;
};

void RegisterClassCallbacks_Texture2D();

// A fresh texture made from code: allocated under the label, constructed, given an instance ID,
// reset and woken with the awake mode.
Texture2D* NewTexture2DObject(int awakeMode, MemoryLabel label);
