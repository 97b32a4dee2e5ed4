#pragma once
// RenderTexture: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/MeshTexture/Texture.h"

class RenderTexture : public Texture
{
    OVRIN_DECLARE_OBJECT_CLASS(RenderTexture, Texture, 84)
public:
    using Super::Super;
};

void RegisterClassCallbacks_RenderTexture();
