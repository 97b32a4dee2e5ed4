#pragma once
// Shadow caster culling: the camera's shadow culling record, the volume of one shadowed light in
// which a renderer can throw a shadow into what the camera sees (the shadow frustum's planes that
// face away from the light and silhouette planes through its edges and the light, at most ten),
// and the light's casters: one record per casting renderer with the material slots that have a
// shadow-caster pass, and, for directional lights, which cascades each one is drawn into.

#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Plane.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Vector4.h"
#include "Runtime/Rendering/LightCulling.h"
#include "Runtime/Rendering/SceneNode.h"

#include <cstdint>
#include <limits>
#include <vector>

class Camera;
class Light;
class Material;
class Shader;
struct CameraCullResults;
struct SceneCullingParameters;

constexpr int kMaxCasterCullPlanes = 10;

struct CasterCullPlanes
{
    Plane planes[kMaxCasterCullPlanes];
    int count = 0;
};

// One material slot of a caster that has a shadow-caster pass.
struct ShadowCasterPart
{
    int subsetIndex = 0;
    int subShaderIndex = 0;
    Shader* shader = nullptr;
    Material* material = nullptr;
};

struct ShadowCasterData
{
    const SceneNode* node = nullptr;
    const AABB* bounds = nullptr;
    int firstPart = 0, endPart = 0; // parts [firstPart, endPart)
    uint32_t visibleInMask = 1;     // bit i: drawn into cascade (or the current cube face) i
};

// A box in min/max form; empty while its minimum is above its maximum.
struct MinMaxBox
{
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    Vector3f min{kInfinity, kInfinity, kInfinity};
    Vector3f max{-kInfinity, -kInfinity, -kInfinity};

    bool IsEmpty() const { return !(min.x <= max.x && min.y <= max.y && min.z <= max.z); }
    void Encapsulate(const AABB& box);
};

// What the cascades of one directional light tell its casters (filled by the shadow maps).
struct CascadeCullInfo
{
    bool enabled = false;
    Vector3f sphereCenter{0.0f, 0.0f, 0.0f};
    float sphereRadius = -1e9f;
    float nearDistance = 0.0f, farDistance = 0.0f;
};

// The record for one camera cull: PrepareLightCullData's fields, then the clip inverse (rebuilt
// from the camera's standard projection when its own is oblique or custom), the view planes, layer
// distances, fit sphere and replacement shader.
void PrepareShadowCullData(Camera& camera, const SceneCullingParameters& parameters, Shader* replacement,
                           int replacementTag, bool hasReplacementTag, ShadowCullData& data);

// The offset of the stable-fit sphere along the view, as a fraction of the shadow distance.
float ShadowSphereOffsetFactor(const Camera& camera);
// False under close-fit projection (nothing written); else the sphere's centre, and its radius in
// place of distance.
bool ComputeShadowFitSphere(Camera& camera, Vector3f& centre, float& distance);
// The shaders' fade of shadows over the last fifth of the shadow distance; answers whether a fit
// sphere is used.
bool ComputeShadowFadeParams(Camera& camera, float strength, Vector4f& fade, Vector4f& centreAndType);

// The caster volume of a light: the frustum planes that do not face it, and silhouette planes
// through the frustum's edges between facing and non-facing planes. lightVector is the light's
// direction for a directional light, else its position. Points of the edges are pulled toward the
// eye by nearScale (clip z below 0) or farScale.
void BuildCasterCullPlanes(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eye,
                           float nearScale, float farScale, int lightType, const Vector3f& lightVector,
                           CasterCullPlanes& out, const bool skip[6]);
bool MakeSilhouettePlane(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eye, int a,
                         int b, int c, float nearScale, float farScale, int lightType,
                         const Vector3f& lightVector, Plane& out);
void BuildLightCasterCullPlanes(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eye,
                                float nearScale, float farScale, const Light& light, CasterCullPlanes& out);

struct CasterFilter
{
    const ShadowCullData* data = nullptr;
    bool excludeLightmapped = false;
    uint32_t cullingMask = 0; // the light's AND the camera's
};
bool PassesCasterFilter(const CasterFilter& filter, const SceneNode& node, const AABB& bounds);

// Fills the five visible lists of lists with the light's casters, from the culling parameters of
// data (which must be set).
void CullCastersForLight(const Light& light, const ShadowCullData& data, bool excludeLightmapped,
                         CameraCullResults& lists);
// The caster and part records of the casters in lists; grows inView by the casters the camera sees
// (directional lights only).
void CollectCasterParts(const Light& light, const ShadowCullData& data, const CameraCullResults& lists,
                        MinMaxBox& inView, std::vector<ShadowCasterData>& casters,
                        std::vector<ShadowCasterPart>& parts);
// Each caster's cascade mask, from the cascades' spheres (stable fit) and slices (two or more).
void CullCastersPerCascade(std::vector<ShadowCasterData>& casters, const CascadeCullInfo* cascades,
                           int cascadeCount, const Quaternionf& lightRotation, const Vector3f& lightDirection,
                           const ShadowCullData& data);
