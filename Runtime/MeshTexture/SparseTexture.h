#pragma once
// SparseTexture: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/MeshTexture/Texture.h"

class SparseTexture : public Texture
{
    OVRIN_DECLARE_OBJECT_CLASS(SparseTexture, Texture, 171)
public:
    using Super::Super;
    OVRIN_TEXTURE_WITHOUT_IMAGE(2)
};

void RegisterClassCallbacks_SparseTexture();
