#pragma once
// LightmapSettings: the level's baked lightmaps, which renderers name by index, and its light-probe asset. It
// keeps a table of the lightmaps' device texture IDs so that binding one costs no reference lookup per draw.
// A level loaded additively appends its lightmaps, up to 254 in all.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"

#include <vector>

class LightProbes;
class Texture2D;

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    PPtr<Texture2D> m_Third; // never stored: its table slot stays 0, for which the loops bind black

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

enum LightmapsMode : int32_t
{
    kSingleLightmapsMode = 0,
    kDualLightmapsMode = 1,
    kDirectionalLightmapsMode = 2,
    kRNMMode = 3,
};

class LightmapSettings : public LevelGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager, 157)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    static constexpr int kMaxLightmaps = 254;
    struct TextureIDs
    {
        TextureID ids[3];
    };

    using Super::Super;
    void AfterLoad(int mode) override;

    bool UsesDualLightmapsInForward() const
    {
        return m_LightmapsMode == kDualLightmapsMode && m_UseDualLightmapsInForward;
    }
    const std::vector<TextureIDs>& GetTextureIdTable() const { return m_TextureIDs; }
    // An added level's lightmaps after ours, as many as the limit leaves room for (the rest are reported).
    void AppendLightmaps(const std::vector<LightmapData>& entries);
    void RebuildTextureIdTable();

    PPtr<LightProbes> m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int32_t m_LightmapsMode = kDualLightmapsMode;
    int32_t m_BakedColorSpace = 0; // stored only
    bool m_UseDualLightmapsInForward = false;

private:
    std::vector<TextureIDs> m_TextureIDs;
};

// The loaded level's lightmap settings, or null.
LightmapSettings* LightmapSettingsInstance();

void RegisterClassCallbacks_LightmapSettings();
