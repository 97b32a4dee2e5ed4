#pragma once
// ProceduralTexture: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/MeshTexture/Texture.h"

class ProceduralTexture : public Texture
{
    OVRIN_DECLARE_OBJECT_CLASS(ProceduralTexture, Texture, 186)
public:
    using Super::Super;
    OVRIN_TEXTURE_WITHOUT_IMAGE(2)
};

void AddClassCallbacks_ProceduralTexture();
