#pragma once
// The render loop of one camera: DoRenderLoop turns the culled renderers into one entry per
// material slot, splits them at queue 2500 into an opaque and a transparent list, and draws the
// opaque list, the sky and the transparent list with the camera's path: the vertex-lit loop for
// path 0, the light pre-pass loop (and the forward loop for what it leaves) for path 2, the forward
// loop otherwise; the after-opaque image filters run between the sky and the transparent list.
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Math/Vector4.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"
#include "Runtime/Rendering/ImageFilters.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class BaseRenderer;
struct LightRankTerms;
class Camera;
class Material;
class RenderTexture;
struct PrePassResults;
class Shader;
struct CameraCullResults;
struct TransformInfo;
struct VisibleNode;

// The last opaque queue: 2501 starts the transparent list (alpha test, 2450, is opaque).
inline constexpr int kLastOpaqueQueue = 2500;
inline constexpr int kTransparentQueueEnd = 5000;

struct RenderObjectEntry
{
    Material* material;
    int16_t queue;
    uint16_t subsetIndex;
    int16_t subShaderIndex; // -1: the material shader's active subshader
    uint16_t materialIndex;
    uint16_t lightmapIndex;
    uint16_t distanceSortOrder;
    int32_t staticBatchIndex;
    float sortDistance; // larger is nearer
    float viewDepth;
    const VisibleNode* node;
    Shader* shader;
    int16_t sortingLayer;
    int16_t sortingOrder;
    // The shader's and material's instance IDs, kept for the sorts (0 when the entry is not built
    // by the loop).
    int32_t shaderInstanceID;
    int32_t materialInstanceID;
};

using RenderObjectList = DynamicArray<RenderObjectEntry>;

// One pass of one entry: bits 0-7 pass index, 8-15 light mode, bit 24 the object's first pass,
// bit 25 the object draws more than one.
struct RenderPassEntry
{
    int32_t objectIndex;
    uint32_t passData;
};
inline constexpr uint32_t kPassFirstFlag = 1u << 24;
inline constexpr uint32_t kPassMultiFlag = 1u << 25;
// The vertex-lit loop's pass data: bits 0-7 the pass index, bit 16 the first pass, bit 17 several.
inline constexpr uint32_t kVertexLitPassFirstFlag = 1u << 16;
inline constexpr uint32_t kVertexLitPassMultiFlag = 1u << 17;

// A pass entry with the keys of its list's order packed into words, most significant bit first:
// ordering by the words and then the entry index gives the order of CompareForwardOpaque or
// CompareForwardTransparent without reading the entries again for every comparison.
struct ForwardPassKey
{
    uint64_t words[4];
    int32_t objectIndex;
    uint32_t passData;

    bool operator<(const ForwardPassKey& other) const
    {
        for (int i = 0; i < 4; ++i)
            if (words[i] != other.words[i])
                return words[i] < other.words[i];
        return objectIndex < other.objectIndex;
    }
};
ForwardPassKey MakeForwardPassKey(const RenderObjectEntry& entry, const RenderPassEntry& pass, bool isOpaque);

// All a pass key reads of its entry besides the pass.
struct ForwardKeyInputs
{
    int32_t staticBatchIndex;
    int32_t shaderInstanceID;
    int32_t materialInstanceID;
    float sortDistance;
    int16_t sortingLayer;
    int16_t sortingOrder;
    int16_t queue;
    uint16_t lightmapIndex;
    uint16_t materialIndex;
    uint16_t distanceSortOrder;
};

// What the forward loop keeps of an entry for its draws. Besides the object's own values it holds
// what the draws read of the entry, its node and its renderer, gathered in list order: the draws
// go in sorted order and then touch this one record per object.
struct ForwardObjectData
{
    float invScale;
    float lodFade;
    int32_t lightBlockOffset; // -1: none
    int32_t subShaderIndex;
    BaseRenderer* renderer;
    const TransformInfo* transform;
    Material* material;
    Shader* shader;
    Vector4f lightmapScaleOffset; // (1, 1, 0, 0) for statically batched renderers
    uint32_t propertyBlockHash;
    int16_t queue;
    uint16_t subsetIndex;
    uint16_t lightmapIndex;
    uint8_t rendererType;
    bool staticallyBatched;
    bool hasCustomProperties;
};

// The forward loop's light choices of one list in the last frame, by the object's place in the
// list: an object whose every input to the choice is as it was takes its block again. What all the
// objects' choices share is checked once per frame (see ForwardRenderLoop.cpp).
struct ForwardLightChoiceCache
{
    struct Shared
    {
        uint64_t lightsGeneration = 0;
        const void* records = nullptr; // the blocks point into the records
        size_t recordCount = 0;
        bool hasMainLight = false;
        bool linear = false;
        bool dualLightmaps = false;
        int32_t pixelLightCount = 0;
        float ambient[4] = {};
    };
    // What the choice reads of an active light's record.
    struct Record
    {
        const void* light;
        int32_t lightmapMode;
        uint32_t cullingMask;
        int32_t renderMode;
        int32_t lightType;
        bool hasCookie;
        bool isOffscreen;
    };
    // What it reads of an object; blockSize 0: not kept (the object chose without a light, or its
    // choice is not kept).
    struct Object
    {
        float centre[3];
        float extent[3];
        float invScale;
        uint32_t layerBit;
        uint32_t flags;
        int32_t firstIndex;
        int32_t indexCount;
        int32_t blockOffset;
        int32_t blockSize;
    };

    bool valid = false;
    Shared shared;
    std::vector<Record> records;
    std::vector<Object> objects, nextObjects;
    std::vector<int32_t> indices, nextIndices; // the objects' light indices
    std::vector<uint8_t> blocks;               // the last frame's light blocks
};

// The forward loop's working arrays, kept by the camera's loop between frames so that a frame
// allocates nothing once they have grown.
struct ForwardLoopScratch
{
    std::vector<ForwardObjectData> objects;
    std::vector<uint8_t> lightBlocks;
    std::vector<LightRankTerms> rankTerms; // of the active lights
    // Of the transparent [0] and the opaque [1] list.
    ForwardLightChoiceCache lightChoices[2];
    // A shader run's qualifying passes, without and with additional per-pixel lights.
    std::vector<uint32_t> runPasses[2];
    // The vertex-lit loop's pass entries (it shares the object data and light blocks above).
    std::vector<RenderPassEntry> vertexLitPasses;
    // The pass keys of the transparent [0] and the opaque [1] list in the order they were made, each
    // beside the inputs it was made from, and their last sorted order as positions among them: a
    // still scene makes the same keys every frame, and a key whose entry, pass and inputs are as
    // they were stands.
    struct KeyedPasses
    {
        std::vector<ForwardPassKey> keys;
        std::vector<ForwardKeyInputs> inputs;
        std::vector<uint32_t> sortedPositions;
    };
    KeyedPasses keyedPasses[2];
};

class RenderLoop
{
public:
    explicit RenderLoop(Camera& camera);
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    Camera& GetCamera() const { return m_Camera; }
    const CameraCullResults* GetCullResults() const { return m_CullResults; }
    const Matrix4x4f& GetWorldToCamera() const { return m_WorldToCamera; }
    bool SkipsQueueCallbacks() const { return m_SkipQueueCallbacks; }
    int GetQueueStart() const { return m_QueueStart; }
    int GetQueueEnd() const { return m_QueueEnd; }
    const RenderObjectList& GetOpaqueObjects() const { return m_OpaqueObjects; }
    const RenderObjectList& GetTransparentObjects() const { return m_TransparentObjects; }

    void PrepareFrame(bool skipQueueCallbacks, bool hasReplacementShader);
    // Builds the entry lists and draws them.
    void Render(int renderingPath, const CameraCullResults& results, bool skipQueueCallbacks);
    // Fills the two lists from the cull results (the first half of Render).
    void BuildEntries(const CameraCullResults& results);
    ForwardLoopScratch& GetForwardScratch() { return m_ForwardScratch; }
    ImageFilters& GetImageFilters() { return m_ImageFilters; }
    // Runs the after-opaque (opaqueOnly) or the final filters into target; false when their scripts
    // destroyed the camera (and this loop with it).
    bool RenderImageFilters(RenderTexture* target, bool opaqueOnly);
    // The cull results kept between the camera's frames (null when none are kept, also while a
    // cull and render of the camera holds them).
    std::unique_ptr<CameraCullResults> TakeCullResults();
    // Keeps results for the next frame unless some are kept already (those of an outer render).
    void KeepCullResults(std::unique_ptr<CameraCullResults> results);
    // Adds forward-drawn entries to the depth textures the pre-pass loop made: the depth texture on
    // the last call only (not skipDepthTexture), the depth-normals texture on each.
    void RenderPrePassDepthTextures(const PrePassResults& prePass, const RenderObjectList& entries,
                                    bool skipDepthTexture, bool opaquePass);
    // The pre-pass loop's targets, kept until the end of the camera's frame.
    void AddTempTexture(RenderTexture* texture);
    void ReleaseTempTextures();

private:
    Camera& m_Camera;
    const CameraCullResults* m_CullResults = nullptr;
    Matrix4x4f m_WorldToCamera;
    Rectf m_TargetPixelRect;
    Vector3f m_CameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    bool m_SortOrthographic = false;
    bool m_SkipQueueCallbacks = false;
    bool m_HasReplacementShader = false;
    int32_t m_QueueStart = 0;
    int32_t m_QueueEnd = 0;
    RenderObjectList m_OpaqueObjects;
    RenderObjectList m_TransparentObjects;
    ForwardLoopScratch m_ForwardScratch;
    ImageFilters m_ImageFilters;
    std::unique_ptr<CameraCullResults> m_KeptCullResults;
    std::vector<RenderTexture*> m_TempTextures;
};

void DoRenderLoop(RenderLoop& loop, int renderingPath, const CameraCullResults& results, bool skipQueueCallbacks);

// The forward loop over one list: pass entries by light mode, sorted by state (opaque) or back to
// front (transparent), drawn through the batcher with the camera renderables at their queues.
void ForwardRenderLoopRender(RenderLoop& loop, const RenderObjectList& entries, bool isOpaque, bool linear,
                             bool clearCamera);

// The vertex-lit loop over one list: only the vertex-lit passes, vertex lights, no shadows.
void VertexLitRenderLoopRender(RenderLoop& loop, const RenderObjectList& entries, bool isOpaque, bool linear,
                               bool clearCamera);
bool ShouldRenderVertexLitPass(uint32_t allowedOptions, uint32_t requiredOptions, int lightMode, bool lightmapped,
                               bool useRGBMVertexLightmaps);
bool CompareVertexLitOpaque(const RenderObjectList& entries, const RenderPassEntry& a, const RenderPassEntry& b);
bool CompareVertexLitTransparent(const RenderObjectList& entries, const RenderPassEntry& a,
                                 const RenderPassEntry& b);

// The camera renderables with queue keys in [from, to], in key order; a renderable removed by an
// earlier one's call is skipped.
void InvokeCameraRenderables(int from, int to, const CameraCullResults& results);

// The camera renderables a loop invokes as its sorted draws reach their queues: a draw of a later
// queue than the last first flushes the batch, then Enter runs the renderables up to its queue;
// Finish runs the rest of the loop's range. Nothing when the loop skips them.
class QueueRenderables
{
public:
    explicit QueueRenderables(const RenderLoop& loop);
    bool IsLaterQueue(int queue) const { return queue > m_LastQueue; }
    void Enter(int queue);
    void Finish();
    // True once at the start and once after each Enter: what the loop set on the device before
    // may have been changed by a queue's callbacks (scripts), or by what ran before the loop.
    bool TakeStateMayHaveChanged() { return std::exchange(m_StateMayHaveChanged, false); }

private:
    const RenderLoop& m_Loop;
    int m_InvokedUpTo;
    int m_LastQueue;
    bool m_StateMayHaveChanged = true;
};

// Appends an entry's per-object data (no light block, no subshader yet), written where it is
// stored: a record returned by value and copied in is read back before its stores have landed.
ForwardObjectData& AppendForwardObjectData(std::vector<ForwardObjectData>& objects,
                                           const RenderObjectEntry& entry);
// The node's slice of the camera's per-object light lists (null and 0 when it has none).
void NodeLightIndices(const CameraCullResults* results, const VisibleNode& node, const int32_t*& indices,
                      int& count);

// Whether the forward loop draws a pass of this light mode.
bool ShouldRenderForwardPass(uint32_t allowedOptions, uint32_t requiredOptions, int lightMode, bool lightmapped,
                             bool useRGBMVertexLightmaps, bool vertexLitSubShader, bool allowAddPasses);

// The frame the loops' pass orders share: sorting layer, sorting order and queue; then in the
// opaque list the loop's pass keys (passOrder, which clears decided when they are all equal) and
// the distance, nearer first; in the transparent list the distance, farther first, so that one
// object's passes stay together, and then the pass keys; the entry index last.
template <class PassOrder>
bool CompareRenderPasses(const RenderObjectList& entries, const RenderPassEntry& a, const RenderPassEntry& b,
                         bool isOpaque, PassOrder passOrder)
{
    const RenderObjectEntry& ea = entries[uint32_t(a.objectIndex)];
    const RenderObjectEntry& eb = entries[uint32_t(b.objectIndex)];
    if (ea.sortingLayer != eb.sortingLayer)
        return ea.sortingLayer < eb.sortingLayer;
    if (ea.sortingOrder != eb.sortingOrder)
        return ea.sortingOrder < eb.sortingOrder;
    if (ea.queue != eb.queue)
        return ea.queue < eb.queue;
    bool decided = false;
    if (isOpaque)
    {
        const bool before = passOrder(ea, eb, a.passData, b.passData, decided);
        if (decided)
            return before;
        if (ea.sortDistance != eb.sortDistance)
            return ea.sortDistance > eb.sortDistance;
        if (ea.distanceSortOrder != eb.distanceSortOrder)
            return ea.distanceSortOrder > eb.distanceSortOrder;
    }
    else
    {
        if (ea.sortDistance != eb.sortDistance)
            return ea.sortDistance < eb.sortDistance;
        if (ea.distanceSortOrder != eb.distanceSortOrder)
            return ea.distanceSortOrder < eb.distanceSortOrder;
        const bool before = passOrder(ea, eb, a.passData, b.passData, decided);
        if (decided)
            return before;
    }
    return a.objectIndex < b.objectIndex;
}

// Strict weak orders over the pass entries of one list; both end on the entry index.
bool CompareForwardOpaque(const RenderObjectList& entries, const RenderPassEntry& a, const RenderPassEntry& b);
bool CompareForwardTransparent(const RenderObjectList& entries, const RenderPassEntry& a, const RenderPassEntry& b);
