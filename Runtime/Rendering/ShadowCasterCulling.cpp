/*
 * Finds the objects that can throw a shadow into a camera's view. PrepareShadowCullData runs first
 * and fills the per-camera data that the rest reads. For each light, CullCastersForLight extends
 * the view volume toward the light and leaves the surviving indices in the lists,
 * CollectCasterParts turns those into casters with their drawable parts, and for a directional
 * light CullCastersPerCascade then narrows each caster's cascade mask. The fit sphere and fade
 * parameters come from the same shadow distance, so culling and fading agree on where shadows end.
 */
#include "Runtime/Rendering/ShadowCasterCulling.h"

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Intersection.h"
#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Rendering/ReplacementRender.h"
#include "Runtime/Rendering/ShadowVolumeGeometry.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Only ever grows the box, so min and max must hold starting values beforehand, such as an
// inverted range that the first box replaces.
void MinMaxBox::Encapsulate(const AABB& box)
{
    const Vector3f lo = box.GetMin(), hi = box.GetMax();
    min = Vector3f(std::min(min.x, lo.x), std::min(min.y, lo.y), std::min(min.z, lo.z));
    max = Vector3f(std::max(max.x, hi.x), std::max(max.y, hi.y), std::max(max.z, hi.z));
}

namespace
{
Vector3f TransformPosition(const Camera& camera)
{
    Transform* transform =
        camera.GetGameObjectPtr() != nullptr ? camera.GetGameObject().FindTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f CameraForward(Camera& camera)
{
    // The camera looks down its negative Z axis, hence the minus below. An axis too short to
    // normalise gives a zero vector instead of a division by almost nothing.
    const Vector3f back = camera.GetCameraToWorldMatrix().GetAxisZ();
    const float length = Magnitude(back);
    return length > 1e-5f ? -back / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// Whether the side edges of the clip cube meet at the eye as a plain perspective's do.
bool IsPlainProjection(const Matrix4x4f& clipToWorld, const Vector3f& eye, float projNear, float projFar)
{
    Vector3f corners[8];
    FrustumCornersFromMatrix(clipToWorld, corners);
    // In a plain perspective each far corner is its near corner scaled away from the eye by far /
    // near. With near 1 and far 100, a near corner at (1, 1, 1) from the eye predicts (100, 100,
    // 100). An orthographic corner at (5, 5, 1) predicts (500, 500, 100) but really ends at (5, 5,
    // 100), and fails.
    const float ratio = projFar / projNear;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f predicted = eye + (corners[i] - eye) * ratio;
        // Both sides are squared, so 0.01 allows an error of a tenth of the edge's length.
        if (SqrMagnitude(predicted - corners[i + 4]) > 0.01f * SqrMagnitude(corners[i + 4] - corners[i]))
            return false;
    }
    return true;
}

// Outward directions of the clip cube's faces, indexed like the frustum planes. Adding three
// neighbouring ones gives a corner: left, bottom and near make (-1, -1, -1).
constexpr Vector3f kClipNormals[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0),  Vector3f(0, -1, 0),
                                      Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};

Vector3f ClipPointToWorld(const Matrix4x4f& clipToWorld, const Vector3f& clip)
{
    const Vector4f c = clipToWorld.GetColumn(0), r1 = clipToWorld.GetColumn(1), r2 = clipToWorld.GetColumn(2),
                   t = clipToWorld.GetColumn(3);
    const float x = c.x * clip.x + r1.x * clip.y + r2.x * clip.z + t.x;
    const float y = c.y * clip.x + r1.y * clip.y + r2.y * clip.z + t.y;
    const float z = c.z * clip.x + r1.z * clip.y + r2.z * clip.z + t.z;
    const float w = c.w * clip.x + r1.w * clip.y + r2.w * clip.z + t.w;
    // A point with almost no w has no finite position, so the origin stands in for it.
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(x / w, y / w, z / w);
}

// The sides in the order in which neighbours share an edge: left, bottom, right, top.
constexpr int kSideCycle[4] = {kPlaneFrustumLeft, kPlaneFrustumBottom, kPlaneFrustumRight, kPlaneFrustumTop};

Vector3f LightForward(const Light& light)
{
    return -light.GetDirectionTowardLight();
}

// IntersectAABBPlanes negated, inline: the per-cascade test of every caster is the hot loop.
inline bool IsWhollyBehindAny(const AABB& box, const CasterCullPlanes& planes)
{
    // The sum below is the signed distance of the box corner that reaches farthest along the
    // normal. For normal (1, 0, 0), distance 0 and centre x -3, an extent of 1 gives -2 and the
    // box is behind; an extent of 4 gives 1 and it stays. With no planes nothing is behind.
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    for (int p = 0; p < planes.count; ++p)
    {
        const Plane& plane = planes.planes[p];
        const Vector3f& n = plane.normal;
        if (n.x * c.x + n.y * c.y + n.z * c.z + plane.distance +
                (std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z) <
            0.0f)
            return true;
    }
    return false;
}

// The spot light's clip frustum: what its perspective sees from the light.
Matrix4x4f SpotLightClip(const Light& light)
{
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(light.GetSpotCotangent(), 0.0001f, light.GetRange());
    // The light shines along its positive Z while the projection looks down negative Z, so Z is
    // mirrored between the two. The product applies right to left: world to light, mirror,
    // projection.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f worldToLight;
    LightToWorldNoScale(light).InvertGeneral(worldToLight);
    return projection * flip * worldToLight;
}

bool PassesSpotFrustum(const Matrix4x4f& lightClip, const Plane lightPlanes[6], const SceneNode& node,
                       const AABB& bounds)
{
    // The world box is the cheap first test. It can be much larger than the object: a thin bar of
    // length 10 turned by 45 degrees fills a square of about 7 by 7.
    if (!IntersectAABBFrustum(bounds, lightPlanes))
        return false;
    const TransformInfo& info = node.renderer->GetUpdatedTransformInfo();
    Plane local[kPlaneFrustumCount];
    // Including the world matrix in the clip matrix yields the light's planes in the object's own
    // space, where the local box fits tightly, so casters that only their world box brought in are
    // dropped.
    ExtractProjectionPlanes(lightClip * info.worldMatrix, local);
    return IntersectAABBFrustum(info.localAABB, local);
}
}

void PrepareShadowCullData(Camera& camera, const SceneCullingParameters& parameters, Shader* replacement,
                           int replacementTag, bool hasReplacementTag, ShadowCullData& data)
{
    // Must come first: the shadow distance, projection range, camera matrix and shadow planes used
    // below are already expected in data.
    PrepareLightCullData(camera, parameters, data);
    const Rectf rect = camera.ComputePixelRect(false);
    data.viewWidth = rect.width;
    data.viewHeight = rect.height;
    data.shadowFarRatio = data.shadowDistance / data.projFar;
    data.shadowWorldToClip = data.cameraWorldToClip;
    data.cameraWorldToClip.InvertGeneral(data.clipToWorld);
    // Silhouette planes are built by scaling frustum corners about the eye, which works only if
    // the side edges meet there. Other projections are replaced by one calculated from the
    // camera's near and far, together with its planes.
    if (!IsPlainProjection(data.clipToWorld, parameters.position, data.projNear, data.projFar))
    {
        data.shadowWorldToClip = camera.CalculateProjectionForRange(camera.GetNear(), camera.GetFar()) *
                                 camera.GetWorldToCameraMatrix();
        data.shadowWorldToClip.InvertGeneral(data.clipToWorld);
        ExtractProjectionPlanes(data.shadowWorldToClip, data.shadowPlanes);
        const Vector3f& forward = parameters.forward;
        const float along = Dot(forward, parameters.position);
        // Plane normals point into the volume. For a camera at z 10 looking along +z with near 1
        // and shadow distance 50, the near plane is z - 11 and the far plane 60 - z.
        data.shadowPlanes[kPlaneFrustumNear] = Plane(forward, -along - camera.GetNear());
        data.shadowPlanes[kPlaneFrustumFar] = Plane(-forward, along + data.shadowDistance);
    }
    // The far plane's distance with the shadow distance taken out, so adding any range gives a far
    // plane at that range from the camera. With 60 and 50 the base is 10, and a layer range of 20
    // gives 30 - z, which ends 20 units ahead.
    data.layerCullBase = data.shadowPlanes[kPlaneFrustumFar].distance - data.shadowDistance;
    std::copy(data.shadowPlanes, data.shadowPlanes + kPlaneFrustumCount, data.viewPlanes);
    // The view planes reach to the camera's far plane instead of the shadow distance;
    // CollectCasterParts uses them to tell which casters are themselves in view.
    data.viewPlanes[kPlaneFrustumFar].distance = data.layerCullBase + camera.GetFar();

    data.fitSphereCenter = Vector3f(0.0f, 0.0f, 0.0f);
    // Stays in place when there is no fit sphere, as a radius beyond any practical scene whose
    // square, 1e30, still fits a float.
    float radius = 1e15f;
    data.hasFitSphere = ComputeShadowFitSphere(camera, data.fitSphereCenter, radius);
    data.fitSphereRadius = radius;
    data.fitSphereRadiusSq = radius * radius;

    std::copy(camera.GetLayerCullDistances(), camera.GetLayerCullDistances() + 32, data.layerCullDistances);
    data.layerCullSpherical = camera.GetLayerCullSpherical();
    // Only the address is kept, so the parameters must outlive data: the light cull and the part
    // collection both read them through it.
    data.cullingParameters = &parameters;
    data.replacementShader = replacement;
    data.replacementTag = replacementTag;
    data.hasReplacementTag = hasReplacementTag;
}

float ShadowSphereOffsetFactor(const Camera& camera)
{
    // Falls from 0.4 at a very narrow field of view to 0 at 180 degrees: 90 degrees gives 0.5 and
    // so a factor of 0.2.
    const float t = 1.0f - camera.GetFieldOfView() / 180.0f;
    if (t < 0.0f)
        return 0.0f;
    if (t > 1.0f)
        return 0.4f;
    return 0.4f * t;
}

// Moves the sphere's centre ahead of the camera and shrinks its radius by the same amount, so its
// front stays exactly at the shadow distance. With distance 100 and factor 0.2 the centre is 20
// ahead and the radius 80, reaching 100 ahead and 60 behind. When it returns false the outputs are
// untouched, and callers rely on the defaults they set before.
bool ComputeShadowFitSphere(Camera& camera, Vector3f& centre, float& distance)
{
    if (RenderingQualityShadowProjection() == 0)
        return false;
    const float shadowDistance = std::min(RenderingQualityShadowDistance(), camera.GetFar());
    const float offset = ShadowSphereOffsetFactor(camera);
    centre = TransformPosition(camera) + CameraForward(camera) * (offset * shadowDistance);
    distance = (1.0f - offset) * shadowDistance;
    return true;
}

bool ComputeShadowFadeParams(Camera& camera, float strength, Vector4f& fade, Vector4f& centreAndType)
{
    const float c = std::min(RenderingQualityShadowDistance(), camera.GetFar());
    float r = c;
    Vector3f centre = TransformPosition(camera);
    const bool sphere = ComputeShadowFitSphere(camera, centre, r);
    fade.x = 1.0f - strength;
    // The radius is at least 0.6 of c, so a positive r also means that c can be divided by.
    if (r > 0.0f)
    {
        fade.y = camera.GetFar() / c;
        // z and w make a linear ramp, distance * z + w, from 0 at start to 1 at r. With c and r
        // both 100, start is 80, z 0.05 and w -4, so distance 90 gives 0.5.
        const float start = r - 0.2f * c;
        fade.z = 1.0f / (r - start);
        fade.w = -start * fade.z;
    }
    else
    {
        fade.y = std::numeric_limits<float>::infinity();
        // With no shadow range the ramp is 1 at every distance.
        fade.z = 0.0f;
        fade.w = 1.0f;
    }
    centreAndType = Vector4f(centre, sphere ? 1.0f : 0.0f);
    return sphere;
}

// Makes the plane that holds the edge shared by frustum planes a and b and also the light, as a
// direction or a position. Plane c only picks the edge's two ends: for left, bottom and far they
// are (-1, -1, -1) and (-1, -1, 1). Returns false, leaving out alone, when edge and light do not
// span a plane.
bool MakeSilhouettePlane(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eye, int a,
                         int b, int c, float nearScale, float farScale, int lightType,
                         const Vector3f& lightVector, Plane& out)
{
    const Vector3f edge = kClipNormals[a] + kClipNormals[b];
    const Vector3f clipP = edge - kClipNormals[c], clipQ = edge + kClipNormals[c];
    const auto pull = [&](const Vector3f& clip)
    {
        const Vector3f p = ClipPointToWorld(clipToWorld, clip);
        // Slides a corner along its line from the eye, so one matrix serves any depth range. With
        // a far plane at 1000, a farScale of 0.05 puts the far corners at depth 50.
        return eye + (p - eye) * (clip.z < 0.0f ? nearScale : farScale);
    };
    const Vector3f p = pull(clipP), q = pull(clipQ);
    const Vector3f m = frustum[a].normal + frustum[b].normal;
    Vector3f n;
    if (lightType == kLightDirectional)
    {
        const float length = Magnitude(q - p);
        const Vector3f e = length > 0.0f ? (q - p) / length : Vector3f(0.0f, 0.0f, 0.0f);
        n = Cross(e, lightVector);
        const float nLength = Magnitude(n);
        // For a unit light direction the length is the sine of its angle to the edge, so nearly
        // parallel pairs are refused. Written as a negated test, it also refuses NaN.
        if (!(nLength >= 0.001f))
            return false;
        n = n / nLength;
    }
    else
    {
        n = Cross(q - p, lightVector - p);
        const float nLength = Magnitude(n);
        if (!(nLength > 0.0f))
            return false;
        n = n / nLength;
    }
    // The sum of the two inward normals points into the frustum, which fixes the side the new
    // plane must face.
    if (Dot(m, n) < 0.0f)
        n = -n;
    out = Plane(n, -Dot(n, p));
    return true;
}

// Builds the volume in which a caster can shadow the frustum: the faces that bound it away from
// the light, plus planes through the silhouette edges between kept and dropped faces. Faces toward
// the light are dropped, because a caster may stand outside them. A skipped plane is not added,
// but its facing is still worked out, since silhouettes with other planes need it.
void BuildCasterCullPlanes(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eye,
                           float nearScale, float farScale, int lightType, const Vector3f& lightVector,
                           CasterCullPlanes& out, const bool skip[6])
{
    out.count = 0;
    bool facing[6], usable[6];
    const auto add = [&out](const Plane& plane)
    {
        // Planes beyond the capacity are left out, which can only let more casters through.
        if (out.count < kMaxCasterCullPlanes)
            out.planes[out.count++] = plane;
    };
    for (int i = 0; i < kPlaneFrustumCount; ++i)
    {
        const Plane& plane = frustum[i];
        if (lightType == kLightDirectional)
        {
            // Negative when the light travels out through this face. For light going straight
            // down, the bottom face with normal (0, 1, 0) gives -1 and is kept, while the top
            // gives 1 and is dropped so that casters above the view remain.
            const float k = Dot(plane.normal, lightVector);
            usable[i] = true;
            facing[i] = k < 0.0f;
            if (k < 0.0f && !skip[i])
                add(plane);
            continue;
        }
        // Here lightVector is a position. A light clearly outside the face can have casters
        // between it and the face, so the face is dropped; with the light inside, whatever lies
        // beyond the face is on its far side from the light.
        const float k = plane.GetDistanceToPoint(lightVector);
        if (k <= -0.01f)
        {
            facing[i] = false;
            usable[i] = true;
            continue;
        }
        facing[i] = true;
        // Within 0.01 of the face the silhouette is poorly defined, so none is built from it. A
        // light slightly outside has the plane moved out to pass through it: k of -0.005 adds
        // 0.005 to the distance.
        usable[i] = k >= 0.01f;
        if (!skip[i])
            add(k < 0.0f ? Plane(plane.normal, plane.distance - k) : plane);
    }
    const auto silhouette = [&](int a, int b, int c)
    {
        // Only an edge between a kept and a dropped face lies on the outline seen from the light.
        if (facing[a] == facing[b] || !usable[a] || !usable[b])
            return;
        Plane plane;
        if (MakeSilhouettePlane(frustum, clipToWorld, eye, a, b, c, nearScale, farScale, lightType,
                                lightVector, plane))
            add(plane);
    };
    for (int s = 0; s < 4; ++s)
        if (!skip[kSideCycle[s]])
            silhouette(kSideCycle[s], kSideCycle[(s + 1) % 4], kPlaneFrustumFar);
    for (int end : {int(kPlaneFrustumNear), int(kPlaneFrustumFar)})
    {
        if (skip[end])
            continue;
        // The edges around the near and far faces; the next side in the cycle serves as the third
        // plane that sets their ends.
        for (int s = 0; s < 4; ++s)
            silhouette(end, kSideCycle[s], kSideCycle[(s + 1) % 4]);
    }
}

void BuildLightCasterCullPlanes(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eye,
                                float nearScale, float farScale, const Light& light, CasterCullPlanes& out)
{
    const bool directional = light.GetType() == kLightDirectional;
    const Vector3f lightVector = directional ? LightForward(light) : light.GetWorldPosition();
    const bool noSkip[6] = {};
    BuildCasterCullPlanes(frustum, clipToWorld, eye, nearScale, farScale, light.GetType(), lightVector, out,
                          noSkip);
}

bool PassesCasterFilter(const CasterFilter& filter, const SceneNode& node, const AABB& bounds)
{
    const BaseRenderer* renderer = node.renderer;
    if (renderer == nullptr || !renderer->GetCastShadows())
        return false;
    if (filter.excludeLightmapped && renderer->HasLightmapIndex())
        return false;
    // A negative layer becomes a huge unsigned number and fails the range test, which also keeps
    // the shift below 32.
    const uint32_t layer = uint32_t(node.layer);
    if (layer >= 32 || (filter.cullingMask & (1u << layer)) == 0)
        return false;
    const ShadowCullData& data = *filter.data;
    const float distance = data.layerCullDistances[layer];
    // Zero means that the layer has no range of its own, not that it is culled at once.
    if (distance == 0.0f)
        return true;
    if (data.layerCullSpherical)
        return SqrMagnitude(bounds.GetCenter() - data.cameraPosition) <= distance * distance;
    const Plane far(data.shadowPlanes[kPlaneFrustumFar].normal, data.layerCullBase + distance);
    return IntersectAABBPlanes(bounds, &far, 1);
}

void CullCastersForLight(const Light& light, const ShadowCullData& data, bool excludeLightmapped,
                         CameraCullResults& lists)
{
    CasterCullPlanes planes;
    BuildLightCasterCullPlanes(data.shadowPlanes, data.clipToWorld, data.cameraPosition, 1.0f,
                               data.shadowFarRatio, light, planes);
    // Works on a copy, since the camera's planes are replaced by this light's and other lights
    // still need the shared parameters.
    SceneCullingParameters parameters = *data.cullingParameters;
    std::copy(planes.planes, planes.planes + planes.count, parameters.cullingPlanes);
    parameters.cullingPlaneCount = planes.count;
    if (light.GetType() == kLightDirectional && data.occlusionResults != nullptr)
        CullCastersWithOcclusion(parameters, *data.occlusionResults, lists);
    else
        CullSceneFrustumOnly(parameters, lists);

    // A caster's layer must be in both the light's and the camera's mask.
    CasterFilter filter{&data, excludeLightmapped, light.GetCullingMask() & parameters.cullingMask};
    const int type = light.GetType();
    Matrix4x4f spotClip;
    Plane spotPlanes[kPlaneFrustumCount];
    if (type == kLightSpot)
    {
        spotClip = SpotLightClip(light);
        ExtractProjectionPlanes(spotClip, spotPlanes);
    }
    const Sphere pointSphere{light.GetWorldPosition(), light.GetRange()};
    for (int list = 0; list < kCullListCount; ++list)
    {
        const CullRendererListView& view = parameters.renderers[list];
        std::vector<int32_t>& visible = lists.visibleIndices[list];
        size_t kept = 0;
        for (int32_t index : visible)
        {
            const SceneNode& node = view.nodes[index];
            const AABB& bounds = view.bounds[index];
            // Comes first because it rejects nodes without a renderer, which the spot test goes on
            // to use.
            bool passes = PassesCasterFilter(filter, node, bounds);
            if (passes && type == kLightSpot)
                passes = PassesSpotFrustum(spotClip, spotPlanes, node, bounds);
            else if (passes && type == kLightPoint)
                passes = IntersectAABBSphere(bounds, pointSphere);
            if (passes)
                visible[kept++] = index;
        }
        visible.resize(kept);
    }
}

// Expects the lists that CullCastersForLight left for the same data: the indices refer to the same
// views, and renderers are used without a null test. Casters and parts are appended, and the
// casters point into the views' nodes and bounds, which must outlive them.
void CollectCasterParts(const Light& light, const ShadowCullData& data, const CameraCullResults& lists,
                        MinMaxBox& inView, std::vector<ShadowCasterData>& casters,
                        std::vector<ShadowCasterPart>& parts)
{
    const bool directional = light.GetType() == kLightDirectional;
    Shader* replacement = data.replacementShader;
    for (int list = 0; list < kCullListCount; ++list)
    {
        const CullRendererListView& view = data.cullingParameters->renderers[list];
        for (int32_t index : lists.visibleIndices[list])
        {
            const SceneNode& node = view.nodes[index];
            const AABB& bounds = view.bounds[index];
            BaseRenderer* renderer = node.renderer;
            // Only a directional light's casters are tested against the view, so inView stays as
            // it was for other lights.
            const bool seen = directional && IntersectAABBFrustum(bounds, data.viewPlanes);
            // A caster's parts are contiguous, from first up to the size of the list after its
            // slots, so nothing may be inserted before them later.
            const int first = int(parts.size());
            for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
            {
                Material* material = renderer->GetMaterial(slot).Resolve();
                Shader* shader = material != nullptr ? material->GetShader() : nullptr;
                if (shader == nullptr)
                    continue;
                int subShader;
                if (replacement != nullptr)
                {
                    subShader = ReplacementSubShader(
                        *shader, {replacement, data.replacementTag, data.hasReplacementTag});
                    if (subShader == -1)
                        continue;
                    shader = replacement;
                }
                else
                    subShader = shader->GetActiveSubShaderIndex();
                // A slot adds a part only if the chosen subshader has a shadow caster pass.
                if (subShader < 0 || shader->GetShadowCasterPass(subShader) == nullptr)
                    continue;
                parts.push_back(
                    ShadowCasterPart{renderer->GetSubsetIndex(slot), subShader, shader, material});
            }
            // A renderer without parts makes no caster and does not widen inView either.
            if (int(parts.size()) == first)
                continue;
            casters.push_back(ShadowCasterData{&node, &bounds, first, int(parts.size()), 1u});
            if (seen)
                inView.Encapsulate(bounds);
        }
    }
}

void CullCastersPerCascade(std::vector<ShadowCasterData>& casters, const CascadeCullInfo* cascades,
                           int cascadeCount, const Quaternionf& lightRotation, const Vector3f& lightDirection,
                           const ShadowCullData& data)
{
    const bool stableFit = RenderingQualityShadowProjection() != 0;
    // The mask of 1 set by CollectCasterParts is already right for a single cascade.
    if (!stableFit && cascadeCount == 1)
        return;
    // The light's X and Y axes span the plane across its direction. Casters and cascade spheres
    // are compared there as circles, because moving along the light does not change where a shadow
    // falls.
    const Vector3f axisX = RotateVectorByQuat(lightRotation, Vector3f(1, 0, 0));
    const Vector3f axisY = RotateVectorByQuat(lightRotation, Vector3f(0, 1, 0));
    Vector3f circles[4];
    CasterCullPlanes planes[4];
    for (int i = 0; i < cascadeCount; ++i)
    {
        const CascadeCullInfo& cascade = cascades[i];
        if (!cascade.enabled)
            continue;
        if (stableFit)
            circles[i] = Vector3f(Dot(axisX, cascade.sphereCenter), Dot(axisY, cascade.sphereCenter),
                                  cascade.sphereRadius);
        if (cascadeCount == 1)
            continue;
        // The sides are the same for every cascade and were tested by the light's own cull, as
        // were the outer near and far ends, so only the planes between cascades are added.
        const bool skip[6] = {true, true, true, true, i == 0, i == cascadeCount - 1};
        Plane slice[kPlaneFrustumCount];
        std::copy(data.shadowPlanes, data.shadowPlanes + kPlaneFrustumCount, slice);
        // Moves the ends of the whole range to this cascade. With projNear 1, shadow distance 100
        // and a cascade from 10 to 30, the near distance drops by 9 and the far distance by 70.
        slice[kPlaneFrustumNear].distance -= cascade.nearDistance - data.projNear;
        slice[kPlaneFrustumFar].distance += cascade.farDistance - data.shadowDistance;
        BuildCasterCullPlanes(slice, data.clipToWorld, data.cameraPosition,
                              cascade.nearDistance / data.projNear, cascade.farDistance / data.projFar,
                              kLightDirectional, lightDirection, planes[i], skip);
    }
    // One bit for each cascade, 15 for four. The arrays above hold four, so cascadeCount must not
    // exceed that. A disabled cascade is not tested and its bit stays set.
    const uint32_t all = (1u << cascadeCount) - 1u;
    for (ShadowCasterData& caster : casters)
    {
        caster.visibleInMask = all;
        const AABB& box = *caster.bounds;
        for (int i = 0; i < cascadeCount; ++i)
        {
            if (!cascades[i].enabled)
                continue;
            const uint32_t bit = 1u << i;
            if (stableFit)
            {
                const float dx = Dot(axisX, box.GetCenter()) - circles[i].x;
                const float dy = Dot(axisY, box.GetCenter()) - circles[i].y;
                // The box counts as a sphere around its centre. An offset of (3, 4) gives 25, so a
                // reach of 4, squared 16, drops the caster and a reach of 6 keeps it.
                const float reach = Magnitude(box.GetExtent()) + circles[i].z;
                if (dx * dx + dy * dy > reach * reach)
                    caster.visibleInMask &= ~bit;
            }
            // planes[i] is filled only with two or more cascades, and a caster the circle test has
            // dropped needs no second test.
            if (cascadeCount >= 2 && (caster.visibleInMask & bit) != 0 && IsWhollyBehindAny(box, planes[i]))
                caster.visibleInMask &= ~bit;
        }
    }
}
