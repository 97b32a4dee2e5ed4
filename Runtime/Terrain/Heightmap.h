#pragma once
// Heightmap: the height grid of one terrain asset and every question about the terrain's shape —
// sample and interpolated heights, normals, the quad tree's per-patch error and height range, the
// vertices of one render patch and the samples of the physics height field.
//
// The grid is square with 16 * 2^levels + 1 samples a side; patch reads index without clamping, so
// CheckAfterLoad refuses any stored grid of another form before the first patch read.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/Physics/PhysicMaterial.h"

class Collider;
class Heightmap;
class TerrainData;
namespace PhysicsKit
{
class HeightField;
struct HeightFieldDesc;
} // namespace PhysicsKit

// The terrain links ComputeNormalAcrossNeighbours follows: a terrain's heightmap (null when its
// asset is gone) and its four neighbours along -x, +x, -z and +z (null when unlinked).
struct HeightmapNeighbourhood
{
    const Heightmap* heightmap = nullptr;
    const HeightmapNeighbourhood* left = nullptr;
    const HeightmapNeighbourhood* right = nullptr;
    const HeightmapNeighbourhood* bottom = nullptr;
    const HeightmapNeighbourhood* top = nullptr;
};

class Heightmap
{
public:
    // Samples along a patch side and the sample value whose world height is m_Scale.y.
    static constexpr int kPatchSize = 17;
    static constexpr int kPatchCells = 16;
    static constexpr float kMaxSampleValue = 32766.0f;
    // Levels above which a grid (16 * 2^levels + 1 samples a side) could not be held.
    static constexpr int kMaxLevels = 11;
    // The physics sample word: raw height in the low 16 bits, the material in both 7-bit triangle
    // fields, and the tessellation flag, set on every sample.
    static constexpr uint32_t kTessellationFlag = 0x800000u;
    // The kit index of a physic material whose kit material is not made yet.
    static constexpr uint16_t kNoKitMaterial = 0xFFFF;

    explicit Heightmap(TerrainData* owner = nullptr) : m_Owner(owner) {}
    virtual ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;
    virtual void AwakeFromLoadThreaded() {}

    TerrainData* GetOwner() const { return m_Owner; }

    static const char* GetTypeString() { return "Heightmap"; }
    // The stored form; the loaded grid is checked by CheckAfterLoad before any other use.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    const PPtr<PhysicMaterial>& GetDefaultPhysicMaterial() const { return m_DefaultPhysicMaterial; }
    void SetDefaultPhysicMaterial(const PPtr<PhysicMaterial>& material)
    {
        m_DefaultPhysicMaterial = material;
    }

    // Replaces the grid with flat samples of the given side (16 * 2^levels + 1) and fresh patch data.
    void ResetFlat(int levels);
    // Replaces the samples (side * side, sample (x, z) at z + x * side) and recomputes the patch data.
    void SetHeights(int levels, const std::vector<int16_t>& heights);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    const Vector3f& GetScale() const { return m_Scale; }
    void SetScale(const Vector3f& scale) { m_Scale = scale; }
    const std::vector<int16_t>& GetHeights() const { return m_Heights; }
    const std::vector<float>& GetPrecomputedErrors() const { return m_PrecomputedError; }
    const std::vector<std::pair<float, float>>& GetMinMaxPatchHeights() const { return m_MinMaxPatchHeights; }

    // Stored fields, as loading fills them (CheckAfterLoad must follow).
    std::vector<int16_t>& StoredHeights() { return m_Heights; }
    std::vector<float>& StoredPrecomputedError() { return m_PrecomputedError; }
    std::vector<std::pair<float, float>>& StoredMinMaxPatchHeights() { return m_MinMaxPatchHeights; }
    void SetStoredSize(int width, int height, int levels);

    // Checks the loaded grid: a grid of the wrong form or sample count is refused with an error
    // naming the asset and replaced by a flat 17 x 17 one (false); per-patch arrays of the wrong
    // length alone are recomputed.
    bool CheckAfterLoad(std::string_view assetName, int instanceID = 0);
    // No grid yet: an asset made from code before its heights are set.
    bool IsUnset() const { return m_Heights.empty() && m_Width == 0 && m_Height == 0 && m_Levels == 0; }

    // World height of sample (x, z), both clamped into the grid.
    float GetHeight(int x, int z) const;
    // Height and normal at normalised coordinates, each cell split on its (x, z)-(x + 1, z + 1) diagonal.
    float GetInterpolatedHeight(float u, float v) const;
    Vector3f GetInterpolatedNormal(float u, float v) const;
    Vector3f ComputeNormal(int x, int z) const;
    // As ComputeNormal, reading samples beyond the border from the linked neighbours.
    Vector3f ComputeNormalAcrossNeighbours(int x, int z, const HeightmapNeighbourhood* links) const;
    Vector3f GetSize() const;

    int GetPatchIndex(int x, int y, int level) const;
    int GetPatchCount() const { return PatchCountForLevels(m_Levels); }
    static int PatchCountForLevels(int levels);
    float GetPrecomputedError(int x, int y, int level) const;
    AABB GetPatchBounds(int x, int y, int level) const;
    // Recomputes every patch whose error is +infinity; changed receives their indices.
    void RecomputeInvalidPatches(std::vector<int>& changed);
    // Writes the 289 vertices of a patch into three strided streams.
    void FillPatchVertices(Vector3f* positions, size_t positionStride, Vector3f* normals, size_t normalStride,
                           float* uvs, size_t uvStride, int x, int y, int level,
                           const HeightmapNeighbourhood* links) const;

    // The physics height field, made on first use; null without a 3D physics module.
    PhysicsKit::HeightField* GetNxHeightField();
    // Makes the height field or reloads it in place from the current samples, then rebuilds every
    // linked collider's shape.
    void UpdatePhysics();
    // The colliders standing on the field, most recently linked first; a collider is in it once.
    void LinkCollider(Collider* collider);
    void UnlinkCollider(Collider* collider);
    const std::vector<Collider*>& GetLinkedColliders() const { return m_Colliders; }
    // The kit material index of the field's triangles: the default physic material's, 0 without one
    // (or before its kit material is made).
    int GetMaterialIndex() const;
    // The field's description over samples (which MakePhysicsSamples fills).
    PhysicsKit::HeightFieldDesc MakeHeightFieldDesc(const std::vector<uint32_t>& samples) const;

    // The physics height field's samples, in m_Heights order, for material index materialIndex.
    std::vector<uint32_t> MakePhysicsSamples(int materialIndex) const;
    static uint32_t PhysicsSampleWord(int16_t height, int materialIndex);

private:
    // Where sample (x, z) of the grid is stored: columns of m_Height samples.
    size_t SampleIndex(int x, int z) const
    {
        return static_cast<size_t>(z) + static_cast<size_t>(x) * static_cast<size_t>(m_Height);
    }
    float SampleWorldHeight(int x, int z) const;
    float ComputeMaximumHeightError(int x, int y, int level) const;
    std::pair<float, float> ComputeMinMax(int x, int y, int level) const;
    void RecomputeAllPatches();
    void MakeOrReloadHeightField();

    TerrainData* m_Owner;
    std::vector<int16_t> m_Heights;
    std::vector<float> m_PrecomputedError;
    std::vector<std::pair<float, float>> m_MinMaxPatchHeights;
    PPtr<PhysicMaterial> m_DefaultPhysicMaterial;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Levels = 0;
    Vector3f m_Scale{1.0f, 1.0f, 1.0f};
    PhysicsKit::HeightField* m_HeightField = nullptr;
    std::vector<Collider*> m_Colliders;
};

template <class TransferFunction> void Heightmap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Heights, "m_Heights");
    transfer.Align();
    transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
    // Stored as one float list, minimum then maximum of each patch; an odd count leaves the list
    // short, so the check after loading recomputes it.
    std::vector<float> minMax;
    minMax.reserve(m_MinMaxPatchHeights.size() * 2);
    for (const std::pair<float, float>& range : m_MinMaxPatchHeights)
    {
        minMax.push_back(range.first);
        minMax.push_back(range.second);
    }
    transfer.Transfer(minMax, "m_MinMaxPatchHeights");
    if (transfer.IsReading())
    {
        m_MinMaxPatchHeights.resize(minMax.size() / 2);
        for (size_t i = 0; i < m_MinMaxPatchHeights.size(); ++i)
            m_MinMaxPatchHeights[i] = {minMax[2 * i], minMax[2 * i + 1]};
    }
    transfer.Transfer(m_DefaultPhysicMaterial, "m_DefaultPhysicMaterial");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale");
}
