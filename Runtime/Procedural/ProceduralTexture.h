#pragma once
// ProceduralTexture: the texture that receives one output of a procedural material. What is here:
// the material it belongs to, the kit outputs that feed it and its alpha (base identifiers in the
// high words, the identifiers linking gave in the low words), and the format and mip setting it is
// linked with. Its pixels and stored form come with the procedural materials' subsystem.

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

    // "m_SubstanceTextureUID": low word the current output identifier, high word the base one.
    uint64_t GetSubstanceTextureUID() const { return m_SubstanceTextureUID; }
    void SetSubstanceTextureUID64(uint64_t uid) { m_SubstanceTextureUID = uid; }
    uint32_t GetBaseOutputID() const { return static_cast<uint32_t>(m_SubstanceTextureUID >> 32); }
    uint32_t GetCurrentOutputID() const { return static_cast<uint32_t>(m_SubstanceTextureUID); }
    // Sets the low word (linking).
    void SetSubstanceTextureUID(uint32_t current);
    // The output identifier before linking shuffled it (linking selects it).
    uint32_t GetPreShuffleOutputID() const { return m_PreShuffleOutputID; }
    void SetPreShuffleOutputID(uint32_t identifier) { m_PreShuffleOutputID = identifier; }

    int GetOutputType() const { return m_Type; }
    void SetOutputType(int type) { m_Type = type; }
    int GetAlphaSource() const { return m_AlphaSource; }
    void SetAlphaSource(int source) { m_AlphaSource = source; }
    uint64_t GetAlphaSourceUID() const { return m_AlphaSourceUID; }
    void SetAlphaSourceUID(uint64_t uid) { m_AlphaSourceUID = uid; }
    uint32_t GetBaseAlphaID() const { return static_cast<uint32_t>(m_AlphaSourceUID >> 32); }
    uint32_t GetCurrentAlphaID() const { return static_cast<uint32_t>(m_AlphaSourceUID); }
    void SetCurrentAlphaID(uint32_t current);
    bool IsAlphaSourceGrayscale() const { return m_AlphaSourceIsGrayscale; }
    void SetAlphaSourceGrayscale(bool grayscale) { m_AlphaSourceIsGrayscale = grayscale; }
    int GetMipmaps() const { return m_Mipmaps; }
    void SetMipmaps(int mipmaps) { m_Mipmaps = mipmaps; }
    // "Format": 0 resolves to 33, 2 to 32, every other code to 4; a usage mode of 3 takes 4.
    int GetOutputFormat() const { return m_Format; }
    void SetOutputFormat(int format);
    int GetResolvedFormat() const { return m_ResolvedFormat; }
    void SetResolvedFormat(int format) { m_ResolvedFormat = format; }
    void ResolveUploadFormat();

private:
    int32_t m_CachedMaterialID = 0; // by ID: the material may go first
    uint64_t m_SubstanceTextureUID = 0;
    int32_t m_Type = 0;
    int32_t m_AlphaSource = 0;
    uint64_t m_AlphaSourceUID = 0;
    bool m_AlphaSourceIsGrayscale = true;
    int32_t m_Mipmaps = 0;
    int32_t m_Format = 0;
    int32_t m_ResolvedFormat = 33;
    uint32_t m_PreShuffleOutputID = 0;
};

// The engine texture format of an output "Format" code.
int SubstanceOutputFormatToTextureFormat(int format);

void AddClassCallbacks_ProceduralTexture();
