#include "Runtime/Procedural/ProceduralTexture.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/Procedural/ProceduralMaterial.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(ProceduralTexture)

void ProceduralTexture::AttachMaterial(ProceduralMaterial& material)
{
    if (GetCachedMaterial() == nullptr)
        m_CachedMaterialID = material.GetInstanceID();
}

ProceduralMaterial* ProceduralTexture::GetCachedMaterial() const
{
    return ResolveInstanceIDAs<ProceduralMaterial>(m_CachedMaterialID);
}

void ProceduralTexture::SetSubstanceTextureUID(uint32_t current)
{
    m_SubstanceTextureUID = (m_SubstanceTextureUID & 0xFFFFFFFF00000000ull) | current;
}

void ProceduralTexture::SetCurrentAlphaID(uint32_t current)
{
    m_AlphaSourceUID = (m_AlphaSourceUID & 0xFFFFFFFF00000000ull) | current;
}

void ProceduralTexture::SetOutputFormat(int format)
{
    // A code of 4 or more (unsigned) is no format: it reads as 0, as after every transfer.
    m_Format = static_cast<uint32_t>(format) >= 4 ? 0 : format;
}

int SubstanceOutputFormatToTextureFormat(int format)
{
    return format == 0 ? 33 : (format == 2 ? 32 : 4);
}

void ProceduralTexture::ResolveUploadFormat()
{
    m_ResolvedFormat = SubstanceOutputFormatToTextureFormat(m_Format);
    if (GetLightmapFormat() == 3)
        m_ResolvedFormat = 4;
}

void AddClassCallbacks_ProceduralTexture()
{
    RegisterClassCallbacks(ProceduralTexture::kClassID, &ProceduralTexture::RegisterClass, nullptr, nullptr, nullptr);
}
