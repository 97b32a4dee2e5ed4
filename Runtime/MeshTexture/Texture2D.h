#pragma once
// Texture2D: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/MeshTexture/Texture.h"

class Texture2D : public Texture
{
    OVRIN_DECLARE_OBJECT_CLASS(Texture2D, Texture, 28)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Texture2D();
