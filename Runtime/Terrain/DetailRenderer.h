#pragma once
// DetailRenderer: one terrain's grass and detail meshes for one camera. It builds a mesh per patch
// and render mode on the first frame that needs it and keeps it, picks the patches of a window
// around the camera within the detail distance and the frustum, and submits one one-frame renderer
// per visible patch and mode with the values that make grass wave and billboards face the camera.

#include <cstdint>
#include <vector>

#include "Runtime/ObjectModel/BaseClasses/OwnedObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/Terrain/DetailMapPool.h"
#include "Runtime/Terrain/TreeRenderer.h"

class Camera;
class Material;
class Mesh;
class TerrainData;

struct DetailRenderPatch
{
    // Hidden, made for the patch; a destroy of every object (or a script's) may take it first.
    OwnedObject<Mesh> mesh;
    bool visible = false;
    bool empty = false;
    bool built = false;
    int lastUsed = 0;
    int x = 0;
    int z = 0;
};

// What one render call did, for the trace and the tests.
struct DetailRenderStats
{
    int visitedPatches = 0;
    int drawnPatches = 0;
};

class DetailRenderer
{
public:
    static constexpr int kModeCount = 3;
    static constexpr float kDetailCutoff = 0.375f;

    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& terrainPosition, uint8_t lightmapIndex);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    // Density is clamped into [0, 1]; collectPatches keeps only the window's patches.
    void Render(Camera& camera, float detailDistance, int layer, float density, bool collectPatches);
    DetailRenderPatch& AcquirePatch(int x, int z, int mode, float density);
    void DropAllPatches();
    // Erases the patches whose database patch wants reloading.
    void DropChangedPatches();
    // Deletes the materials and every patch mesh; the entries stay, to be built again.
    void ReleaseResources();
    void SetLightmapIndex(int index) { m_LightmapIndex = uint8_t(index); }

    // The patch window [minX, maxX] × [minZ, maxZ] around a camera at rel (terrain space).
    struct Window
    {
        int centreX, centreZ, radiusX, radiusZ, minX, maxX, minZ, maxZ;
    };
    static Window ComputeWindow(const Vector3f& rel, const Vector3f& size, int patchCount, float detailDistance);

    const DetailPatchMap<DetailRenderPatch>& GetPatches(int mode) const { return m_Patches[mode]; }
    Material* GetMaterial(int mode) const;
    int GetRenderCounter() const { return m_RenderCounter; }
    float GetWaveTime() const { return m_WaveTime; }
    uint8_t GetLightmapIndex() const { return m_LightmapIndex; }
    const DetailRenderStats& GetLastStats() const { return m_LastStats; }

private:
    // The three materials, made at the first render with patches: a terrain without details needs
    // no detail shaders. Missing ones are reported once.
    void EnsureMaterials();
    void ErasePatch(DetailPatchMap<DetailRenderPatch>& map, DetailPatchMap<DetailRenderPatch>::iterator it);
    void DeletePatchMesh(DetailRenderPatch& patch);

    PPtr<Material> m_Materials[kModeCount];
    bool m_MaterialsMade = false;
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize{0.0f, 0.0f, 0.0f};
    uint8_t m_LightmapIndex;
    DetailPatchMap<DetailRenderPatch> m_Patches[kModeCount];
    Vector3f m_TerrainPosition;
    int m_RenderCounter = 0;
    float m_WaveTime = 0.0f;
    DetailRenderStats m_LastStats;
    // The one-frame draws of this renderer still in a camera's list: detached before their mesh goes.
    std::vector<TreeBillboardRenderer*> m_Submitted;
};
