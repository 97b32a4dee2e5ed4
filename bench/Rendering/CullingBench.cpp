// Camera culling, LOD selection and light culling against what a user would write by hand over the
// same data: a loop of GLM box-frustum tests, a loop of squared distances against each group's
// levels, and a loop of GLM sphere-frustum tests over the lights.

#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/LODGroup.h"
#include "Runtime/Rendering/LODGroupManager.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightCulling.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "bench/Support/BenchRatio.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Times three engine culling and selection passes against plain hand-written loops. Each benchmark
// builds its scene from a fixed random seed and stores every item twice, once in the engine's form
// and once in a flat array for the peer. PairedSideBySide then gets one lambda for each side. The
// frustum peers take their planes from the engine's own ExtractProjectionPlanes, so both sides
// test identical planes. After timing, the box and LOD benchmarks compare the results left by the
// two sides and report an error if they differ; the light benchmark only publishes its two counts.
constexpr int kCount = 10000;

// extents are half sizes: CullWithGlm adds them to the centre's distance as the box's reach to
// either side.
struct GlmBox
{
    glm::vec3 centre;
    glm::vec3 extents;
};

// The peer: each box against the six planes, its index kept when no plane has it wholly behind.
__attribute__((noinline)) size_t CullWithGlm(const std::vector<GlmBox>& boxes, const glm::vec4 planes[6],
                                             std::vector<int32_t>& visible)
{
    // Clearing keeps the capacity the caller reserved, so repeated runs do not allocate again.
    visible.clear();
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        bool inside = true;
        for (int p = 0; p < 6 && inside; ++p)
        {
            const glm::vec3 normal(planes[p]);
            // The last term is the box's greatest reach along the normal, so the sum belongs to
            // the corner farthest inside the plane. With normal (1,0,0), w 5 and centre x -6, an
            // extent of 2 gives -6 + 5 + 2 = 1 and the box stays; an extent of 0.5 gives -0.5 and
            // it goes. A box that just touches the plane gives 0 and is kept.
            inside = glm::dot(normal, boxes[i].centre) + planes[p].w + glm::dot(glm::abs(normal), boxes[i].extents) >= 0.0f;
        }
        if (inside)
            visible.push_back(int32_t(i));
    }
    return visible.size();
}

void BM_CullTenThousandRenderers_VsGlmBoxFrustumLoop(benchmark::State& state)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-100.0f, 100.0f), size(0.2f, 3.0f);
    std::vector<AABB> bounds(kCount);
    std::vector<SceneNode> nodes(kCount);
    std::vector<GlmBox> glmBoxes(kCount);
    // Culling never reads the renderer itself: any address stands for one.
    static BaseRenderer* const kSomeRenderer = reinterpret_cast<BaseRenderer*>(uintptr_t(64));
    for (int i = 0; i < kCount; ++i)
    {
        // Each box is drawn once and then copied into both forms, so the comparison does not
        // depend on the order in which the random arguments are evaluated.
        const Vector3f centre(spread(random), spread(random), spread(random));
        const Vector3f extents(size(random), size(random), size(random));
        bounds[size_t(i)] = AABB(centre, extents);
        nodes[size_t(i)].renderer = kSomeRenderer;
        // Layers run from 0 to 7 and the culling mask below has all bits set, so no box is dropped
        // for its layer.
        nodes[size_t(i)].layer = i % 8;
        glmBoxes[size_t(i)] = {glm::vec3(centre.x, centre.y, centre.z), glm::vec3(extents.x, extents.y, extents.z)};
    }
    const glm::mat4 clip = glm::perspective(glm::radians(60.0f), 1.5f, 0.3f, 120.0f) *
                           glm::lookAt(glm::vec3(0, 0, -30), glm::vec3(10, 5, 30), glm::vec3(0, 1, 0));
    Matrix4x4f worldToClip;
    // GLM indexes by column and then row, and the flat index c * 4 + r keeps that column-major
    // order: clip[3][2] lands at element 14.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            worldToClip[c * 4 + r] = clip[c][r];

    CameraCullResults results;
    SceneCullingParameters& parameters = results.parameters;
    ExtractProjectionPlanes(worldToClip, parameters.cullingPlanes);
    parameters.cullingPlaneCount = kPlaneFrustumCount;
    parameters.cullingMask = ~0u;
    parameters.layerCullMode = kLayerCullNone;
    // The list is given raw pointers into bounds and nodes, so neither vector may be resized or
    // destroyed while the culling still runs.
    parameters.renderers[kCullListScene] = {bounds.data(), nodes.data(), kCount};
    glm::vec4 glmPlanes[6];
    for (int p = 0; p < 6; ++p)
        glmPlanes[p] = glm::vec4(parameters.cullingPlanes[p].normal.x, parameters.cullingPlanes[p].normal.y,
                                 parameters.cullingPlanes[p].normal.z, parameters.cullingPlanes[p].distance);
    std::vector<int32_t> peerVisible;
    // Both output lists get room for every box up front, which keeps vector growth out of the
    // timed loops.
    peerVisible.reserve(kCount);
    results.visibleIndices[kCullListScene].reserve(kCount);
    PairedSideBySide(
        state, 20, kCount, 1.2,
        [&] {
            CullSceneFrustumOnly(parameters, results);
            KeepValue(results.visibleIndices[kCullListScene].size());
        },
        [&] { KeepValue(CullWithGlm(glmBoxes, glmPlanes, peerVisible)); });
    // This compares the contents in order, not just the counts: the engine must list its indices
    // ascending, as the peer's loop does.
    if (results.visibleIndices[kCullListScene] != peerVisible)
        state.SkipWithError("the two loops kept different boxes");
}
BENCHMARK(BM_CullTenThousandRenderers_VsGlmBoxFrustumLoop)->Unit(benchmark::kMicrosecond);

// distances must ascend, because the selection loop stops at the first level that fits.
struct PlainGroup
{
    float x, y, z;
    float distances[3];
};

// The peer: squared distance to each group, the first level whose squared distance is beyond it.
__attribute__((noinline)) void SelectWithSquaredDistances(const std::vector<PlainGroup>& groups, const float camera[3],
                                                          float factorSquared, uint8_t* masks)
{
    for (size_t g = 0; g < groups.size(); ++g)
    {
        const PlainGroup& group = groups[g];
        const float dx = group.x - camera[0], dy = group.y - camera[1], dz = group.z - camera[2];
        // Scaling the squared distance by the squared field-of-view factor avoids a square root
        // and lets the levels' distances stay independent of the camera.
        const float d2 = (dx * dx + dy * dy + dz * dz) * factorSquared;
        uint8_t mask = 0;
        // With distances 4, 10 and 40, a d2 of 50 fails 50 < 16 but passes 50 < 100, so the mask
        // is 1 << 1 = 2. From 1600 upwards no level matches and the mask stays 0.
        for (int i = 0; i < 3; ++i)
            if (d2 < group.distances[i] * group.distances[i])
            {
                mask = uint8_t(1u << i);
                break;
            }
        masks[g] = mask;
    }
}

void BM_SelectLODsOfTenThousandGroups_VsSquaredDistanceLoop(benchmark::State& state)
{
    // A function-local static runs its initialiser once, however often the benchmark function is
    // called, and here it does so before any object is created.
    static const bool s_Started = [] {
        InitEngineRuntimeOnce();
        return InitializeEngine();
    }();
    (void)s_Started;
    LODGroupManager manager;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(-200.0f, 200.0f);
    std::vector<LODGroup*> groups;
    std::vector<PlainGroup> plain;
    const float heights[3] = {0.5f, 0.2f, 0.05f};
    for (int i = 0; i < kCount; ++i)
    {
        LODGroup* group = CreateObjectFromCode<LODGroup>();
        std::vector<LOD> lods(3);
        for (int level = 0; level < 3; ++level)
            lods[size_t(level)].screenRelativeHeight = heights[level];
        group->SetLODs(lods);
        const Vector3f point(spread(random), spread(random), spread(random));
        manager.AddLODGroup(*group, point, 2.0f);
        groups.push_back(group);
        // A group of size 2 falls to relative height h where its scaled distance reaches 2 / h, so
        // the heights 0.5, 0.2 and 0.05 become the distances 4, 10 and 40. The 2.0f must match the
        // size passed to AddLODGroup.
        plain.push_back({point.x, point.y, point.z, {2.0f / heights[0], 2.0f / heights[1], 2.0f / heights[2]}});
    }
    LODParameters parameters;
    parameters.fieldOfView = 60.0f;
    // Dividing by 360 rather than 180 takes half the angle: 2 * tan(30°) is about 1.155, so level
    // 0 ends at a true distance of about 4 / 1.155 = 3.46.
    const float factor = 2.0f * std::tan(60.0f * 3.1415927f / 360.0f);
    const float camera[3] = {0.0f, 0.0f, 0.0f};
    std::vector<uint8_t> ours(size_t(manager.GetEntryCount())), peer(kCount);
    PairedSideBySide(
        state, 20, kCount, 1.2, [&] { manager.CalculateLODMasks(parameters, ours.data()); },
        [&] { SelectWithSquaredDistances(plain, camera, factor * factor, peer.data()); });
    // The manager's mask for group i sits at i + 1, so entry 0 is left out of the comparison.
    for (int i = 0; i < kCount; ++i)
        if (ours[size_t(i) + 1] != peer[size_t(i)])
        {
            state.SkipWithError("the two loops chose different levels");
            break;
        }
    for (LODGroup* group : groups)
    {
        // The group is marked as registered nowhere before it is deleted. The local manager still
        // has its entry, so it must not be used for selection after this loop.
        group->SetManagerIndex(LODGroup::kNotRegistered);
        Object::DeleteObject(group);
    }
}
BENCHMARK(BM_SelectLODsOfTenThousandGroups_VsSquaredDistanceLoop)->Unit(benchmark::kMicrosecond);

// The peer: each light's sphere against the six planes and, for a light that passes, the screen
// rectangle of its box (centre +- range): the eight corners projected and divided, their x and y
// spanned, the whole screen for a box that reaches behind the near plane (where a division would
// flip the corners), as a hand-written light loop would.
struct PeerLightRect
{
    // index points into the spheres array; the rectangle is in fractions of the screen, with x and
    // y at its low corner.
    int32_t index;
    float x, y, width, height;
};
__attribute__((noinline)) size_t CullSpheresWithGlm(const std::vector<glm::vec4>& spheres, const glm::vec4 planes[6],
                                                    const glm::mat4& worldToClip, float nearDistance,
                                                    std::vector<PeerLightRect>& visible)
{
    visible.clear();
    for (size_t i = 0; i < spheres.size(); ++i)
    {
        const glm::vec4& sphere = spheres[i];
        bool inside = true;
        // A sphere stays while its centre is no more than its radius behind the plane: -3 passes
        // for a radius of 4. This needs unit-length normals, since the radius is a plain distance;
        // the box test has no such need, as all its terms scale together.
        for (int p = 0; p < 6 && inside; ++p)
            inside = glm::dot(glm::vec3(planes[p]), glm::vec3(sphere)) + planes[p].w >= -sphere.w;
        if (!inside)
            continue;
        // The bounds start reversed so that the first corner can move both. They are not clamped
        // to the screen, so a rectangle may extend past its edges.
        glm::vec2 low(1.0f), high(-1.0f);
        bool behind = false;
        for (int corner = 0; corner < 8 && !behind; ++corner)
        {
            // The three bits of corner pick the signs: corner 5, binary 101, is +x, -y, +z.
            const glm::vec4 point(sphere.x + (corner & 1 ? sphere.w : -sphere.w),
                                  sphere.y + (corner & 2 ? sphere.w : -sphere.w),
                                  sphere.z + (corner & 4 ? sphere.w : -sphere.w), 1.0f);
            const glm::vec4 clipped = worldToClip * point;
            // The division below still runs for a corner found behind, but its result is
            // discarded, because the whole screen is stored instead.
            behind = clipped.w <= nearDistance;
            const glm::vec2 projected = glm::vec2(clipped) / clipped.w;
            low = glm::min(low, projected);
            high = glm::max(high, projected);
        }
        if (behind)
            visible.push_back({int32_t(i), 0.0f, 0.0f, 1.0f, 1.0f});
        else
            visible.push_back({int32_t(i), (low.x + 1.0f) * 0.5f, (low.y + 1.0f) * 0.5f, (high.x - low.x) * 0.5f,
                               (high.y - low.y) * 0.5f});
    }
    return visible.size();
}

// A thousand point lights, about half in view: the camera's active lights (with their screen
// rectangles, bounds and shadow range) against a plain loop that tests the spheres and projects the
// rectangles of those that pass.
void BM_CullThousandLights_VsGlmSphereFrustumLoop(benchmark::State& state)
{
    static const bool s_Started = [] {
        InitEngineRuntimeOnce();
        return InitializeEngine();
    }();
    (void)s_Started;
    constexpr int kLights = 1000;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> spread(-60.0f, 60.0f), depth(1.0f, 110.0f), range(0.5f, 4.0f);
    // There is no view matrix: the camera sits at the origin looking down -z, which is why the
    // lights get negative depths and viewDirection is (0, 0, -1).
    const glm::mat4 clip = glm::perspective(glm::radians(60.0f), 1.5f, 0.3f, 120.0f);
    SceneCullingParameters parameters;
    ShadowCullData shadow;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            shadow.cameraWorldToClip[c * 4 + r] = clip[c][r];
    ExtractProjectionPlanes(shadow.cameraWorldToClip, parameters.cullingPlanes);
    parameters.cullingPlaneCount = kPlaneFrustumCount;
    parameters.cullingMask = ~0u;
    for (int p = 0; p < 6; ++p)
        shadow.shadowPlanes[p] = parameters.cullingPlanes[p];
    shadow.viewDirection = Vector3f(0, 0, -1);
    // The near and far values repeat those given to glm::perspective and must change with them;
    // projNear is also the peer's limit for corners behind the camera.
    shadow.projNear = 0.3f;
    shadow.projFar = 120.0f;
    shadow.shadowDistance = 50.0f;
    std::vector<GameObject*> objects;
    std::vector<glm::vec4> spheres;
    glm::vec4 glmPlanes[6];
    for (int p = 0; p < 6; ++p)
        glmPlanes[p] = glm::vec4(parameters.cullingPlanes[p].normal.x, parameters.cullingPlanes[p].normal.y,
                                 parameters.cullingPlanes[p].normal.z, parameters.cullingPlanes[p].distance);
    for (int i = 0; i < kLights; ++i)
    {
        GameObject* object = CreateObjectFromCode<GameObject>(kMemBaseObject, 4);
        object->AddComponentInternal(*CreateObjectFromCode<Transform>());
        const Vector3f position(spread(random), spread(random) * 0.6f, -depth(random));
        object->FindTransform()->SetLocalPosition(position);
        Light* light = CreateObjectFromCode<Light>();
        object->AddComponentInternal(*light);
        light->SetType(kLightPoint);
        light->SetRange(range(random));
        light->SetCullingMask(~0u);
        object->Activate();
        // The refreshes come after the position, type and range are set, so that they work from
        // the final values.
        light->RefreshDerivedState();
        light->RefreshTransformCache();
        objects.push_back(object);
        // The range is read back from the light rather than drawn again, so both sides cull the
        // same sphere.
        spheres.emplace_back(position.x, position.y, position.z, light->GetRange());
    }
    std::vector<PeerLightRect> peerVisible;
    peerVisible.reserve(kLights);
    size_t records = 0;
    PairedSideBySide(
        state, 20, kLights, 1.5,
        [&] {
            // The result object is built and destroyed inside each run, so that cost is part of
            // the engine's time; only the count outlives it, in records.
            ActiveLights lights;
            CullLights(parameters, shadow, lights);
            records = lights.records.size();
            KeepValue(records);
        },
        [&] { KeepValue(CullSpheresWithGlm(spheres, glmPlanes, clip, shadow.projNear, peerVisible)); });
    state.counters["active"] = double(records);
    state.counters["visible"] = double(peerVisible.size());
    for (GameObject* object : objects)
        DestroyGameObjectImmediate(*object);
}
BENCHMARK(BM_CullThousandLights_VsGlmSphereFrustumLoop)->Unit(benchmark::kMicrosecond);
}
