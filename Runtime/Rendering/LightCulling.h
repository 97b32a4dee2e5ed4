#pragma once
// Light culling: once per camera cull, the lights of the light manager's list that can touch what
// the camera sees become ActiveLight records (bounds, screen rectangle, shadow range, fade), grouped
// by kind with the brightest directional light first; then, per visible renderer, the indices of
// the records that reach it. Every later stage names a light by its index in the records.

#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Plane.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Math/Vector4.h"
#include "Runtime/Rendering/ShadowVolumeGeometry.h"

#include <cstdint>
#include <vector>

class Camera;
struct CameraCullResults;
class Light;
struct SceneCullingParameters;

class Shader;

// The camera's shadow culling record, filled once per camera cull: light culling reads its eye,
// planes and fit sphere, every shadowed light of the camera its casting volume; the cascade fields
// are rewritten by each shadow map.
struct ShadowCullData
{
    Camera* camera = nullptr;
    Matrix4x4f clipToWorld;       // inverse of shadowWorldToClip
    Matrix4x4f shadowWorldToClip; // the camera's, or its standard projection's when it is oblique
    Matrix4x4f cameraWorldToClip;
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
    Vector3f viewDirection{0.0f, 0.0f, 0.0f}; // zero when the camera's axis is degenerate
    float viewWidth = 0.0f, viewHeight = 0.0f;
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    float layerCullBase = 0.0f; // the far plane's distance term at distance 0
    Plane viewPlanes[6];        // far plane at the camera's far clip
    Plane shadowPlanes[6];      // far plane at shadowDistance
    Vector3f fitSphereCenter{0.0f, 0.0f, 0.0f};
    float fitSphereRadius = 1e15f;
    float fitSphereRadiusSq = 1e30f;
    bool hasFitSphere = false;
    float shadowDistance = 0.0f;
    float projNear = 0.3f, projFar = 1000.0f;
    float shadowFarRatio = 0.0f; // shadowDistance / projFar
    const SceneCullingParameters* cullingParameters = nullptr;
    // The camera's results when the occlusion kit culled its scene: directional lights' casters
    // are culled by the kit too.
    const CameraCullResults* occlusionResults = nullptr;
    Shader* replacementShader = nullptr;
    int replacementTag = 0;
    bool hasReplacementTag = false;
    int cascadeCount = 1;
    float splitDistances[5] = {};
    float splitFractions[5] = {};
    Vector4f cascadeSpheres[4] = {};
    int resolutionShift = 0;
};

// The record from the camera and its culling parameters: matrices, eye, view direction, near and
// far, the shadow distance (the quality level's, within the far clip) and the planes with the far
// one moved to it. No stable-fit sphere until shadow maps are drawn.
void PrepareLightCullData(const Camera& camera, const SceneCullingParameters& parameters,
                          ShadowCullData& data);
// Whether the box can receive shadows: in front of the shadow far plane, or within the fit sphere.
bool IsInShadowRange(const ShadowCullData& data, const AABB& bounds);

struct ActiveLight
{
    Light* light = nullptr;
    void* shadowedLight = nullptr; // the camera's shadow-casting entry, filled after culling
    bool insideShadowRange = false;
    bool visibleOnScreen = false;
    int32_t lightmapMode = 0;
    uint32_t cullingMask = 0;
    bool intersectsNear = false;
    bool intersectsFar = false;
    AABB bounds;
    Rectf screenRect;
    bool hasCookie = false;
    int32_t renderMode = 0;
    int32_t lightType = 0;
    bool isOffscreen = false;
    float fade = 1.0f;
};

struct ActiveLights
{
    std::vector<ActiveLight> records;
    bool hasMainLight = false;
    int32_t numDirLights = 0;
    int32_t numOnscreenSpotLights = 0;
    int32_t numOnscreenPointLights = 0;
    int32_t numOffscreenSpotLights = 0;
    int32_t numOffscreenPointLights = 0;
};

// Empties lights as a fresh record, keeping the records' storage.
inline void ClearKeepingStorage(ActiveLights& lights)
{
    std::vector<ActiveLight> records = std::move(lights.records);
    records.clear();
    lights = ActiveLights();
    lights.records = std::move(records);
}

// Fills lights (which the caller passes empty) from the light manager's list.
void CullLights(const SceneCullingParameters& parameters, const ShadowCullData& shadow, ActiveLights& lights);
// The importance that picks the main directional light: intensity times luminance, times 16 with
// shadows; 0 for a light that is not important, an area light or a light baked only.
float MainLightImportance(const Light& light);
// The light's volume projected by the camera, clipped at its near plane, in viewport units (0..1);
// false when nothing of it lies in front of the near plane.
bool CalculateLightScreenRect(const ShadowCullData& shadow, const Light& light,
                              const Matrix4x4f& lightToWorld, Rectf& rect);

// A renderer's view for the per-object lists.
struct LightReceiver
{
    AABB worldBounds;
    AABB localBounds;
    Matrix4x4f localToWorld;
    float invScale = 1.0f;
    uint8_t rendererType = 0;
    uint32_t layerBit = 1;
    bool baked = false;
};

// Appends the indices of the records that light the receiver, in group order.
void CullPerObjectLights(const ActiveLights& lights, const LightReceiver& receiver, bool dualLightmaps,
                         std::vector<int32_t>& indices);
bool IsSpotLightCulledForObject(const ActiveLight& record, const LightReceiver& receiver, bool dualLightmaps);
bool IsPointLightCulledForObject(const ActiveLight& record, const LightReceiver& receiver,
                                 bool dualLightmaps);
