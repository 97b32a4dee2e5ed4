#pragma once
// Camera culling: before a camera renders, CameraCull finds what it will draw: the visible nodes of
// the renderer scene, of the global and the camera's own one-frame renderer lists and of the
// terrain, through the frustum, culling mask, levels of detail, per-layer distances and, when the
// scene has baked occlusion data, the occlusion kit. Everything lands in one CameraCullResults on
// the caller's stack. Scripts run inside ("OnPreCull", "OnWillRenderObject"); the camera's guard,
// the scene's callback counter and the render manager's queues keep that safe.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Plane.h"
#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/LODGroupManager.h"
#include "Runtime/Rendering/LightCulling.h"
#include "Runtime/Rendering/Occlusion/OcclusionKit.h"
#include "Runtime/Rendering/SceneNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class Camera;
class Shader;

enum CullFlag : uint8_t
{
    kCullEvenWhenDisabled = 1,
    kCullWithOcclusion = 2,
    kCullLightsAndShadows = 4,
};

enum CullRendererList
{
    kCullListCoveredScene = 0,
    kCullListScene = 1,
    kCullListGlobalIntermediate = 2,
    kCullListCameraIntermediate = 3,
    kCullListTerrain = 4,
    kCullListCount = 5,
};

enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

struct CullRequest
{
    PPtr<Shader> replacementShader;
    int replacementTagID = 0;
    bool hasReplacementTag = false;
    uint8_t flags = kCullLightsAndShadows;
};

// What the render loops read of a visible renderer.
struct VisibleNode
{
    VisibleNode() = default;
    // Copies the transform straight into the record, as the cull fills one per visible renderer.
    VisibleNode(const TransformInfo& info, BaseRenderer* of) : transform(info), renderer(of) {}

    TransformInfo transform;
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;
};

struct CullRendererListView
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int count = 0;
};

struct SceneCullingParameters
{
    LODParameters lodParameters;
    Plane cullingPlanes[10];
    int cullingPlaneCount = 0;
    uint32_t cullingMask = 0;
    float layerCullDistances[32] = {};
    int layerCullMode = kLayerCullNone;
    bool isOrthographic = false;
    Matrix4x4f worldToClip;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    // The camera's forward axis: planar layer distances are planes (-forward, distance).
    Vector3f forward = Vector3f(0.0f, 0.0f, 0.0f);
    CullRendererListView renderers[kCullListCount];
    const uint8_t* lodMasks = nullptr;
    int lodMaskCount = 0;
    bool occlusionDataPresent = false;
    bool occlusionUsed = false;
    int renderingPath = 1;
    const OcclusionTome* tome = nullptr;
    const OcclusionQuery* query = nullptr;
};

// The kit's objects kept for one cull when the scene has occlusion data.
struct OcclusionVisibilityRecord
{
    OcclusionIndexList objects;
    OcclusionBuffer buffer;
    std::vector<int32_t> clusterIndices;
    OcclusionIndexList clusters;
    OcclusionVisibility visibility;
};

// The last cull's per-object light indices, by the node's place in the visible list: a node whose
// receiver reads as it did, under the same active lights, takes its indices again (see
// CullLightsForResults).
struct LightIndexCache
{
    // What the per-object tests read of an active light.
    struct Record
    {
        const void* light;
        int32_t lightmapMode;
        uint32_t cullingMask;
        float bounds[6];
    };
    // What they read of a receiver, then where its indices are; all fields four bytes wide, so that
    // the key compares as bytes.
    struct Receiver
    {
        float worldBounds[6];
        float localBounds[6];
        float localToWorld[16];
        float invScale;
        uint32_t rendererType;
        uint32_t layerBit;
        uint32_t baked;
        int32_t firstIndex;
        int32_t indexCount;
    };

    bool valid = false;
    uint64_t lightsGeneration = 0;
    bool dualLightmaps = false;
    int32_t groupEnds[4] = {};
    std::vector<Record> records;
    std::vector<Receiver> receivers, nextReceivers;
    std::vector<int32_t> indices; // the last cull's lightIndices
};

// The last cull's visible lists of the renderer scene and its records, kept by Clear for the
// camera's next cull: with no edit of the scene since (RendererScene::GetEdits), the same culling
// inputs, no other renderer lists, no occlusion data and no script run by the cull, that cull
// would find the same lists and records, and takes these (see CullScene).
struct VisibleListCache
{
    // Set by a cull whose lists may be kept (they are still the results'); aside once Clear moved
    // them here.
    bool kept = false;
    bool aside = false;
    uint64_t sceneEdits = 0;
    SceneCullingParameters parameters;
    std::vector<uint8_t> lodMasks;
    std::vector<int32_t> visibleIndices[kCullListScene + 1];
    std::vector<VisibleNode> nodes;
    // The scene's nodes edited since the kept cull, for its storage only.
    std::vector<int32_t> editedNodes;
};

struct CameraCullResults
{
    std::vector<int32_t> visibleIndices[kCullListCount];
    std::unique_ptr<OcclusionVisibilityRecord> occlusion;
    std::vector<VisibleNode> nodes;
    SceneCullingParameters parameters;
    std::vector<uint8_t> lodMasks;
    std::vector<float> lodFades;
    std::vector<SceneNode> terrainNodes;
    std::vector<AABB> terrainBounds;
    PPtr<Shader> replacementShader;
    int replacementTagID = 0;
    bool hasReplacementTag = false;
    bool culled = false;
    // With lights: the camera's active lights and, per visible node, its run of record indices
    // (lightIndexStarts[i] to lightIndexStarts[i + 1] in lightIndices; one more start than nodes).
    ShadowCullData shadowCullData;
    ActiveLights activeLights;
    std::vector<int32_t> lightIndices;
    std::vector<int32_t> lightIndexStarts;
    // Culling's own scratch: the renderers that asked for "OnWillRenderObject", by instance ID.
    std::vector<int32_t> willRenderIDs;
    // Kept by Clear: keyed by all they read.
    LightIndexCache lightIndexCache;
    VisibleListCache visibleListCache;

    // Back to the state of a fresh record, every array keeping its storage (a new field is reset
    // here too).
    void Clear();
};

// A camera's cull results for one cull and render: its render loop keeps them between frames so
// that their arrays are not allocated again every frame. A nested render of the same camera (from
// a script) finds none kept and takes fresh ones; results whose camera is gone are freed.
class CameraCullResultsLease
{
public:
    explicit CameraCullResultsLease(Camera& camera);
    ~CameraCullResultsLease();
    CameraCullResultsLease(const CameraCullResultsLease&) = delete;
    CameraCullResultsLease& operator=(const CameraCullResultsLease&) = delete;

    CameraCullResults& Get() { return *m_Results; }

private:
    int32_t m_CameraID;
    std::unique_ptr<CameraCullResults> m_Results;
};

// Culls the lights for the visible nodes of results (CameraCull does it when asked for lights).
void CullLightsForResults(Camera& camera, CameraCullResults& results);

// Flags of the frame's culls: lights and shadows, with occlusion when the camera uses it.
uint8_t CullFlagsForCamera(const Camera& camera);
void CameraCull(Camera& camera, uint8_t flags, CameraCullResults& results);
void CameraCull(Camera& camera, const CullRequest& request, CameraCullResults& results);
// Planes, LOD parameters and layer distances of the camera.
void CalculateCullingParameters(Camera& camera, SceneCullingParameters& parameters);
// The visible index lists and the visible nodes.
void CullScene(SceneCullingParameters& parameters, CameraCullResults& results);
void CullSceneFrustumOnly(const SceneCullingParameters& parameters, CameraCullResults& results);
void CullSceneWithOcclusion(SceneCullingParameters& parameters, CameraCullResults& results);
// The shadow casters of one light by the kit, from a copy of the camera's parameters with the
// light's planes and the camera's results of its occlusion pass: the static objects in list 0, the
// dynamic boxes of lists 1 to 4 back in their lists, each passing the node test. Frustum-only
// without the camera's visibility record.
void CullCastersWithOcclusion(const SceneCullingParameters& parameters, const CameraCullResults& camera,
                              CameraCullResults& lists);

// Scratch room for count int32 values: on the stack up to kOnStack, else from the temporary
// allocator, freed with the scratch.
class ScratchIndices
{
public:
    static constexpr int kOnStack = 496;
    explicit ScratchIndices(int count);
    ~ScratchIndices();
    ScratchIndices(const ScratchIndices&) = delete;
    ScratchIndices& operator=(const ScratchIndices&) = delete;

    int32_t* Data() { return m_Data; }
    bool OnHeap() const { return m_Heap != nullptr; }

private:
    alignas(16) int32_t m_Stack[kOnStack];
    int32_t* m_Heap = nullptr;
    int32_t* m_Data = m_Stack;
};
// Layer mask, removal mark, LOD mask and layer distance of one node.
bool PassesNodeTest(const SceneCullingParameters& parameters, const SceneNode& node, const AABB& bounds);
