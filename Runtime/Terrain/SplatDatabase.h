#pragma once
// SplatDatabase: a terrain's texture layers (splats), the alphamap textures weighting them, the
// resolutions of the alphamaps and of the far-distance base map, and that base map: one texture
// blending every splat by its weights, built in integers.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Vector2.h"

class TerrainData;

struct SplatPrototype
{
    static const char* GetTypeString() { return "SplatPrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(normalMap, "normalMap");
        transfer.Transfer(tileSize, "tileSize");
        transfer.Transfer(tileOffset, "tileOffset");
    }

    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize{15.0f, 15.0f};
    Vector2f tileOffset{0.0f, 0.0f};
};

// Every texel of the texture's level 0 set to the colour (its bytes as the format lays them out),
// then its mips rebuilt and uploaded; an error when the texture has no readable level 0.
void FillTextureWithColor(Texture2D& texture, const ColorRGBAf& colour);

// A texture object without an instance ID (the base map, a preloaded detail atlas): the reading
// thread may make it; the first upload registers it. (The object registry's factories always
// register.)
Texture2D* NewUnregisteredTerrainTexture();

class SplatDatabase
{
public:
    // The largest alphamap and base map edge a stored asset may ask for.
    static constexpr int kMaxResolution = 4096;

    explicit SplatDatabase(TerrainData* owner) : m_Owner(owner) {}
    // Deletes the base map; the alphamaps and splat textures are other objects' to keep.
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    static const char* GetTypeString() { return "SplatDatabase"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Splats, "m_Splats");
        transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
        transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
        transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
    }

    TerrainData* GetOwner() const { return m_Owner; }
    std::vector<SplatPrototype>& GetSplatPrototypes() { return m_Splats; }
    const std::vector<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    std::vector<PPtr<Texture2D>>& GetAlphaTextures() { return m_AlphaTextures; }
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    void SetAlphamapResolution(int resolution) { m_AlphamapResolution = resolution; }
    void SetBaseMapResolution(int resolution) { m_BaseMapResolution = resolution; }

    // Stored resolutions outside 1..kMaxResolution are reported (naming the asset) and reset to 512:
    // the blend divides by them and sizes its arrays from them. False when one was reset.
    bool CheckResolutions(const std::string& assetName, int instanceID);

    // Without bit 1 of the mode (the base map was not prepared while reading): gives every splat
    // group its alphamap, making the missing ones, and marks the base map for a rebuild.
    bool AfterLoad(int mode);
    // Blends the base map from the splats and their weights; upload off leaves it unregistered and
    // off the device (the reading thread's form).
    void RebuildBaseMap(bool upload);
    // Rebuilds and uploads when marked; whether it did.
    bool RebuildBaseMapIfDirty();
    // Registers the base map on first use (hidden, clamped) and uploads it.
    void UploadBaseMap();
    bool NeedsRebuild() const { return m_NeedsRebuild; }
    void MarkNeedsRebuild() { m_NeedsRebuild = true; }

    // The weight of splat s at alphamap texel p (rows bottom to top) lands at p * splats + s; the
    // alphamaps are checked first (a first one of another width sets the resolution).
    void ReadAlphamapWeights(std::vector<uint8_t>& weights);
    // A registered ARGB32 alphamap of the alphamap resolution, clamped and filled with the colour.
    Texture2D* CreateAlphamap(const ColorRGBAf& colour);

    // Null for an empty, dead or out-of-range entry.
    Texture2D* GetAlphamapTexture(int index) const;
    // Null before the first build, and once something else destroyed the registered base map.
    Texture2D* GetBaseMap() const;

private:
    int OwnerInstanceID() const;


    TerrainData* m_Owner;
    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D>> m_AlphaTextures;
    int32_t m_AlphamapResolution = 512;
    int32_t m_BaseMapResolution = 512;
    // Owned; its instance ID (0 until the first upload) tells whether the registered object lives.
    mutable Texture2D* m_BaseMap = nullptr;
    int32_t m_BaseMapID = 0;
    bool m_NeedsRebuild = true;
};
