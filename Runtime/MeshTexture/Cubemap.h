#pragma once
// Cubemap: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/MeshTexture/Texture2D.h"

class Cubemap : public Texture2D
{
    OVRIN_DECLARE_OBJECT_CLASS(Cubemap, Texture2D, 89)
public:
    using Super::Super;
};

void RegisterClassCallbacks_Cubemap();
