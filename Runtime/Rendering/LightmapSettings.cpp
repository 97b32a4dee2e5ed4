/*
 * Keeps the level's lightmap list and a table of texture IDs derived from it. The table is not
 * transferred: AfterLoad builds it once the references are read, and AppendLightmaps builds it
 * again after growing the list. Entry i of the table belongs to lightmap i, so code that changes
 * m_Lightmaps directly must call RebuildTextureIdTable itself.
 */
#include "Runtime/Rendering/LightmapSettings.h"

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/LightProbes.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(LightmapSettings)

LightmapSettings* LightmapSettingsInstance()
{
    return static_cast<LightmapSettings*>(GetGameManagerBySlot(kLightmapSettingsSlot));
}

template <class TransferFunction> void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(LightmapSettings)

void LightmapSettings::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    RebuildTextureIdTable();
}

void LightmapSettings::RebuildTextureIdTable()
{
    // Zeroing every entry first leaves 0 in the slots whose reference resolves to nothing, and
    // drops IDs from an earlier build.
    m_TextureIDs.assign(m_Lightmaps.size(), TextureIDs{{0, 0, 0}});
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        const PPtr<Texture2D>* textures[3] = {&m_Lightmaps[i].m_Lightmap, &m_Lightmaps[i].m_IndirectLightmap,
                                              &m_Lightmaps[i].m_Third};
        for (int slot = 0; slot < 3; ++slot)
            if (Texture2D* texture = textures[slot]->Resolve())
                m_TextureIDs[i].ids[slot] = texture->GetTextureID();
    }
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& entries)
{
    const int existing = int(m_Lightmaps.size()), added = int(entries.size());
    int allowed = added;
    if (existing + added > kMaxLightmaps)
    {
        // With 250 lightmaps present and 10 added, 4 fit. The lower bound of 0 covers a list
        // already past the limit.
        allowed = std::max(kMaxLightmaps - existing, 0);
        ErrorStringObjectFormat(
            GetInstanceID(),
            "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending "
            "only %i lightmaps. Objects that use lightmaps past that limit won't get proper "
            "lightmaps.",
            added, kMaxLightmaps, allowed);
    }
    if (allowed < 1)
        return;
    // Adding at the end keeps existing indices valid. The entries must not be m_Lightmaps itself,
    // because a vector cannot insert a range of its own elements.
    m_Lightmaps.insert(m_Lightmaps.end(), entries.begin(), entries.begin() + allowed);
    RebuildTextureIdTable();
}

void RegisterClassCallbacks_LightmapSettings()
{
    RegisterClassCallbacks(LightmapSettings::kClassID, &LightmapSettings::RegisterClass, nullptr, nullptr,
                           nullptr);
}
