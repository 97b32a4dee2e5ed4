#pragma once
// RenderTexture: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/MeshTexture/Texture.h"

class RenderTexture : public Texture
{
    OVRIN_DECLARE_OBJECT_CLASS(RenderTexture, Texture, 84)
public:
    using Super::Super;
    OVRIN_TEXTURE_WITHOUT_IMAGE(2)
};

void RegisterClassCallbacks_RenderTexture();
