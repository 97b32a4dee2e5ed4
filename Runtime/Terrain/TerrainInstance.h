#pragma once
// TerrainInstance: the native state of a managed Terrain component — its render settings, its
// terrain asset and neighbours, and one height-field renderer per camera that sees it. It takes
// the asset's change notices, applies them before the next render, and answers height queries.

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

class Camera;
class GameObject;
class Material;
class TerrainData;
struct TreeInstance;

enum TerrainRenderFlags : int32_t
{
    kTerrainRenderHeightmap = 1,
    kTerrainRenderTrees = 2,
    kTerrainRenderDetails = 4,
    kTerrainRenderAll = 7,
};

class TerrainInstance
{
public:
    // Frames a camera's renderers are kept after its last use.
    static constexpr int kUnusedRendererFrames = 100;

    struct CameraRenderers
    {
        // By instance ID: the camera may be destroyed while its entry waits to be collected.
        int32_t cameraID = 0;
        std::unique_ptr<TerrainRenderer> heightmap;
        // Declared after the height field's: an entry's tree renderer goes first.
        std::unique_ptr<TreeRenderer> trees;
        std::unique_ptr<DetailRenderer> details;
        int32_t lastUsedFrame = 0;
    };

    explicit TerrainInstance(GameObject* gameObject);
    // Unlinks itself from the terrains that name it as a neighbour.
    ~TerrainInstance();
    TerrainInstance(const TerrainInstance&) = delete;
    TerrainInstance& operator=(const TerrainInstance&) = delete;

    void OnEnable();
    void OnDisable();
    // Destroys every camera's renderers.
    void Flush();
    // The camera's renderers, made when missing; null when the camera does not see the terrain's
    // layer or the asset is gone.
    CameraRenderers* GetRenderers(Camera& camera, int frame);
    // The camera's height-field renderer without making one.
    TerrainRenderer* FindTerrainRenderer(const Camera& camera) const;
    void CollectUnusedRenderers(int frame);
    void ApplyDelayedChanges();
    // 8 flushes at once (the other bits dropped); 16 drops dirty details at once; the rest waits.
    void OnTerrainChanged(int32_t flags);
    void ApplyDelayedHeightmapModification();
    void SetNeighbors(TerrainInstance* left, TerrainInstance* top, TerrainInstance* right, TerrainInstance* bottom);
    void SetLightmapIndex(int index);
    // Clamped into [0, 1].
    void SetDetailObjectDensity(float density);
    Vector3f GetPosition() const;
    // Relative to the terrain's height (its y not added); 0 without an asset. Points outside read
    // the clamped edge.
    float SampleHeight(const Vector3f& worldPosition) const;
    // False without an asset or with a prototype index the asset lacks. The first tree of an asset
    // makes the tree renderers anew; later ones join them.
    bool AddTreeInstance(const TreeInstance& tree);
    int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);
    // Whether the game object's layer is in the mask.
    bool IsOnLayerOf(uint32_t cullingMask) const;

    GameObject* GetGameObject() const;
    TerrainData* GetTerrainData() const;
    PPtr<TerrainData> GetTerrainDataPPtr() const { return m_TerrainData; }
    void SetTerrainData(PPtr<TerrainData> data) { m_TerrainData = data; }
    const std::vector<CameraRenderers>& GetCameraRenderers() const { return m_Renderers; }
    int32_t GetPendingChangedFlags() const { return m_PendingChangedFlags; }
    const Vector3f& GetCachedPosition() const { return m_CachedPosition; }
    void SetCachedPosition(const Vector3f& position) { m_CachedPosition = position; }
    TerrainInstance* GetLeft() const { return m_Left; }
    TerrainInstance* GetRight() const { return m_Right; }
    TerrainInstance* GetTop() const { return m_Top; }
    TerrainInstance* GetBottom() const { return m_Bottom; }
    // How many times the detail patches were dropped.
    int GetDetailPatchDrops() const { return m_DetailPatchDrops; }
    int GetDirtyDetailRemovals() const { return m_DirtyDetailRemovals; }

    // The plain settings.
    float heightmapPixelError = 5.0f;
    int32_t heightmapMaximumLOD = 0;
    float basemapDistance = 1000.0f;
    int32_t lightmapIndex = -1;
    int32_t lightmapSize = 1024;
    float treeDistance = 5000.0f;
    float treeBillboardDistance = 50.0f;
    float treeCrossFadeLength = 5.0f;
    int32_t treeMaximumFullLODCount = 50;
    float detailObjectDistance = 80.0f;
    float detailObjectDensity = 1.0f;
    bool castShadows = true;
    bool drawTreesAndFoliage = true;
    bool collectDetailPatches = true;
    PPtr<Material> materialTemplate;
    int32_t editorRenderFlags = kTerrainRenderAll;

private:
    void DropAllDetailPatches();

    PPtr<TerrainData> m_TerrainData;
    Vector3f m_CachedPosition{0.0f, 0.0f, 0.0f};
    int32_t m_GameObjectID = 0;
    TerrainInstance* m_Left = nullptr;
    TerrainInstance* m_Right = nullptr;
    TerrainInstance* m_Bottom = nullptr;
    TerrainInstance* m_Top = nullptr;
    int32_t m_PendingChangedFlags = 0;
    std::vector<CameraRenderers> m_Renderers;
    int m_DetailPatchDrops = 0;
    int m_DirtyDetailRemovals = 0;
};
