/*
 * Finds what a camera sees: the visible renderers, a record for each of them, and the lights that
 * reach each one. CameraCull drives the steps: the OnPreCull message and the terrains' patches,
 * then the parameters (planes, LOD masks, one view per renderer list), then CullScene and, when
 * flagged, CullLightsForResults. All of it goes into one CameraCullResults, which a lease borrows
 * from the camera's render loop and clears, while the caches inside it let a later cull of an
 * unchanged view and scene reuse earlier work. The parameters hold plain pointers into the scene's
 * arrays and the results' own vectors, so a list must be complete before its view is taken.
 * CullCastersWithOcclusion starts from a camera's finished cull and builds the lists of shadow
 * casters.
 */
#include "Runtime/Rendering/CameraCulling.h"

#include "Runtime/ObjectModel/BaseClasses/ITerrainManager.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Intersection.h"
#include "Runtime/ObjectModel/Math/MathUtility.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/LODGroupManager.h"
#include "Runtime/Rendering/LightManager.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/ShadowCasterCulling.h"
#include "Runtime/Shaders/Shader.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
// Gives each index list room for its whole renderer list, so that pushing visible indices does not
// reallocate. With a tome it also builds the kit's record over the covered list: the list is
// stretched to full length so that the kit has elements to write to, then cleared, which keeps the
// storage the record points at. Without a tome the record is dropped, and its absence sends both
// occlusion passes to the frustum-only cull.
void PrepareVisibleLists(CameraCullResults& results)
{
    for (int list = 0; list < kCullListCount; ++list)
    {
        results.visibleIndices[list].clear();
        results.visibleIndices[list].reserve(size_t(results.parameters.renderers[list].count));
    }
    if (results.parameters.tome == nullptr)
    {
        results.occlusion.reset();
        return;
    }
    auto record = std::make_unique<OcclusionVisibilityRecord>();
    std::vector<int32_t>& covered = results.visibleIndices[kCullListCoveredScene];
    covered.resize(size_t(results.parameters.renderers[kCullListCoveredScene].count));
    record->objects.Init(covered.data(), int(covered.size()), 0);
    record->clusterIndices.resize(size_t(results.parameters.tome->GetClusterCount()));
    record->clusters.Init(record->clusterIndices.data(), int(record->clusterIndices.size()), 0);
    record->buffer.Init();
    record->visibility.Init(&record->objects, &record->buffer);
    record->visibility.SetOutputClusters(&record->clusters);
    results.occlusion = std::move(record);
    covered.clear();
}

// Fills the parameters in an order the steps depend on. The renderer views come first because
// PrepareVisibleLists sizes its lists by their counts, and CalculateCullingParameters writes the
// LOD parameters that CalculateLODMasks then reads. The results' terrain vectors must be filled
// before the call, since their addresses are stored here, and neither they nor the LOD masks may
// be resized until the cull is over.
void PrepareCullingParameters(Camera& camera, uint8_t flags, CameraCullResults& results)
{
    SceneCullingParameters& parameters = results.parameters;
    RendererScene* scene = GetRendererScenePtr();
    parameters.tome = nullptr;
    parameters.query = nullptr;
    if ((flags & kCullWithOcclusion) != 0 && scene != nullptr)
    {
        parameters.tome = scene->GetOcclusionTome();
        parameters.query = scene->GetOcclusionQuery();
    }
    // A query without a tome counts as data present but not as used. CullScene then takes the
    // occlusion path, which finds no record and culls by the frustum alone.
    parameters.occlusionDataPresent = parameters.tome != nullptr || parameters.query != nullptr;
    parameters.occlusionUsed = parameters.occlusionDataPresent && parameters.tome != nullptr;
    for (CullRendererListView& list : parameters.renderers)
        list = CullRendererListView();
    if (scene != nullptr)
    {
        const int covered = scene->GetCoveredCount();
        parameters.renderers[kCullListCoveredScene] = {scene->GetBoundsArray(), scene->GetNodes(), covered};
        // The scene keeps its covered nodes at the front of one array, and this view starts behind
        // them. With 100 covered nodes out of 250, the list has 150 entries and its index 20 is
        // the scene's handle 120; CullScene and CullEditedNodesAgain convert between the two in
        // the same way.
        parameters.renderers[kCullListScene] = {scene->GetBoundsArray() + covered,
                                                scene->GetNodes() + covered, scene->GetNodeCount() - covered};
        IntermediateRenderers& global = scene->GetIntermediateRenderers();
        parameters.renderers[kCullListGlobalIntermediate] = {global.GetBounds(), global.GetNodes(),
                                                             int(global.Count())};
    }
    IntermediateRenderers& own = camera.GetIntermediateRenderers();
    parameters.renderers[kCullListCameraIntermediate] = {own.GetBounds(), own.GetNodes(), int(own.Count())};
    parameters.renderers[kCullListTerrain] = {results.terrainBounds.data(), results.terrainNodes.data(),
                                              int(results.terrainNodes.size())};
    PrepareVisibleLists(results);
    CalculateCullingParameters(camera, parameters);
    parameters.renderingPath = camera.GetRenderingPath();
    LODGroupManager* lod = GetLODGroupManagerPtr();
    const int entries = lod != nullptr ? lod->GetEntryCount() : 0;
    // Zero means that no level of the group is shown. Without a manager there are no entries at
    // all, and PassesNodeTest then rejects every node that has a LOD mask.
    results.lodMasks.assign(size_t(entries), 0);
    results.lodFades.assign(size_t(entries), 0.0f);
    if (lod != nullptr)
        lod->CalculateLODMasks(parameters.lodParameters, results.lodMasks.data());
    parameters.lodMasks = results.lodMasks.data();
    parameters.lodMaskCount = entries;
}

// Every node of list, in order, against the planes, then the node test.
void CullListByFrustum(const SceneCullingParameters& parameters, const PlaneSetBoxTest& frustum, int list,
                       std::vector<int32_t>& visible)
{
    const CullRendererListView& view = parameters.renderers[list];
    for (int k = 0; k < view.count; ++k)
        if (frustum.Intersects(view.bounds[k]) && PassesNodeTest(parameters, view.nodes[k], view.bounds[k]))
            visible.push_back(k);
}

void FillVisibleNode(VisibleNode& record)
{
    record.transform = record.renderer->GetUpdatedTransformInfo();
}
}

// Empties the results for another cull while the vectors keep their storage. The swap has to come
// before the clearing, or the kept lists would be lost. The visible-list cache and the light-index
// cache are not cleared: they describe an earlier cull, and the next one compares itself with
// them.
void CameraCullResults::Clear()
{
    // The lists of a cull that may be kept move aside (once) for the next cull to take back.
    if (visibleListCache.kept && !visibleListCache.aside)
    {
        // Only the covered and the scene list move, because a cull is kept only when the
        // intermediate and terrain lists were empty.
        for (int list = 0; list <= kCullListScene; ++list)
            visibleListCache.visibleIndices[list].swap(visibleIndices[list]);
        visibleListCache.nodes.swap(nodes);
        visibleListCache.aside = true;
    }
    for (std::vector<int32_t>& visible : visibleIndices)
        visible.clear();
    occlusion.reset();
    nodes.clear();
    parameters = SceneCullingParameters();
    lodMasks.clear();
    lodFades.clear();
    terrainNodes.clear();
    terrainBounds.clear();
    replacementShader = PPtr<Shader>();
    replacementTagID = 0;
    hasReplacementTag = false;
    culled = false;
    shadowCullData = ShadowCullData();
    ClearKeepingStorage(activeLights);
    lightIndices.clear();
    lightIndexStarts.clear();
    willRenderIDs.clear();
}

// Borrows the results object kept by the camera's render loop, so that its storage and caches
// carry over from one cull to the next. When the loop has none to give, a new one is made, which
// starts without anything to reuse. The camera is remembered by ID instead of by address, since
// the lease may outlive it; if it is gone at the end, the results go with the lease.
CameraCullResultsLease::CameraCullResultsLease(Camera& camera)
    : m_CameraID(camera.GetInstanceID()), m_Results(camera.GetRenderLoop().TakeCullResults())
{
    if (m_Results == nullptr)
        m_Results = std::make_unique<CameraCullResults>();
    else
        m_Results->Clear();
}

CameraCullResultsLease::~CameraCullResultsLease()
{
    // Scripts run during the cull and the render may have destroyed the camera.
    if (Camera* camera = ResolveInstanceIDAs<Camera>(m_CameraID))
        camera->GetRenderLoop().KeepCullResults(std::move(m_Results));
}

// The flag for culling a disabled camera is not among these, so with them CameraCull leaves a
// disabled or inactive camera alone.
uint8_t CullFlagsForCamera(const Camera& camera)
{
    return uint8_t(kCullLightsAndShadows | (camera.GetUseOcclusionCulling() ? kCullWithOcclusion : 0));
}

void CameraCull(Camera& camera, uint8_t flags, CameraCullResults& results)
{
    CullRequest request;
    request.flags = flags;
    CameraCull(camera, request, results);
}

// The results should arrive cleared, as the lease leaves them. A recursive call, a camera that
// cannot render, or one destroyed or disabled by a handler returns early without setting culled,
// so a false value there tells the caller that the lists hold no cull. Scripts can run twice on
// the way, for OnPreCull here and for OnWillRenderObject inside CullScene.
void CameraCull(Camera& camera, const CullRequest& request, CameraCullResults& results)
{
    if (camera.IsCulling())
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", camera.GetInstanceID());
        return;
    }
    if (!camera.IsValidForRendering())
        return;
    // Taken before the message, as the camera may not exist afterwards. The check below compares
    // addresses only and does not read from the object.
    const int32_t cameraID = camera.GetInstanceID();
    {
        MessageData data = {};
        camera.SendMessageToGameObject(kMsgOnPreCull, data);
    }
    // The message's handlers may have destroyed or disabled the camera.
    Camera* alive = ResolveInstanceIDAs<Camera>(cameraID);
    if (alive != &camera)
        return;
    // Tested after the message, so that a handler which disables the camera or deactivates its
    // game object also stops this cull.
    if ((request.flags & kCullEvenWhenDisabled) == 0)
    {
        GameObject* gameObject = camera.GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || !camera.GetEnabled())
            return;
    }
    camera.SetCulling(true);
    // Runs before the views are taken and the boxes tested, so that the tests work on updated
    // bounds.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->UpdateDirtyBounds();
    // Terrains add their patches to the camera's one-frame list, which the parameters read.
    if (ITerrainManager* terrains = GetITerrainManager(); terrains != nullptr && camera.GetCullingMask() != 0)
    {
        terrains->CullAllTerrains(camera, camera.GetCullingMask());
        results.terrainNodes.clear();
        results.terrainBounds.clear();
        terrains->CollectTreeRenderers(camera, results.terrainNodes, results.terrainBounds);
    }
    PrepareCullingParameters(camera, request.flags, results);
    // A replacement shader in the request takes precedence; the camera's own is looked at only
    // when the request brings none.
    if (!request.replacementShader.IsNull())
    {
        results.replacementShader = request.replacementShader;
        results.replacementTagID = request.replacementTagID;
        results.hasReplacementTag = request.hasReplacementTag;
    }
    else if (camera.GetReplacementShader().Resolve() != nullptr)
    {
        results.replacementShader = camera.GetReplacementShader();
        results.hasReplacementTag = !camera.GetReplacementTag().empty();
    }
    CullScene(results.parameters, results);
    if ((request.flags & kCullLightsAndShadows) != 0)
        CullLightsForResults(camera, results);
    // Looked up again by ID, because OnWillRenderObject handlers have had the chance to destroy
    // the camera since the flag was set. Without this reset the next cull of a living camera would
    // be refused as recursive.
    if (Camera* still = ResolveInstanceIDAs<Camera>(cameraID))
        still->SetCulling(false);
    results.culled = true;
}

namespace
{
LightIndexCache::Record IndexCacheRecord(const ActiveLight& record)
{
    LightIndexCache::Record key = {record.light, record.lightmapMode, record.cullingMask, {}};
    std::memcpy(key.bounds, &record.bounds, sizeof(key.bounds));
    return key;
}

// Bounds are compared by their bits, which errs on the side of working again: 0.0 and -0.0 count
// as different and merely cost a fresh test, while a NaN with unchanged bits still matches.
bool SameIndexCacheRecord(const LightIndexCache::Record& a, const LightIndexCache::Record& b)
{
    return a.light == b.light && a.lightmapMode == b.lightmapMode && a.cullingMask == b.cullingMask &&
           std::memcmp(a.bounds, b.bounds, sizeof(a.bounds)) == 0;
}

// Whether the last cull's indices hold for this one's lights (the lights themselves: the light
// manager's generation); the cache then describes this cull's lights.
bool StartIndexCache(LightIndexCache& cache, const ActiveLights& lights, bool dualLightmaps)
{
    const uint64_t generation = GetLightManager().GetGeneration();
    const int32_t ends[4] = {lights.numDirLights, lights.numOnscreenSpotLights, lights.numOnscreenPointLights,
                             lights.numOffscreenSpotLights};
    bool same = cache.valid && cache.lightsGeneration == generation && cache.dualLightmaps == dualLightmaps &&
                std::equal(ends, ends + 4, cache.groupEnds) && cache.records.size() == lights.records.size();
    for (size_t i = 0; same && i < lights.records.size(); ++i)
        same = SameIndexCacheRecord(cache.records[i], IndexCacheRecord(lights.records[i]));
    // The comparison above needed the old records, so they are overwritten only now. The old
    // receivers and indices stay untouched, because CullLightsForResults still copies from them
    // when the answer is true; the new receivers gather in nextReceivers. The cache counts as
    // invalid until that function has replaced them.
    cache.valid = false;
    cache.lightsGeneration = generation;
    cache.dualLightmaps = dualLightmaps;
    std::copy(ends, ends + 4, cache.groupEnds);
    cache.records.clear();
    for (const ActiveLight& record : lights.records)
        cache.records.push_back(IndexCacheRecord(record));
    cache.nextReceivers.clear();
    return same;
}

// Written straight from the node: the receiver itself is made only when the tests run.
LightIndexCache::Receiver IndexCacheReceiver(const VisibleNode& node)
{
    LightIndexCache::Receiver key = {};
    std::memcpy(key.worldBounds, &node.transform.worldAABB, sizeof(key.worldBounds));
    std::memcpy(key.localBounds, &node.transform.localAABB, sizeof(key.localBounds));
    std::memcpy(key.localToWorld, node.transform.worldMatrix.GetPtr(), sizeof(key.localToWorld));
    key.invScale = node.transform.invScale;
    key.rendererType = node.renderer->GetRendererType();
    // The mask keeps the shift within the 32 bits of the word: layer 8 gives 256, and a layer of
    // 40 would give 256 as well instead of an undefined shift.
    key.layerBit = 1u << (uint32_t(node.renderer->GetLayer()) & 31u);
    key.baked = node.renderer->IsLightmapped() ? 1u : 0u;
    return key;
}

// The key is whatever the struct declares before firstIndex. A new field that influences which
// lights reach a receiver has to be declared ahead of it, or a change in that field would go
// unnoticed and stale indices would be reused; the place and count of the indices must stay out of
// the key.
constexpr size_t kReceiverKeyBytes = offsetof(LightIndexCache::Receiver, firstIndex);

// Equal key bytes, compared word by word without a call: every visible node's key is compared.
bool SameReceiverKey(const LightIndexCache::Receiver& a, const LightIndexCache::Receiver& b)
{
    static_assert(kReceiverKeyBytes % sizeof(uint64_t) == 0, "the key is whole words");
    const auto* x = reinterpret_cast<const unsigned char*>(&a);
    const auto* y = reinterpret_cast<const unsigned char*>(&b);
    // Differences are collected over the whole key with no early exit, so the loop has no branch
    // on the data. Reading through memcpy keeps the word access valid whatever the fields' types
    // are.
    uint64_t differ = 0;
    for (size_t at = 0; at < kReceiverKeyBytes; at += sizeof(uint64_t))
    {
        uint64_t left, right;
        std::memcpy(&left, x + at, sizeof(left));
        std::memcpy(&right, y + at, sizeof(right));
        differ |= left ^ right;
    }
    return differ == 0;
}
}

// Lists the lights of each visible node, so CullScene must have filled the nodes first. The
// indices of all nodes lie in one array, and node n owns the range from lightIndexStarts[n] up to
// lightIndexStarts[n + 1]. Nodes with 2, 0 and 3 lights give the starts 0, 2, 2, 5; the extra last
// entry closes the last range.
void CullLightsForResults(Camera& camera, CameraCullResults& results)
{
    ClearKeepingStorage(results.activeLights);
    results.lightIndices.clear();
    results.lightIndexStarts.clear();
    PrepareShadowCullData(camera, results.parameters, results.replacementShader.Resolve(),
                          results.replacementTagID, results.hasReplacementTag, results.shadowCullData);
    // Still set when the kit answered the camera's portal query.
    results.shadowCullData.occlusionResults =
        results.parameters.occlusionDataPresent && results.occlusion != nullptr ? &results : nullptr;
    CullLights(results.parameters, results.shadowCullData, results.activeLights);
    if (results.activeLights.records.empty())
    {
        // Without lights every range is empty, but the table still needs its one entry more than
        // there are nodes, so that readers can use it unchanged. The index cache is not touched
        // and goes on describing the last cull that had lights.
        results.lightIndexStarts.assign(results.nodes.size() + 1, 0);
        return;
    }
    const LightmapSettings* lightmaps = LightmapSettingsInstance();
    const bool dualLightmaps = lightmaps != nullptr && lightmaps->UsesDualLightmapsInForward();
    // A still scene's nodes come in the same places with the same receivers: their indices are
    // the last cull's, which the tests would find again.
    LightIndexCache& cache = results.lightIndexCache;
    const bool reuse = StartIndexCache(cache, results.activeLights, dualLightmaps);
    results.lightIndexStarts.reserve(results.nodes.size() + 1);
    for (const VisibleNode& node : results.nodes)
    {
        results.lightIndexStarts.push_back(int32_t(results.lightIndices.size()));
        if (node.renderer == nullptr)
            continue;
        LightIndexCache::Receiver key = IndexCacheReceiver(node);
        // Counts only nodes with a renderer, as the cached receivers do, so a node without one
        // does not shift the pairing. A receiver is compared with the one at the same place alone:
        // when a node is added in front, those behind it will usually fail the comparison and be
        // tested again.
        const size_t place = cache.nextReceivers.size();
        key.firstIndex = int32_t(results.lightIndices.size());
        if (reuse && place < cache.receivers.size() && SameReceiverKey(cache.receivers[place], key))
        {
            // The old range is copied to a new position. A receiver with firstIndex 5 and
            // indexCount 3 takes entries 5 to 7 of the old indices, which may land elsewhere in
            // the new array; key.firstIndex already holds that new place.
            const LightIndexCache::Receiver& last = cache.receivers[place];
            results.lightIndices.insert(results.lightIndices.end(), cache.indices.begin() + last.firstIndex,
                                        cache.indices.begin() + last.firstIndex + last.indexCount);
        }
        else
        {
            LightReceiver receiver;
            receiver.worldBounds = node.transform.worldAABB;
            receiver.localBounds = node.transform.localAABB;
            receiver.localToWorld = node.transform.worldMatrix;
            receiver.invScale = key.invScale;
            receiver.rendererType = uint8_t(key.rendererType);
            receiver.layerBit = key.layerBit;
            receiver.baked = key.baked != 0;
            CullPerObjectLights(results.activeLights, receiver, dualLightmaps, results.lightIndices);
        }
        key.indexCount = int32_t(results.lightIndices.size()) - key.firstIndex;
        cache.nextReceivers.push_back(key);
    }
    results.lightIndexStarts.push_back(int32_t(results.lightIndices.size()));
    // Receivers and indices are replaced together, because each firstIndex counts into the array
    // saved on the next line. This must wait until the loop has finished reading the old ones.
    cache.receivers.swap(cache.nextReceivers);
    cache.indices.assign(results.lightIndices.begin(), results.lightIndices.end());
    cache.valid = true;
}

// Derives planes, layer distances and LOD inputs from the camera. The planes are extracted from
// the world-to-clip matrix first; near and far may then be replaced, and the branch for an
// explicit view matrix reads the extracted far plane. LOD masks are not computed here, only the
// values they are computed from.
void CalculateCullingParameters(Camera& camera, SceneCullingParameters& parameters)
{
    parameters.worldToClip = camera.GetWorldToClipMatrix();
    Transform* transform =
        camera.GetGameObjectPtr() != nullptr ? camera.GetGameObject().FindTransform() : nullptr;
    parameters.position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    ExtractProjectionPlanes(parameters.worldToClip, parameters.cullingPlanes);
    const Vector3f back = camera.GetCameraToWorldMatrix().GetAxisZ();
    const float backLength = Magnitude(back);
    // The camera looks along its negative z axis, hence the sign. A degenerate matrix with almost
    // no z axis gives a zero vector instead of a division by nearly zero.
    const Vector3f forward = backLength > 1e-5f ? -back / backLength : Vector3f(0.0f, 0.0f, 0.0f);
    parameters.forward = forward;
    float baseDistance;
    if (camera.IsWorldToCameraImplicit())
    {
        // With a view taken from the transform, near and far are built from the clip settings, so
        // an explicit projection matrix does not change the depth range that is culled. For a
        // camera at z = 10 looking along +z with near 0.3 and far 1000, along is 10, the near
        // plane's distance is -10.3 and the far plane's is 1010, which keeps z from 10.3 to 1010.
        const float along = Dot(forward, parameters.position);
        parameters.cullingPlanes[kPlaneFrustumNear] = Plane(forward, -along - camera.GetNear());
        parameters.cullingPlanes[kPlaneFrustumFar] = Plane(-forward, along + camera.GetFar());
        baseDistance = along;
    }
    else
        baseDistance = parameters.cullingPlanes[kPlaneFrustumFar].distance - camera.GetFar();
    parameters.cullingPlaneCount = kPlaneFrustumCount;
    LODParameters& lod = parameters.lodParameters;
    lod.cameraPosition = parameters.position;
    lod.fieldOfView = camera.GetFieldOfView();
    lod.orthographicSize = camera.GetOrthographicSize();
    lod.isOrthographic = camera.GetOrthographic();
    // A stored rectangle may hold anything: NaN and out-of-range heights saturate instead of a cast.
    lod.cameraPixelHeight = TruncateToInt32(camera.ComputePixelRect(false).height);
    parameters.isOrthographic = camera.GetOrthographic();
    parameters.cullingMask = camera.GetCullingMask();
    const float* distances = camera.GetLayerCullDistances();
    if (camera.GetLayerCullSpherical())
    {
        for (int i = 0; i < Camera::kLayerCount; ++i)
            parameters.layerCullDistances[i] = distances[i];
        parameters.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        bool anyDistance = false;
        for (int i = 0; i < Camera::kLayerCount; ++i)
        {
            // Distances are stored as plane distances, measured from the world's origin along the
            // view direction. With a base of 10, a layer distance of 50 is stored as 60 and keeps
            // points up to z = 60, which is 50 in front of the camera. Zero means the layer has no
            // distance of its own and falls back to far.
            anyDistance = anyDistance || distances[i] != 0.0f;
            parameters.layerCullDistances[i] =
                baseDistance + (distances[i] != 0.0f ? distances[i] : camera.GetFar());
        }
        // Without a distance of its own every layer's plane is the far plane, which culled already.
        parameters.layerCullMode = anyDistance ? kLayerCullPlanar : kLayerCullNone;
    }
}

// Everything that decides about a node apart from the frustum and occlusion: layer, pending
// removal, LOD level and layer distance. The frustum, occlusion, caster and edited-node paths all
// go through it, so a rule added here holds for each of them. The cheap tests come first and the
// box test last.
bool PassesNodeTest(const SceneCullingParameters& parameters, const SceneNode& node, const AABB& bounds)
{
    // The cast turns a negative layer into a huge number, so one comparison rejects both ends and
    // keeps the shift valid.
    const uint32_t layer = uint32_t(node.layer);
    if (layer >= 32 || (parameters.cullingMask & (1u << layer)) == 0)
        return false;
    if (node.renderer == nullptr || node.removalPending)
        return false;
    if (node.lodMask != 0)
    {
        // A node is drawn when it belongs to at least one level its group shows now. With levels 1
        // and 2 set in the group's mask (3), a node of mask 2 passes and one of mask 4 does not. A
        // group index outside the table shows no level, so the node is rejected.
        const int group = node.lodGroupIndex;
        const uint8_t levels = group >= 0 && group < parameters.lodMaskCount ? parameters.lodMasks[group] : 0;
        if ((levels & node.lodMask) == 0)
            return false;
    }
    if (parameters.layerCullMode == kLayerCullSpherical)
    {
        // Here the distance is a radius around the camera and zero means no limit. It is the box's
        // centre that is measured, so a large object disappears as a whole once its centre is
        // beyond the radius, even where its near side is still inside.
        const float distance = parameters.layerCullDistances[layer];
        if (distance != 0.0f && SqrMagnitude(bounds.GetCenter() - parameters.position) > distance * distance)
            return false;
    }
    else if (parameters.layerCullMode == kLayerCullPlanar)
    {
        // Beyond the plane (-forward, layer distance): every point of the box on its negative side.
        const Plane plane(-parameters.forward, parameters.layerCullDistances[layer]);
        if (!IntersectAABBPlanes(bounds, &plane, 1))
            return false;
    }
    return true;
}

// Tests every list against all the planes given, which may be more than the frustum's six. It is
// the plain path of CullScene and the fallback of both occlusion passes, so it clears the lists
// first and does not rely on what they held.
void CullSceneFrustumOnly(const SceneCullingParameters& parameters, CameraCullResults& results)
{
    const PlaneSetBoxTest frustum(parameters.cullingPlanes, parameters.cullingPlaneCount);
    for (int list = 0; list < kCullListCount; ++list)
    {
        results.visibleIndices[list].clear();
        CullListByFrustum(parameters, frustum, list, results.visibleIndices[list]);
    }
}

namespace
{
// The kit's camera of both occlusion passes: the planes beyond the frustum's six as user planes.
OcclusionCamera MakeKitCamera(const SceneCullingParameters& parameters)
{
    OcclusionCamera kitCamera;
    kitCamera.Init();
    // With 10 planes, the last 4 are handed over as user planes; the first six are already
    // contained in the matrix set below.
    if (parameters.cullingPlaneCount > kPlaneFrustumCount)
        kitCamera.SetUserPlanes(parameters.cullingPlanes + kPlaneFrustumCount,
                                parameters.cullingPlaneCount - kPlaneFrustumCount);
    kitCamera.SetTransform(parameters.worldToClip, parameters.position);
    return kitCamera;
}

// Keeps the list's indices whose nodes pass the node test, in order.
void KeepPassingNodes(const SceneCullingParameters& parameters, int list, std::vector<int32_t>& visible)
{
    const CullRendererListView& view = parameters.renderers[list];
    // Compacts in place: the write position never overtakes the read position, so no second array
    // is needed. The range test precedes the array access because these indices come from the kit
    // and not from a loop over the view.
    size_t kept = 0;
    for (int32_t index : visible)
        if (index >= 0 && index < view.count &&
            PassesNodeTest(parameters, view.nodes[index], view.bounds[index]))
            visible[kept++] = index;
    visible.resize(kept);
}
}

// Only a count above kOnStack allocates. m_Data then points at the heap block, whose contents are
// not initialised and which the destructor gives back under the same label, so the pointer from
// Data() must not be used beyond this object's life.
ScratchIndices::ScratchIndices(int count)
{
    if (count > kOnStack)
    {
        m_Heap =
            static_cast<int32_t*>(OVRIN_MALLOC_ALIGNED(kMemTempAlloc, sizeof(int32_t) * size_t(count), 16));
        m_Data = m_Heap;
    }
}

ScratchIndices::~ScratchIndices()
{
    FreeLabelled(m_Heap, kMemTempAlloc);
}

// Finds shadow casters with the help of what the camera saw. The parameters describe the light's
// volume, while the camera argument supplies the visibility record and visible lists of a finished
// occlusion cull and has to stay alive and unchanged during the call. The static query covers list
// 0 and the dynamic query covers the remaining lists; without a record, query or tome, the planes
// alone decide.
void CullCastersWithOcclusion(const SceneCullingParameters& parameters, const CameraCullResults& camera,
                              CameraCullResults& lists)
{
    OcclusionVisibilityRecord* record = camera.occlusion.get();
    if (record == nullptr || parameters.query == nullptr || parameters.tome == nullptr)
    {
        CullSceneFrustumOnly(parameters, lists);
        return;
    }
    // Lists 1 to 4 in one index space of boxes; the ones the camera saw among them.
    int starts[kCullListCount + 1] = {};
    // List 1 starts at 0, and each following list starts where the one before it ends. Counts of
    // 3, 2, 0 and 4 give the starts 0, 3, 5 and 5 and a total of 9 boxes. The seen indices are
    // shifted by the same starts, so that they name the same boxes.
    for (int list = kCullListScene; list < kCullListCount; ++list)
        starts[list + 1] = starts[list] + parameters.renderers[list].count;
    const int boxCount = starts[kCullListCount];
    std::vector<Vector3f> boxes;
    boxes.reserve(size_t(boxCount) * 2);
    std::vector<int32_t> seen;
    for (int list = kCullListScene; list < kCullListCount; ++list)
    {
        const CullRendererListView& view = parameters.renderers[list];
        for (int k = 0; k < view.count; ++k)
        {
            // Two corners per box, so box i lies at 2 * i and 2 * i + 1; the reserve above counts
            // them that way.
            boxes.push_back(view.bounds[k].GetMin());
            boxes.push_back(view.bounds[k].GetMax());
        }
        for (int32_t index : camera.visibleIndices[list])
            seen.push_back(starts[list] + index);
    }
    // Stretched to the full count so that the kit can write indices straight into it, then cut to
    // the number it reported once the queries are done.
    std::vector<int32_t>& statics = lists.visibleIndices[kCullListCoveredScene];
    statics.resize(size_t(parameters.renderers[kCullListCoveredScene].count));
    OcclusionIndexList staticList, dynamicList, seenList;
    staticList.Init(statics.data(), int(statics.size()), 0);
    ScratchIndices dynamics(boxCount);
    dynamicList.Init(dynamics.Data(), boxCount, 0);
    seenList.Init(seen.data(), int(seen.size()), int(seen.size()));
    // The parameters hold the query as const, but setting the culling value and running a query
    // need a mutable one, here and in CullSceneWithOcclusion.
    OcclusionQuery& query = *const_cast<OcclusionQuery*>(parameters.query);
    query.SetCullingValue(0);
    OcclusionShadowCuller culler;
    culler.Init(*parameters.tome, record->visibility, parameters.cullingPlanes, parameters.cullingPlaneCount,
                boxes.data(), boxCount, seenList);
    query.QueryStaticCasters(culler, staticList);
    query.QueryDynamicCasters(culler, dynamicList, boxes.data(), boxCount);
    statics.resize(size_t(staticList.GetSize()));
    for (int list = kCullListScene; list < kCullListCount; ++list)
        lists.visibleIndices[list].clear();
    // Each box back to the last list starting at or below it.
    for (int i = 0; i < dynamicList.GetSize(); ++i)
    {
        const int32_t box = dynamicList.GetData()[i];
        if (box < 0 || box >= boxCount)
            continue;
        // Searching from the end passes over empty lists that share a start. With the starts 0, 3,
        // 5 and 5 for lists 1 to 4, box 5 is index 0 of list 4, not of the empty list 3, and box 4
        // is index 1 of list 2. List 1 starts at 0, so the walk stops there at the latest.
        int list = kCullListCount - 1;
        while (starts[list] > box)
            --list;
        lists.visibleIndices[list].push_back(box - starts[list]);
    }
    // The kit was given boxes only, so layers, LOD levels, layer distances and pending removals
    // are applied afterwards, to the static list as well.
    for (int list = 0; list < kCullListCount; ++list)
        KeepPassingNodes(parameters, list, lists.visibleIndices[list]);
}

// Runs the portal query once and uses its result in two ways: the kit lists the visible covered
// objects itself, and the buffer it fills then answers for the boxes of the other lists. The query
// therefore has to run before the loop over those lists. The record remains in the results for the
// later culling of shadow casters.
void CullSceneWithOcclusion(SceneCullingParameters& parameters, CameraCullResults& results)
{
    OcclusionVisibilityRecord* record = results.occlusion.get();
    if (record == nullptr || parameters.query == nullptr)
    {
        CullSceneFrustumOnly(parameters, results);
        return;
    }
    const OcclusionCamera kitCamera = MakeKitCamera(parameters);
    OcclusionQuery& query = *const_cast<OcclusionQuery*>(parameters.query);
    query.SetCullingValue(0);
    // The kit writes the covered objects' indices straight into visible list 0.
    std::vector<int32_t>& covered = results.visibleIndices[kCullListCoveredScene];
    // PrepareVisibleLists left the list empty, so it is given its elements again and the record is
    // pointed at them anew before the kit writes.
    covered.resize(size_t(parameters.renderers[kCullListCoveredScene].count));
    record->objects.Init(covered.data(), int(covered.size()), 0);
    const int code = query.QueryPortalVisibility(2, record->visibility, kitCamera);
    if (code == kOcclusionQueryUnusable)
    {
        // Clearing both flags also tells CullLightsForResults not to offer this cull's occlusion
        // record to the shadows, since the query did not fill it in a usable way.
        parameters.occlusionDataPresent = false;
        parameters.occlusionUsed = false;
        CullSceneFrustumOnly(parameters, results);
        return;
    }
    covered.resize(size_t(record->objects.GetSize()));
    KeepPassingNodes(parameters, kCullListCoveredScene, covered);
    // The record looks at the same storage as the covered list, so its size has to follow the
    // filtering; otherwise it would still count entries that the node test has dropped.
    record->objects.SetSize(int(covered.size()));
    for (int list = kCullListScene; list < kCullListCount; ++list)
    {
        const CullRendererListView& view = parameters.renderers[list];
        std::vector<int32_t>& visible = results.visibleIndices[list];
        visible.clear();
        for (int k = 0; k < view.count; ++k)
            if (record->buffer.IsAABBVisible(view.bounds[k].GetMin(), view.bounds[k].GetMax()) &&
                PassesNodeTest(parameters, view.nodes[k], view.bounds[k]))
                visible.push_back(k);
    }
}

namespace
{
// Whether a cull of these parameters reads nothing but the renderer scene's nodes, its bounds and
// the parameters SameCullInputs compares.
bool CullsSceneListsOnly(const SceneCullingParameters& parameters)
{
    return !parameters.occlusionDataPresent && parameters.renderers[kCullListGlobalIntermediate].count == 0 &&
           parameters.renderers[kCullListCameraIntermediate].count == 0 &&
           parameters.renderers[kCullListTerrain].count == 0;
}

// With a count above 1, a and b are the first elements of two arrays and the comparison runs on
// through the elements behind them, so both arrays must hold at least count elements.
template <class T> bool SameBytes(const T& a, const T& b, size_t count = 1)
{
    return std::memcmp(&a, &b, sizeof(T) * count) == 0;
}

// What the frustum cull and the node test read of the parameters besides the scene's arrays (which
// move only with an edit), floats by their bits.
bool SameCullInputs(const VisibleListCache& cache, const SceneCullingParameters& parameters,
                    const std::vector<uint8_t>& lodMasks)
{
    // The plane count is compared first because it sets how many planes the byte comparison may
    // read. LOD masks are compared by content with the cache's own copy: the pointer kept in the
    // parameters leads to the results' vector, which is filled again for every cull.
    const SceneCullingParameters& kept = cache.parameters;
    if (kept.cullingPlaneCount != parameters.cullingPlaneCount || kept.cullingMask != parameters.cullingMask ||
        kept.layerCullMode != parameters.layerCullMode || cache.lodMasks != lodMasks)
        return false;
    return SameBytes(kept.cullingPlanes[0], parameters.cullingPlanes[0], size_t(parameters.cullingPlaneCount)) &&
           SameBytes(kept.layerCullDistances, parameters.layerCullDistances) &&
           SameBytes(kept.position, parameters.position) && SameBytes(kept.forward, parameters.forward);
}

// Past this many edited nodes a cull of every node costs less than patching the kept lists.
constexpr size_t kMostNodesTestedAgain = 64;

// The kept lists and records of a still camera made those of this cull, whose scene differs only in
// the edited nodes (handles, repeats allowed): each is tested again as a whole cull tests it, and
// enters, stays in (its record filled again) or leaves its list in the list's order. false where a
// whole cull must run instead (a node asking for "OnWillRenderObject"; the lists then hold anything).
bool CullEditedNodesAgain(const SceneCullingParameters& parameters, CameraCullResults& results,
                          std::vector<int32_t>& edited)
{
    if (edited.size() > 1)
    {
        std::sort(edited.begin(), edited.end());
        edited.erase(std::unique(edited.begin(), edited.end()), edited.end());
    }
    const int covered = parameters.renderers[kCullListCoveredScene].count;
    for (int32_t handle : edited)
    {
        // Handles below the covered count belong to list 0, the others are shifted down: with 100
        // covered nodes, handle 120 is index 20 of the scene list. A handle outside both lists
        // makes the function give up before any node is read.
        const int list = handle < covered ? kCullListCoveredScene : kCullListScene;
        const int32_t index = handle < covered ? handle : handle - covered;
        const CullRendererListView& view = parameters.renderers[list];
        if (handle < 0 || index >= view.count)
            return false;
        const SceneNode& node = view.nodes[index];
        if (node.needsWillRenderCallback)
            return false;
        // The scalar test a whole cull's set of planes answers as, for a few boxes.
        const bool visible =
            IntersectAABBPlanes(view.bounds[index], parameters.cullingPlanes, parameters.cullingPlaneCount) &&
            PassesNodeTest(parameters, node, view.bounds[index]);
        std::vector<int32_t>& indices = results.visibleIndices[list];
        // The binary search relies on ascending lists, which CullListByFrustum produces and the
        // insertions below preserve. The position also locates the record: with 40 visible covered
        // nodes, position 5 in the scene list is record 45. The covered list's current size is
        // used, so earlier insertions and removals in this loop are accounted for.
        const auto at = std::lower_bound(indices.begin(), indices.end(), index);
        const bool listed = at != indices.end() && *at == index;
        // The records follow the lists, the covered list first.
        const size_t record =
            size_t(at - indices.begin()) +
            (list == kCullListScene ? results.visibleIndices[kCullListCoveredScene].size() : 0);
        if (visible && node.renderer == nullptr)
            return false;
        if (visible && listed)
            results.nodes[record] = VisibleNode(node.renderer->GetUpdatedTransformInfo(), node.renderer);
        else if (visible)
        {
            results.nodes.insert(results.nodes.begin() + ptrdiff_t(record),
                                 VisibleNode(node.renderer->GetUpdatedTransformInfo(), node.renderer));
            indices.insert(at, index);
        }
        else if (listed)
        {
            results.nodes.erase(results.nodes.begin() + ptrdiff_t(record));
            indices.erase(at);
        }
    }
    return true;
}
}

// Fills the visible lists and the matching node records, either by taking over the kept ones, by
// patching them, or by a whole cull. It then tells the scene and the scripts what is visible, and
// brings the records up to date if scripts may have changed something. The records stand in list
// order, then index order, which the patching and the removal pass at the end both depend on.
void CullScene(SceneCullingParameters& parameters, CameraCullResults& results)
{
    RendererScene* scene = GetRendererScenePtr();
    // A still camera over a still scene: the last cull's lists and records stand; over a scene where
    // a few nodes were edited since (renderers moved), they stand but for those nodes, tested again.
    VisibleListCache& cache = results.visibleListCache;
    // Read before anything else happens, so an edit made during this cull counts as later than the
    // kept lists and is noticed next time.
    const uint64_t sceneEdits = RendererScene::GetEdits();
    const bool keepable = scene != nullptr && CullsSceneListsOnly(parameters);
    const bool sameView = keepable && cache.aside && SameCullInputs(cache, parameters, results.lodMasks);
    std::vector<int32_t>& edited = cache.editedNodes;
    edited.clear();
    const bool reuse = sameView && cache.sceneEdits == sceneEdits;
    // NodesEditedSince has to run first, as it fills the list whose size is then checked. Repeated
    // handles count towards the limit, since duplicates are removed only during the patching.
    const bool patch = sameView && !reuse && scene->NodesEditedSince(cache.sceneEdits, edited) &&
                       edited.size() <= kMostNodesTestedAgain;
    // The cache is given up before the outcome is known and marked as kept again only at the end,
    // when this cull qualifies. Lists left half patched are therefore not offered to a later cull.
    cache.kept = false;
    cache.aside = false;
    std::vector<int32_t>& willRender = results.willRenderIDs;
    willRender.clear();
    bool taken = false;
    if (reuse || patch)
    {
        // Kept only when no node asked for "OnWillRenderObject", which no edit has changed since.
        for (int list = 0; list <= kCullListScene; ++list)
            results.visibleIndices[list].swap(cache.visibleIndices[list]);
        results.nodes.swap(cache.nodes);
        taken = !patch || CullEditedNodesAgain(parameters, results, edited);
    }
    if (!taken)
    {
        if (parameters.occlusionDataPresent)
            CullSceneWithOcclusion(parameters, results);
        else
            CullSceneFrustumOnly(parameters, results);
        size_t visibleCount = 0;
        for (const std::vector<int32_t>& visible : results.visibleIndices)
            visibleCount += visible.size();
        results.nodes.clear();
        results.nodes.reserve(visibleCount);
        for (int list = 0; list < kCullListCount; ++list)
        {
            const CullRendererListView& view = parameters.renderers[list];
            for (int32_t index : results.visibleIndices[list])
            {
                // IDs are collected instead of pointers, because a handler of one renderer may
                // destroy another whose message is still due; an ID that no longer resolves is
                // skipped.
                const SceneNode& node = view.nodes[index];
                if (node.needsWillRenderCallback)
                    if (auto* renderer = dynamic_cast<Renderer*>(node.renderer))
                        willRender.push_back(renderer->GetInstanceID());
                // Copied once here rather than cleared and filled after the callbacks: they seldom
                // run, and when they do the records are filled again.
                results.nodes.emplace_back(node.renderer->GetUpdatedTransformInfo(), node.renderer);
            }
        }
    }
    bool scriptsMayHaveRun = false;
    if (scene != nullptr)
    {
        const std::vector<int32_t>& covered = results.visibleIndices[kCullListCoveredScene];
        const std::vector<int32_t>& other = results.visibleIndices[kCullListScene];
        // NotifyVisible stands on the left of the || so that it runs in every case, whether or not
        // a node asked for the message. A positive result counts as scripts having run, just as a
        // pending OnWillRenderObject does.
        scriptsMayHaveRun =
            scene->NotifyVisible(covered.data(), int(covered.size()), other.data(), int(other.size())) > 0 ||
            !willRender.empty();
        scene->BeginCallbacks();
        for (int32_t id : willRender)
            if (Renderer* renderer = ResolveInstanceIDAs<Renderer>(id))
            {
                MessageData data = {};
                renderer->SendMessageToGameObject(kMsgOnWillRenderObject, data);
            }
        scene->EndCallbacks();
    }
    // While callbacks ran the scene deferred removals (no node moved): a renderer taken out, or
    // destroyed, then is marked, and its record goes. The records follow the visible lists, so a
    // record's scene handle is found by walking them again; without deferred removals none is marked.
    // A callback may also have moved renderers: their records are filled again.
    if (scene == nullptr || scene->GetPendingRemovalCount() == 0)
    {
        if (scriptsMayHaveRun)
            for (VisibleNode& record : results.nodes)
                FillVisibleNode(record);
        else if (keepable)
        {
            // Reached only when no callback ran and no removal is pending, so the records match
            // the scene at the edit count read above. The LOD masks are copied because the
            // results' own vector is cleared before the next comparison.
            cache.kept = true;
            cache.sceneEdits = sceneEdits;
            cache.parameters = parameters;
            cache.lodMasks.assign(results.lodMasks.begin(), results.lodMasks.end());
        }
        return;
    }
    size_t at = 0, kept = 0;
    for (int list = 0; list < kCullListCount; ++list)
        for (int32_t index : results.visibleIndices[list])
        {
            // Only the first two lists have scene handles. Records of the intermediate and terrain
            // lists get -1, so the removal test does not apply to them and they are kept and
            // filled again.
            const int32_t handle = list == kCullListCoveredScene ? index
                                   : list == kCullListScene
                                       ? index + parameters.renderers[kCullListCoveredScene].count
                                       : -1;
            const size_t record = at++;
            if (handle >= 0 && scene->GetNode(handle).removalPending)
                continue;
            if (kept != record)
                results.nodes[kept] = results.nodes[record];
            FillVisibleNode(results.nodes[kept]);
            ++kept;
        }
    // Only the records shrink here; the visible lists keep the removed entries. After such a cull
    // a record's position can no longer be worked out from the lists, and this path does not mark
    // the cull as kept, so no patching builds on it.
    results.nodes.resize(kept);
}
