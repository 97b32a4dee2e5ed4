#pragma once
// ProceduralTexture: the texture that receives one output of a procedural material. So far it
// knows only the material it belongs to; its pixels come with the procedural materials' subsystem.

#include "Runtime/MeshTexture/Texture.h"

#include <cstdint>

class ProceduralMaterial;

class ProceduralTexture : public Texture
{
    OVRIN_DECLARE_OBJECT_CLASS(ProceduralTexture, Texture, 186)
public:
    using Super::Super;
    OVRIN_TEXTURE_WITHOUT_IMAGE(2)

    // Takes the material as its own when it has none yet.
    void AttachMaterial(ProceduralMaterial& material);
    // Null when none was attached or it is gone.
    ProceduralMaterial* GetCachedMaterial() const;

private:
    int32_t m_CachedMaterialID = 0; // by ID: the material may go first
};

void AddClassCallbacks_ProceduralTexture();
