#pragma once
// WebCamTexture: the class record so far; the behaviour comes with its subsystem.

#include "Runtime/MeshTexture/Texture.h"

class WebCamTexture : public Texture
{
    OVRIN_DECLARE_OBJECT_CLASS(WebCamTexture, Texture, 158)
public:
    using Super::Super;
};

void RegisterClassCallbacks_WebCamTexture();
