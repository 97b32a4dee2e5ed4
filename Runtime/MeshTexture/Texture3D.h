#pragma once
// Texture3D: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/MeshTexture/Texture.h"

class Texture3D : public Texture
{
    OVRIN_DECLARE_OBJECT_CLASS(Texture3D, Texture, 117)
public:
    using Super::Super;
    OVRIN_TEXTURE_WITHOUT_IMAGE(3)
};

void RegisterClassCallbacks_Texture3D();
