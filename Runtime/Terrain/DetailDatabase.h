#pragma once
// DetailDatabase: a terrain's detail (grass and detail mesh) patches and prototypes and its waving
// grass settings; its stored block also carries the tree database's two lists. It prepares the
// prototypes' geometry, packs their textures into one atlas and builds the mesh of one patch.

#include <cstdint>
#include <vector>

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Math/XorShift128.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Serialize/TransferTraits.h"
#include "Runtime/Terrain/TreeDatabase.h"

class Mesh;
class TerrainData;

// The placement generator of detail instances: xorshift-128, reseeded per cell so that a patch's
// mesh is the same every time it is built.
struct DetailRandom : XorShift128
{
    explicit DetailRandom(uint32_t seed = 0) { Seed(seed); }
    // In [0, 1]: the low 23 bits over about 2^23 - 1.
    float NextFloat();
};

// A byte list padded to 4 after its bytes; the type tree marks the padding on the list's "Array"
// node, where the stored form has always had it.
template <class TransferFunction>
void TransferPaddedBytes(TransferFunction& transfer, std::vector<uint8_t>& bytes, const char* name)
{
    if constexpr (TransferFunction::IsBuildingTypeTree())
    {
        transfer.BeginField(name, "vector", &bytes, kMetaNone);
        transfer.BeginArray("Array", "Array", nullptr, kMetaNone);
        transfer.Leaf("data", ScalarTypeName<uint8_t>(), nullptr, kMetaNone, 1);
        transfer.EndArray();
        transfer.Align();
        transfer.EndField();
    }
    else
    {
        transfer.Transfer(bytes, name);
        transfer.Align();
    }
}

struct DetailPatch
{
    static const char* GetTypeString() { return "DetailPatch"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bounds, "bounds");
        TransferPaddedBytes(transfer, layerIndices, "layerIndices");
        TransferPaddedBytes(transfer, numberOfObjects, "numberOfObjects");
    }

    AABB bounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    std::vector<uint8_t> layerIndices;
    std::vector<uint8_t> numberOfObjects;
    // Runtime only: the detail renderers drop this patch's meshes when told to remove changed ones.
    bool dirty = false;
};

struct DetailPrototype
{
    // Draws a billboard of the texture, a mesh of the prototype, or grass quads.
    enum RenderMode : int32_t
    {
        kBillboardGrass = 0,
        kVertexLit = 1,
        kGrass = 2,
    };

    static const char* GetTypeString() { return "DetailPrototype"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(prototype, "prototype");
        transfer.Transfer(prototypeTexture, "prototypeTexture");
        transfer.Transfer(minWidth, "minWidth");
        transfer.Transfer(maxWidth, "maxWidth");
        transfer.Transfer(minHeight, "minHeight");
        transfer.Transfer(maxHeight, "maxHeight");
        transfer.Transfer(noiseSpread, "noiseSpread");
        transfer.Transfer(bendFactor, "bendFactor");
        transfer.Transfer(healthyColor, "healthyColor");
        transfer.Transfer(dryColor, "dryColor");
        transfer.Transfer(lightmapFactor, "lightmapFactor");
        transfer.Transfer(renderMode, "renderMode");
        transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    }

    PPtr<GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor{67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f};
    ColorRGBAf dryColor{205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f};
    float lightmapFactor = 1.0f;
    int32_t renderMode = kGrass;
    int32_t usePrototypeMesh = 0;

    // One instance's geometry, made by DetailDatabase::RebuildPrototypes and never stored; no
    // vertices means the prototype is unusable and makes no instances.
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    // Already inside the prototype's rectangle of the atlas.
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> triangles;
};

// Per channel (p × (c + 1)) >> 8 of the prototype colours p and the instance colour c, written at
// output[first..first + count).
void ModulateColors32(const ColorRGBA32* prototypeColors, ColorRGBA32* output, ColorRGBA32 instanceColor,
                      uint32_t first, uint32_t count);

class DetailDatabase
{
public:
    // A patch mesh stays within 16-bit indices.
    static constexpr uint32_t kMaxPatchVertices = 50000;
    static constexpr int kAtlasMaximumSize = 2048;

    DetailDatabase(TerrainData* owner, TreeDatabase* trees) : m_Owner(owner), m_Trees(trees) {}
    // Deletes the atlas.
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    static const char* GetTypeString() { return "DetailDatabase"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Patches, "m_Patches");
        transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
        transfer.Transfer(m_PatchCount, "m_PatchCount");
        transfer.Transfer(m_PatchSamples, "m_PatchSamples");
        transfer.Transfer(m_RandomRotations, "m_RandomRotations");
        transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
        transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
        transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
        transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
        transfer.Transfer(m_Trees->GetInstances(), "m_TreeInstances");
        transfer.Transfer(m_Trees->GetPrototypes(), "m_TreePrototypes");
        transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
    }

    TerrainData* GetOwner() const { return m_Owner; }
    std::vector<DetailPatch>& GetPatches() { return m_Patches; }
    std::vector<DetailPrototype>& GetDetailPrototypes() { return m_DetailPrototypes; }
    std::vector<Vector3f>& GetRandomRotations() { return m_RandomRotations; }
    std::vector<PPtr<Texture2D>>& GetPreloadTextureAtlasData() { return m_PreloadTextureAtlasData; }
    int GetPatchCount() const { return m_PatchCount; }
    int GetPatchSamples() const { return m_PatchSamples; }
    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    void SetWavingGrassTint(const ColorRGBAf& tint) { m_WavingGrassTint = tint; }
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    void SetWavingGrassStrength(float value) { m_WavingGrassStrength = value; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    void SetWavingGrassAmount(float value) { m_WavingGrassAmount = value; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }
    void SetWavingGrassSpeed(float value) { m_WavingGrassSpeed = value; }

    void SetPatchCount(int count) { m_PatchCount = count; }
    void SetPatchSamples(int samples) { m_PatchSamples = samples; }
    DetailRandom& GetRandom() { return m_Random; }
    // Null before the first rebuild or preloaded pack, or once someone destroyed it.
    Texture2D* GetAtlas() const;
    const std::vector<Rectf>& GetPreloadedAtlasLayout() const { return m_PreloadedAtlasLayout; }

    // The prototypes' meshes and textures are stale; the detail renderer rebuilds them on use.
    void MarkPrototypesChanged() { m_PrototypesDirty = true; }
    bool ArePrototypesChanged() const { return m_PrototypesDirty; }
    void EnsurePrototypesCurrent()
    {
        if (m_PrototypesDirty)
            RebuildPrototypes();
    }
    // Prepares every prototype's geometry and fills the atlas, finishing a preloaded one.
    void RebuildPrototypes();
    // On the thread that read the asset: packs the stored prototype textures into an atlas that
    // has no instance ID yet; nothing when one of them does not resolve.
    void PackPreloadedAtlas();
    // Stored patches are not checked by the transfer: a layer naming a prototype the list lacks,
    // or whose counts are short, is dropped with one error naming the asset; a grid of the wrong
    // size empties the patches.
    void ValidatePatches(const char* assetName, int32_t assetID);

    bool PatchHasNoObjects(int x, int z) const { return m_Patches[size_t(x + z * m_PatchCount)].numberOfObjects.empty(); }
    bool PatchNeedsReload(int x, int z) const { return m_Patches[size_t(x + z * m_PatchCount)].dirty; }

    // Totals of the patch's instances of the mode, capped at kMaxPatchVertices.
    void CountPatchGeometry(const DetailPatch& patch, int mode, float density, uint32_t& vertexCount,
                            uint32_t& indexCount) const;
    // A new mesh of the patch's instances of the mode in terrain space, owned by the caller; null
    // when there are none.
    Mesh* MakePatchMesh(int x, int z, const Vector3f& terrainSize, int mode, float density);
    void FillPatchMesh(Mesh& mesh, int x, int z, const Vector3f& terrainSize, int mode, float density,
                       uint32_t vertexCount, uint32_t indexCount);

private:
    // Fills each prototype's geometry; textures[i] is the atlas source of prototype i or null.
    void ExtractPrototypeGeometry(std::vector<Texture2D*>& textures);
    void SetAtlas(Texture2D* atlas);
    const DetailPrototype* TakenLayerPrototype(const DetailPatch& patch, size_t layer, int mode) const;

    TerrainData* m_Owner;
    TreeDatabase* m_Trees;
    std::vector<DetailPatch> m_Patches;
    std::vector<DetailPrototype> m_DetailPrototypes;
    int32_t m_PatchCount = 0;
    int32_t m_PatchSamples = 8;
    std::vector<Vector3f> m_RandomRotations;
    ColorRGBAf m_WavingGrassTint{0.7f, 0.6f, 0.5f, 0.0f};
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    std::vector<PPtr<Texture2D>> m_PreloadTextureAtlasData;
    std::vector<Rectf> m_PreloadedAtlasLayout;
    DetailRandom m_Random{0};
    // Owned; its ID tells a destroyed atlas from a live one (0 while it is unregistered).
    mutable Texture2D* m_Atlas = nullptr;
    int32_t m_AtlasID = 0;
    bool m_PrototypesDirty = true;
};
