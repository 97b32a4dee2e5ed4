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

void AddClassCallbacks_ProceduralTexture()
{
    RegisterClassCallbacks(ProceduralTexture::kClassID, &ProceduralTexture::RegisterClass, nullptr, nullptr, nullptr);
}
