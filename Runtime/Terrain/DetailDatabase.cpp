/*
 * Turns a terrain's detail prototypes and per-cell counts into meshes, one for a patch and render
 * mode. RebuildPrototypes reads the geometry of the prototypes and moves their UVs into a shared
 * atlas; it has to run before MakePatchMesh, which skips prototypes without vertices.
 * MakePatchMesh first counts the instances and then fills a mesh with them, and both passes choose
 * layers and round densities through the same helpers so that the arrays fit. ValidatePatches
 * brings the patches into the form both passes index, and PackPreloadedAtlas prepares an atlas
 * that the next rebuild can take over without packing.
 */
#include "Runtime/Terrain/DetailDatabase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/MeshTexture/Image/TextureAtlas.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector4.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeWind.h"

namespace
{
constexpr int kDetailAtlasWrapClamp = 1;
// These masks must match the channels FillPatchMesh sets at its end: five for a patch, and one
// more for billboards, which also get tangents.
constexpr uint32_t kDetailPatchChannels = 0x1F;
constexpr uint32_t kDetailBillboardChannels = 0x3F;

// Ordered dither: entry (k mod 8) × 8 + (j mod 8) serves the cell in row j, column k.
constexpr float kDetailDitherTable[64] = {
    1,  49, 13, 61, 4,  52, 16, 64, 33, 17, 45, 29, 36, 20, 48, 32, 9,  57, 5,  53, 12, 60,
    8,  56, 41, 25, 37, 21, 44, 28, 40, 24, 3,  51, 15, 63, 2,  50, 14, 62, 35, 19, 47, 31,
    34, 18, 46, 30, 11, 59, 7,  55, 10, 58, 6,  54, 43, 27, 39, 23, 42, 26, 38, 22,
};

// Whether the patch holds the counts of layer position layer, without overflowing for huge cells.
bool DetailLayerHasCounts(const DetailPatch& patch, size_t layer, size_t cells)
{
    // With 256 cells and 600 counts, 600 / 256 is 2, so layers 0 and 1 have full blocks and layer
    // 2 does not. With no cells there is nothing to read, and testing that first keeps the
    // division from dividing by zero.
    return cells == 0 || patch.numberOfObjects.size() / cells > layer;
}

// Written so that NaN reads as 0: the dither converts to an integer.
float ClampDetailDensity(float density)
{
    return density > 0.0f ? std::min(density, 1.0f) : 0.0f;
}

// Spreads the fraction lost in rounding over neighbouring cells. The added offset runs from 0.5/64
// to 63.5/64, so density 0.5 with 3 stored (1.5) gives 1 at row 0, column 0 (entry 1, about 1.508)
// and 2 at row 1, column 0 (entry 49, about 2.258). At density 1 the offset stays below one and
// the stored count comes out unchanged.
int DitheredDetailCount(float density, int storedCount, int row, int column)
{
    const float entry = kDetailDitherTable[(column % 8) * 8 + (row % 8)];
    return static_cast<int>(density * static_cast<float>(storedCount) + (entry - 0.5f) * (1.0f / 64.0f));
}

// Rounds to nearest: 0.5 gives 128. The negated test also sends NaN to 0, and both limits come
// before the cast because converting a float outside the range of uint8_t is undefined.
uint8_t DetailColorByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value > 1.0f)
        return 255;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// 1 when any texture has a colour space other than 0.
int DetailAtlasColorSpace(const std::vector<Texture2D*>& textures)
{
    for (const Texture2D* texture : textures)
        if (texture != nullptr && texture->GetStoredColorSpace() != 0)
            return 1;
    return 0;
}

// The mesh's channel as T when it is stored in the element form T reads; else absent.
template <class T>
bool CopyDetailMeshChannel(const Mesh& mesh, int channel, ChannelFormat format, int dimension, std::vector<T>& out)
{
    const VertexData& data = mesh.GetVertexData();
    if (!data.HasChannel(channel))
        return false;
    const VertexChannelFormats formats = mesh.GetChannelFormats();
    // The iterator reads raw elements as T, so a channel stored in another format or dimension
    // would be misread. It counts as absent instead; out stays untouched and the caller fills in
    // its default.
    if (formats.channels[channel].format != uint8_t(format) || formats.channels[channel].dimension != dimension)
        return false;
    StrideIterator<T> in = data.MakeStrideIterator<T>(channel);
    if (in.GetPointer() == nullptr)
        return false;
    out.resize(mesh.GetVertexCount());
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        out[v] = in[v];
    return true;
}

// Empty vertices are the mark TakenLayerPrototype tests. An unusable prototype thus keeps its
// place in the list, so the layer indices in the patches stay right, but it draws nothing.
void MakeDetailPrototypeUnusable(DetailPrototype& prototype)
{
    prototype.vertices.clear();
    prototype.uvs.clear();
    prototype.colors.clear();
    prototype.triangles.clear();
}

// A mesh prototype's geometry; false (the prototype left for the caller to empty) on any check.
bool ExtractDetailMeshPrototype(DetailPrototype& prototype, GameObject& prefab, Texture2D*& texture)
{
    auto* renderer = static_cast<Renderer*>(prefab.FindComponentDerivedFrom(Renderer::kClassID));
    // A prototype gets a single atlas rectangle, which can serve the texture of one material only.
    if (renderer == nullptr || renderer->GetMaterialCount() != 1)
        return false;
    Material* material = renderer->GetMaterial(0).Resolve();
    if (material == nullptr)
        return false;
    auto* filter = static_cast<MeshFilter*>(prefab.FindComponentDerivedFrom(MeshFilter::kClassID));
    Mesh* mesh = filter != nullptr ? filter->GetSharedMeshPPtr().Resolve() : nullptr;
    // Triangles are kept as 16-bit indices: a larger mesh would draw wrong triangles.
    if (mesh == nullptr || mesh->GetVertexCount() == 0 || mesh->GetVertexCount() > 65536)
        return false;
    const uint32_t count = mesh->GetVertexCount();
    prototype.vertices.resize(count);
    mesh->CopyVertexPositions(prototype.vertices.data());
    // White passes the instance colour through ModulateColors32 unchanged: 255 with 128 gives 255
    // × 129 >> 8, which is 128. The default normals below likewise keep one entry per vertex, as
    // FillPatchMesh requires before it uses them.
    if (!CopyDetailMeshChannel(*mesh, kVertexChannelColor, ChannelFormat::Color32, 1, prototype.colors))
        prototype.colors.assign(count, ColorRGBA32(255, 255, 255, 255));
    if (!CopyDetailMeshChannel(*mesh, kVertexChannelNormal, ChannelFormat::Float32, 3, prototype.normals))
        prototype.normals.assign(count, Vector3f(0.0f, 1.0f, 0.0f));
    if (!mesh->GetVertexData().HasChannel(kVertexChannelUV))
        return false;
    prototype.uvs.resize(count);
    mesh->CopyUVs(0, prototype.uvs.data());
    std::vector<uint32_t> triangles;
    mesh->GetAllTriangles(triangles);
    if (triangles.empty())
        return false;
    prototype.triangles.resize(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i)
        prototype.triangles[i] = static_cast<uint16_t>(triangles[i]);
    Texture* mainTexture = material->GetTexture(Fragmora::PropertyID("_MainTex"));
    // A material without a 2D main texture still leaves the prototype usable; its slot in the
    // texture list is then null.
    texture = mainTexture != nullptr && mainTexture->IsDerivedFrom<Texture2D>() ? static_cast<Texture2D*>(mainTexture)
                                                                               : nullptr;
    return true;
}

void SetDetailQuadPrototype(DetailPrototype& prototype)
{
    // The vertex order (bottom left, top left, top right, bottom right) is the one the billboard
    // corners in FillPatchMesh rely on, so the two have to change together.
    const ColorRGBA32 bottom(160, 160, 160, 0);
    const ColorRGBA32 top(255, 255, 255, 255);
    prototype.vertices = {Vector3f(-0.5f, 0.0f, 0.0f), Vector3f(-0.5f, 1.0f, 0.0f), Vector3f(0.5f, 1.0f, 0.0f),
                          Vector3f(0.5f, 0.0f, 0.0f)};
    prototype.uvs = {Vector2f(0.0f, 0.0f), Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f), Vector2f(1.0f, 0.0f)};
    prototype.colors = {bottom, top, top, bottom};
    prototype.triangles = {0, 1, 2, 2, 3, 0};
}

// Changes the UVs in place, so it may run once per extraction; a second run would shrink them
// again. With a rectangle at (0.5, 0) and sides of 0.25, UV (1, 1) becomes (0.75, 0.25).
void MoveDetailUVsIntoRect(DetailPrototype& prototype, const Rectf& rect)
{
    for (Vector2f& uv : prototype.uvs)
        uv = Vector2f(rect.x + uv.x * rect.width, rect.y + uv.y * rect.height);
}
} // namespace

float DetailRandom::NextFloat()
{
    // Takes 23 bits and scales them by a float one step above 2^-23. The result runs from 0 to 1
    // with 1 included, as the largest input, 8388607, rounds up to 1.0.
    return static_cast<float>(Next() & 0x7FFFFFu) * std::bit_cast<float>(0x34000001u);
}

// Multiplies channel by channel in integers. Adding 1 to the instance colour lets the shift by 8
// keep full values full: 255 with 255 stays 255, 160 with 128 gives 20640 >> 8 = 80, and an
// instance value of 0 gives 0. Reading starts at element 0 of the prototype, writing at element
// first of the output.
void ModulateColors32(const ColorRGBA32* prototypeColors, ColorRGBA32* output, ColorRGBA32 instanceColor,
                      uint32_t first, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const ColorRGBA32& p = prototypeColors[i];
        output[first + i] = ColorRGBA32(uint8_t((p.r * (instanceColor.r + 1)) >> 8),
                                        uint8_t((p.g * (instanceColor.g + 1)) >> 8),
                                        uint8_t((p.b * (instanceColor.b + 1)) >> 8),
                                        uint8_t((p.a * (instanceColor.a + 1)) >> 8));
    }
}

DetailDatabase::~DetailDatabase()
{
    // Goes through GetAtlas rather than m_Atlas, so that an atlas already destroyed elsewhere is
    // not deleted a second time.
    Object::DeleteObject(GetAtlas());
    m_Atlas = nullptr;
}

Texture2D* DetailDatabase::GetAtlas() const
{
    // The atlas may have been destroyed elsewhere, so the pointer counts only while its ID still
    // finds the same object; the test compares addresses and does not read through m_Atlas. An
    // atlas with ID 0 is not registered, so the lookup is skipped for it.
    if (m_Atlas != nullptr && m_AtlasID != 0 && Object::FindByInstanceIDLocked(m_AtlasID) != m_Atlas)
        m_Atlas = nullptr;
    return m_Atlas;
}

void DetailDatabase::SetAtlas(Texture2D* atlas)
{
    m_Atlas = atlas;
    // The ID is copied because GetAtlas must not read it from an object that may be gone. An atlas
    // that is given a new ID has to be passed here again.
    m_AtlasID = atlas != nullptr ? atlas->GetInstanceID() : 0;
}

void DetailDatabase::ExtractPrototypeGeometry(std::vector<Texture2D*>& textures)
{
    // One slot per prototype, null where it is unusable, so that textures, rectangles and
    // prototypes share one index.
    textures.assign(m_DetailPrototypes.size(), nullptr);
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& prototype = m_DetailPrototypes[i];
        GameObject* prefab = prototype.usePrototypeMesh != 0 ? prototype.prototype.Resolve() : nullptr;
        Texture2D* quadTexture = prototype.usePrototypeMesh == 0 ? prototype.prototypeTexture.Resolve() : nullptr;
        bool usable = false;
        if (prefab != nullptr)
            usable = ExtractDetailMeshPrototype(prototype, *prefab, textures[i]);
        else if (quadTexture != nullptr)
        {
            SetDetailQuadPrototype(prototype);
            textures[i] = quadTexture;
            usable = true;
        }
        if (!usable)
        {
            MakeDetailPrototypeUnusable(prototype);
            textures[i] = nullptr;
        }
    }
}

// Extraction comes first because it rewrites the UVs from their source; a repeated rebuild then
// moves fresh values into the new rectangles instead of values already moved. When the atlas
// cannot be created, m_PrototypesDirty stays set.
void DetailDatabase::RebuildPrototypes()
{
    std::vector<Texture2D*> textures;
    ExtractPrototypeGeometry(textures);
    Texture2D* atlas = GetAtlas();
    // A preloaded layout with a rectangle per prototype is finished without packing; one that
    // falls short is packed afresh, as no rectangle beyond the layout may be read.
    const bool preloaded = atlas != nullptr && atlas->GetInstanceID() == 0;
    // ID 0 marks an atlas that is not registered yet. Once it has a fresh ID, SetAtlas must run
    // again to record it, and a later rebuild no longer takes it for a preloaded one but packs
    // into it.
    if (preloaded)
    {
        Object::AssignFreshInstanceID(atlas);
        SetAtlas(atlas);
        atlas->SetHideFlags(kHideAndDontSave);
        atlas->SetWrapMode(kDetailAtlasWrapClamp);
    }
    if (preloaded && m_PreloadedAtlasLayout.size() >= m_DetailPrototypes.size())
    {
        for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
            MoveDetailUVsIntoRect(m_DetailPrototypes[i], m_PreloadedAtlasLayout[i]);
        atlas->AfterLoad(0);
        m_PrototypesDirty = false;
        return;
    }
    // A preloaded atlas whose layout is too short also arrives here; it is registered by now and
    // its texture is reused for the packing.
    if (atlas == nullptr)
    {
        atlas = NewTexture2DObject(0, kMemTerrain);
        if (atlas == nullptr)
            return;
        SetAtlas(atlas);
        atlas->SetHideFlags(kHideAndDontSave);
        atlas->InitTexture(2, 2, kTexFormatARGB32, kTextureInitMipMaps, 1, 0);
        atlas->SetWrapMode(kDetailAtlasWrapClamp);
    }
    atlas->SetColorSpaceNoApply(DetailAtlasColorSpace(textures));
    std::vector<AtlasRect> rects(textures.size());
    if (!textures.empty())
        PackTexturesIntoAtlas(*atlas, kAtlasMaximumSize, int(textures.size()), textures.data(), rects.data(), 0,
                              true, false);
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
        MoveDetailUVsIntoRect(m_DetailPrototypes[i], Rectf(rects[i].x, rects[i].y, rects[i].width, rects[i].height));
    m_PrototypesDirty = false;
}

// Packs the listed textures ahead of a rebuild. RebuildPrototypes applies rectangle i to prototype
// i, so m_PreloadTextureAtlasData has to follow the order of the prototypes. For the same reason
// one reference that does not resolve gives up the whole packing, before the atlas or the layout
// is changed.
void DetailDatabase::PackPreloadedAtlas()
{
    if (m_PreloadTextureAtlasData.empty())
        return;
    std::vector<Texture2D*> textures;
    textures.reserve(m_PreloadTextureAtlasData.size());
    for (const PPtr<Texture2D>& reference : m_PreloadTextureAtlasData)
    {
        Texture2D* texture = reference.Resolve();
        if (texture == nullptr)
            return;
        textures.push_back(texture);
    }
    // Made before the old atlas is deleted, so that a failed creation leaves the old one in place.
    Texture2D* atlas = NewUnregisteredTerrainTexture();
    if (atlas == nullptr)
        return;
    // A database packs its preloaded atlas once, right after reading; an earlier one is replaced.
    Object::DeleteObject(GetAtlas());
    SetAtlas(atlas);
    m_PreloadedAtlasLayout.assign(textures.size(), Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    atlas->SetColorSpaceNoApply(DetailAtlasColorSpace(textures));
    std::vector<AtlasRect> rects(textures.size());
    if (PackTexturesIntoAtlas(*atlas, kAtlasMaximumSize, int(textures.size()), textures.data(), rects.data(), 0,
                              false, false))
        for (size_t i = 0; i < rects.size(); ++i)
            m_PreloadedAtlasLayout[i] = Rectf(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
}

// Ensures that layer position i of a patch owns the counts from i × cells up to (i + 1) × cells,
// as the mesh passes index them. A layer is removed together with its block: with two prototypes
// and the layer indices 0, 5, 1, the second entry and its counts go and the third moves to
// position 1. However much is dropped, one error is reported.
void DetailDatabase::ValidatePatches(const char* assetName, int32_t assetID)
{
    const size_t samples = m_PatchSamples > 0 ? size_t(m_PatchSamples) : 0;
    const size_t cells = samples * samples;
    const size_t expectedPatches = m_PatchCount > 0 ? size_t(m_PatchCount) * size_t(m_PatchCount) : 0;
    bool dropped = false;
    // With a wrong number of patches the index x + z × m_PatchCount means nothing, so the whole
    // grid goes. The count becomes 0, which makes MakePatchMesh refuse every coordinate.
    if (m_Patches.size() != expectedPatches || (m_PatchCount > 0 && samples == 0))
    {
        dropped = !m_Patches.empty() || m_PatchCount != 0;
        m_Patches.clear();
        m_PatchCount = 0;
    }
    for (DetailPatch& patch : m_Patches)
    {
        std::vector<uint8_t> layers;
        std::vector<uint8_t> counts;
        for (size_t i = 0; i < patch.layerIndices.size(); ++i)
        {
            const bool known = patch.layerIndices[i] < m_DetailPrototypes.size();
            const bool counted = DetailLayerHasCounts(patch, i, cells);
            if (!known || !counted)
            {
                dropped = true;
                continue;
            }
            layers.push_back(patch.layerIndices[i]);
            counts.insert(counts.end(), patch.numberOfObjects.begin() + ptrdiff_t(i * cells),
                          patch.numberOfObjects.begin() + ptrdiff_t((i + 1) * cells));
        }
        // Also catches counts left over behind the last listed layer, which the loop does not
        // visit.
        if (counts.size() != patch.numberOfObjects.size())
            dropped = true;
        patch.layerIndices = std::move(layers);
        patch.numberOfObjects = std::move(counts);
    }
    if (dropped)
        ErrorStringObjectFormat(assetID,
                                "The terrain %s has detail patches naming missing detail prototypes or lacking "
                                "their counts; those detail layers were dropped.",
                                assetName);
}

// Decides for both mesh passes which layers take part; if they disagreed, the fill would not match
// the reserved arrays. A returned prototype has at least one vertex, which the divisions by its
// vertex count in both passes need.
const DetailPrototype* DetailDatabase::TakenLayerPrototype(const DetailPatch& patch, size_t layer, int mode) const
{
    const size_t index = patch.layerIndices[layer];
    if (index >= m_DetailPrototypes.size())
        return nullptr;
    const DetailPrototype& prototype = m_DetailPrototypes[index];
    if (prototype.renderMode != mode || prototype.vertices.empty())
        return nullptr;
    return &prototype;
}

// Sizes the arrays for FillPatchMesh without placing anything. A layer's sum is cut to the whole
// instances that still fit under kMaxPatchVertices: with room for 10 vertices and a prototype of
// 4, at most 2 instances are counted and 8 vertices reserved, and later layers share what remains.
void DetailDatabase::CountPatchGeometry(const DetailPatch& patch, int mode, float density, uint32_t& vertexCount,
                                        uint32_t& indexCount) const
{
    vertexCount = 0;
    indexCount = 0;
    density = ClampDetailDensity(density);
    const int samples = m_PatchSamples;
    const size_t cells = size_t(std::max(samples, 0)) * size_t(std::max(samples, 0));
    for (size_t i = 0; i < patch.layerIndices.size(); ++i)
    {
        const DetailPrototype* prototype = TakenLayerPrototype(patch, i, mode);
        if (prototype == nullptr || !DetailLayerHasCounts(patch, i, cells))
            continue;
        uint64_t sum = 0;
        for (int j = 0; j < samples; ++j)
            for (int k = 0; k < samples; ++k)
            {
                const int stored = patch.numberOfObjects[(i * size_t(samples) + size_t(j)) * size_t(samples) + size_t(k)];
                if (stored != 0)
                    sum += uint64_t(std::max(DitheredDetailCount(density, stored, j, k), 0));
            }
        const uint32_t pv = uint32_t(prototype->vertices.size());
        const uint32_t cap = (kMaxPatchVertices - vertexCount) / pv;
        const uint32_t n = uint32_t(std::min<uint64_t>(sum, cap));
        vertexCount += n * pv;
        indexCount += n * uint32_t(prototype->triangles.size());
    }
}

// Null stands for coordinates outside the grid, for a patch with nothing to draw in this mode at
// this density, and for a failed creation. The database keeps no pointer to the mesh it returns.
Mesh* DetailDatabase::MakePatchMesh(int x, int z, const Vector3f& terrainSize, int mode, float density)
{
    if (x < 0 || z < 0 || x >= m_PatchCount || z >= m_PatchCount)
        return nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    CountPatchGeometry(m_Patches[size_t(x + z * m_PatchCount)], mode, density, vertexCount, indexCount);
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    Mesh* mesh = CreateObjectFromCode<Mesh>(kMemTerrain, 4);
    if (mesh == nullptr)
        return nullptr;
    mesh->SetHideFlags(kHideAndDontSave);
    FillPatchMesh(*mesh, x, z, terrainSize, mode, density, vertexCount, indexCount);
    return mesh;
}

void DetailDatabase::FillPatchMesh(Mesh& mesh, int x, int z, const Vector3f& terrainSize, int mode, float density,
                                   uint32_t vertexCount, uint32_t indexCount)
{
    const DetailPatch& patch = m_Patches[size_t(x + z * m_PatchCount)];
    density = ClampDetailDensity(density);
    // Without an owner the instances stand at height 0 and the terrain normal points straight up.
    const Heightmap* heightmap = m_Owner != nullptr ? &m_Owner->GetHeightmap() : nullptr;
    const bool billboard = mode == DetailPrototype::kBillboardGrass;
    std::vector<Vector3f> positions(vertexCount);
    std::vector<Vector3f> normals(vertexCount);
    std::vector<ColorRGBA32> colors(vertexCount);
    std::vector<Vector2f> uvs(vertexCount);
    std::vector<Vector2f> terrainUVs(vertexCount);
    std::vector<Vector4f> tangents(billboard ? vertexCount : 0);
    std::vector<uint16_t> indices(indexCount);

    uint32_t v = 0;
    uint32_t ii = 0;
    float maxHeight = 0.0f;
    float maxWidth = 0.0f;
    const int P = m_PatchCount;
    const int S = m_PatchSamples;
    const size_t cells = size_t(std::max(S, 0)) * size_t(std::max(S, 0));
    const float cellSize = 1.0f / float(P * S);
    for (size_t i = 0; i < patch.layerIndices.size(); ++i)
    {
        const DetailPrototype* prototype = TakenLayerPrototype(patch, i, mode);
        if (prototype == nullptr || !DetailLayerHasCounts(patch, i, cells))
            continue;
        const uint32_t pv = uint32_t(prototype->vertices.size());
        const uint32_t pi = uint32_t(prototype->triangles.size());
        for (int j = 0; j < S; ++j)
            for (int k = 0; k < S; ++k)
            {
                // Counts are stored by layer, then row, then column: with 16 samples, layer 1, row
                // 2, column 3 is (16 + 2) × 16 + 3 = 291.
                const int cellIndex = (int(i) * S + j) * S + k;
                const int stored = patch.numberOfObjects[size_t(cellIndex)];
                if (stored == 0)
                    continue;
                // The dither receives the count limited to the vertices still free, so near the
                // cap this pass may place fewer instances than were counted.
                const int m = std::min(stored, int((kMaxPatchVertices - v) / pv));
                int count = DitheredDetailCount(density, m, j, k);
                // Seeded from the patch and the cell, so a cell's instances do not depend on what
                // was placed before it. A lower density then drops the last instances of a cell
                // and leaves the others where they were. The draws below are part of this: an
                // extra one would move the later instances of the cell.
                m_Random.Seed((uint32_t(x) * uint32_t(P) + uint32_t(z)) * 1013u + uint32_t(cellIndex));
                for (; count > 0; --count)
                {
                    // Kept within what the counting pass reserved.
                    if (v + pv > vertexCount || ii + pi > indexCount)
                        break;
                    const float r1 = m_Random.NextFloat();
                    const float r2 = m_Random.NextFloat();
                    // u and w are fractions of the whole terrain: with 4 patches of 16 cells,
                    // patch 1, column 8 and r1 of 0.5 give 0.25 + 8/64 + 0.5/64, about 0.383. They
                    // look up the height, become the second UV set and, times the terrain size,
                    // the position.
                    const float u = float(x) / float(P) + float(k) * cellSize + r1 * cellSize;
                    const float w = float(z) / float(P) + float(j) * cellSize + r2 * cellSize;
                    const float h = heightmap != nullptr ? heightmap->GetInterpolatedHeight(u, w) : 0.0f;
                    const Vector3f position(terrainSize.x * u, h, terrainSize.z * w);
                    const float noise = WindNoise(position.x * prototype->noiseSpread, position.z * prototype->noiseSpread);
                    // Blends from the dry colour and minimum size at 0 to the healthy colour and
                    // maximum size at 1. Nothing clamps t here; DetailColorByte limits the
                    // colours, while the sizes follow t past either end.
                    const float t = (noise + 0.69f) / 1.483f;
                    const ColorRGBAf& healthy = prototype->healthyColor;
                    const ColorRGBAf& dry = prototype->dryColor;
                    const ColorRGBA32 instanceColor(DetailColorByte(healthy.r * t + dry.r * (1.0f - t)),
                                                    DetailColorByte(healthy.g * t + dry.g * (1.0f - t)),
                                                    DetailColorByte(healthy.b * t + dry.b * (1.0f - t)),
                                                    DetailColorByte(healthy.a * t + dry.a * (1.0f - t)));
                    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
                    if (billboard)
                    {
                        const float height = prototype->minHeight + (prototype->maxHeight - prototype->minHeight) * t;
                        // This is half the width, because the corners lie at plus and minus this
                        // value: a range of 1 to 2 with t at 0.5 gives 0.75, a quad 1.5 wide.
                        const float width =
                            0.5f * prototype->minWidth + 0.5f * (prototype->maxWidth - prototype->minWidth) * t;
                        maxHeight = std::max(maxHeight, height);
                        maxWidth = std::max(maxWidth, width);
                        // The quad's corners in vertex order; a larger prototype's extra vertices get none.
                        const Vector4f corners[4] = {Vector4f(-width, 0, 0, 0), Vector4f(-width, height, 0, 0),
                                                     Vector4f(width, height, 0, 0), Vector4f(width, 0, 0, 0)};
                        for (uint32_t p = 0; p < pv; ++p)
                        {
                            // The vertices of a billboard share one ground point and the tangents
                            // carry the corner offsets, so the positions alone give the quad no
                            // extent.
                            positions[v + p] = position;
                            tangents[v + p] = p < 4 ? corners[p] : Vector4f(0, 0, 0, 0);
                        }
                    }
                    else
                    {
                        // A turn about the vertical axis, for which the quaternion takes half the
                        // angle. Billboards skip this third draw.
                        const float angle = m_Random.NextFloat() * 6.2831850f;
                        rotation = Quaternionf(0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f));
                        const float width = prototype->minWidth * (1.0f - t) + prototype->maxWidth * t;
                        const float height = prototype->minHeight * (1.0f - t) + prototype->maxHeight * t;
                        Matrix4x4f matrix;
                        matrix.SetTRS(position, rotation, Vector3f(width, height, width));
                        for (uint32_t p = 0; p < pv; ++p)
                            positions[v + p] = matrix.MultiplyPoint3(prototype->vertices[p]);
                    }
                    // The prototype's own normals serve only in kVertexLit mode and with one per
                    // vertex, and they turn with the instance. Otherwise its vertices share the
                    // normal of the ground at this point.
                    const bool meshNormals = mode == DetailPrototype::kVertexLit && prototype->normals.size() == pv;
                    const Vector3f terrainNormal = heightmap != nullptr && !meshNormals
                                                       ? heightmap->GetInterpolatedNormal(u, w)
                                                       : Vector3f(0.0f, 1.0f, 0.0f);
                    for (uint32_t p = 0; p < pv; ++p)
                    {
                        normals[v + p] = meshNormals ? RotateVectorByQuat(rotation, prototype->normals[p]) : terrainNormal;
                        uvs[v + p] = prototype->uvs[p];
                        terrainUVs[v + p] = Vector2f(u, w);
                    }
                    ModulateColors32(prototype->colors.data(), colors.data(), instanceColor, v, pv);
                    // Prototype indices start at 0, so v shifts them to this instance: after 8
                    // vertices, the triangle 2, 3, 0 becomes 10, 11, 8. kMaxPatchVertices must not
                    // exceed 65536, or these 16-bit indices would wrap.
                    for (uint32_t p = 0; p < pi; ++p)
                        indices[ii + p] = uint16_t(prototype->triangles[p] + v);
                    ii += pi;
                    v += pv;
                }
            }
    }

    mesh.Clear(true);
    const uint32_t channels = billboard ? kDetailBillboardChannels : kDetailPatchChannels;
    // Uses v, not vertexCount: the unwritten tail of the arrays would otherwise enter the mesh as
    // stray vertices and distort its bounds.
    mesh.ResizeVertices(v, channels, mesh.GetStreamsLayout(), mesh.GetChannelFormats());
    mesh.SetVertices(positions.data(), v);
    mesh.SetNormals(normals.data(), v);
    mesh.SetColors32(colors.data(), v);
    mesh.SetUV(0, uvs.data(), v);
    mesh.SetUV(1, terrainUVs.data(), v);
    if (billboard)
        mesh.SetTangents(tangents.data(), v);
    mesh.SetSubMeshCount(1, false);
    mesh.SetIndicesWithFlags(indices.data(), ii, 0, kPrimitiveTriangles, kIndices16Bit);
    mesh.SetChannelsDirty(channels, true);
    mesh.RecalculateBounds();
    if (billboard)
    {
        // The recalculated box covers just the ground points, so it grows by the largest quad.
        // With points at height 10 and a maxHeight of 2, the centre moves to 11 and the extent
        // becomes 1, which spans 10 to 12. Sideways, the larger of maxWidth (already a half width)
        // and maxHeight is added on both axes.
        AABB bounds = mesh.GetBounds();
        Vector3f centre = bounds.GetCenter();
        Vector3f extent = bounds.GetExtent();
        centre.y += maxHeight * 0.5f;
        extent.y += maxHeight * 0.5f;
        extent.x += std::max(maxWidth, maxHeight);
        extent.z += std::max(maxWidth, maxHeight);
        mesh.SetBounds(AABB(centre, extent));
    }
}
