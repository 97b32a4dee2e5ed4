/*
 * Turns the light manager's cull records into the camera's ActiveLight records, then picks from
 * those the ones that reach a given renderer. PrepareLightCullData must run first, because
 * CullLights reads the eye, clip distances and shadow planes it stores in ShadowCullData.
 * CullLights sorts lights by kind and visibility, projects the visible volumes to screen
 * rectangles and appends records group by group. CullPerObjectLights finds those groups again
 * purely from the counters in ActiveLights, so record order and counters must change together. The
 * indices it returns hold only while the records keep their order.
 */
#include "Runtime/Rendering/LightCulling.h"

#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Intersection.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightManager.h"
#include "Runtime/Rendering/RenderingHooks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Doubles as the starting value for min/max searches, where the first real point replaces it.
// Bounds that no point ever touched keep max below min, which RectOfBounds reports as having no
// extent.
constexpr float kUnbounded = std::numeric_limits<float>::infinity();

bool HasCookie(const LightCullRecord& light)
{
    // The flag is tested first, so a light without a cookie reference skips the resolve; a
    // reference that resolves to null also counts as no cookie.
    return light.hasCookieReference && light.light->GetCookie().Resolve() != nullptr;
}

// Expects a freshly constructed record: shadowedLight and the near and far flags are not written
// here and keep their defaults of null and false.
void SetupActiveDirectionalLight(const LightCullRecord& light, ActiveLight& record)
{
    record.light = light.light;
    record.lightmapMode = light.lightmapMode;
    record.cullingMask = light.cullingMask;
    record.hasCookie = HasCookie(light);
    record.renderMode = light.renderMode;
    record.lightType = light.type;
    record.insideShadowRange = record.visibleOnScreen = true;
    // Infinite extents around the origin stand for a light that reaches everywhere, and the full
    // 0..1 rectangle below says the same for the screen.
    record.bounds = AABB(Vector3f(0, 0, 0), Vector3f(kUnbounded, kUnbounded, kUnbounded));
    record.screenRect = Rectf(0, 0, 1, 1);
    record.isOffscreen = false;
    record.fade = 1.0f;
}

// Camera values that stay the same for all local lights of one CullLights call.
struct LightCullingContext
{
    // Passes through the camera position with the view direction as normal, so a point's distance
    // to it is its depth in front of the camera, negative behind.
    Plane eye;
    float nearClip, farClip;
    // When false, no spot or point light gets insideShadowRange, whatever its position.
    bool shadowsBeyondNear;
};

// A spot light's bounds and depths come from its pyramid: writes the bounds and the near and far
// flags, answers the nearest depth.
[[gnu::noinline]] float SpotLightVolume(const LightCullingContext& context, const LightCullRecord& light,
                                        float depth, AABB& bounds, bool& intersectsNear, bool& intersectsFar)
{
    Vector3f points[5];
    SpotLightPyramid(light.range, light.spotCotangent, LightToWorldNoScale(*light.light), points);
    float minDepth = kUnbounded, maxDepth = -kUnbounded;
    Vector3f boxMin = points[0], boxMax = points[0];
    for (const Vector3f& point : points)
    {
        // Depth is taken at the apex and the four base corners; a pyramid is convex, so its
        // extreme depths lie at these points.
        const float d = context.eye.GetDistanceToPoint(point);
        minDepth = std::min(minDepth, d);
        maxDepth = std::max(maxDepth, d);
        boxMin =
            Vector3f(std::min(boxMin.x, point.x), std::min(boxMin.y, point.y), std::min(boxMin.z, point.z));
        boxMax =
            Vector3f(std::max(boxMax.x, point.x), std::max(boxMax.y, point.y), std::max(boxMax.z, point.z));
    }
    // The factors widen both tests slightly, so a volume that stops just short of a clip plane
    // still counts as crossing it.
    intersectsNear = minDepth <= context.nearClip * 1.001f;
    intersectsFar = maxDepth >= context.farClip * 0.999f;
    bounds = AABB((boxMin + boxMax) * 0.5f, (boxMax - boxMin) * 0.5f);
    // The light lies inside both its pyramid and its sphere, so the larger lower bound is the
    // tighter one. For a light at depth 20 with radius 10 that points straight ahead, the apex
    // gives 20 and the sphere 10, and the answer is 20.
    return std::max(minDepth, depth - light.radius);
}

// Within the shadow distance, whether the stable-fit sphere lets the light reach receivers.
[[gnu::noinline]] bool ReachesFitSphere(const ShadowCullData& shadow, const LightCullRecord& light,
                                        const AABB& bounds)
{
    const float reach = light.radius + shadow.fitSphereRadius;
    // Comparing the squared distance of two spheres is a cheap rejection before the box test. With
    // radius 10 and a fit sphere of 50, a light more than 60 from the sphere's centre is out.
    if (SqrMagnitude(light.position - shadow.fitSphereCenter) > reach * reach)
        return false;
    return IsInShadowRange(shadow, bounds);
}

// Appends the record of a point or spot light. Its fields are worked out first and the record is
// made whole in one expression, in field order: not cleared first, nor copied from one written
// field by field (whose narrow stores the copy's wide loads would wait for).
[[gnu::always_inline]] inline void SetupActiveLocalLight(const LightCullingContext& context,
                                                         const ShadowCullData& shadow,
                                                         const LightCullRecord& light, Rectf rect,
                                                         bool onScreen, float fade,
                                                         std::vector<ActiveLight>& records)
{
    // Kept apart from onScreen because the steps below may clear it. isOffscreen still comes from
    // onScreen, so such a record stays in the on-screen group and the group counters remain right.
    bool visibleOnScreen = onScreen;
    const Vector3f& c = light.position;
    const float r = light.radius;
    const float depth = context.eye.GetDistanceToPoint(c);
    float nearest = depth - r;
    bool intersectsNear, intersectsFar;
    AABB bounds;
    if (light.type == kLightPoint)
    {
        // The point light is widened to 1.27 times its radius for these flags only. With radius 10
        // at depth 12 and a near plane of 0.3, 12 - 12.7 = -0.7 sets intersectsNear although the
        // sphere itself starts at depth 2.
        intersectsNear = depth - 1.27f * r <= context.nearClip * 1.001f;
        intersectsFar = depth + 1.27f * r >= context.farClip * 0.999f;
        bounds = AABB(c, Vector3f(r, r, r));
    }
    else
    {
        nearest = SpotLightVolume(context, light, depth, bounds, intersectsNear, intersectsFar);
        // Only the depth computed from the pyramid can exceed the far plane here; the record is
        // still made, but with an empty rectangle.
        if (nearest > context.farClip)
        {
            visibleOnScreen = false;
            rect = Rectf(0, 0, 0, 0);
        }
    }
    // The cheap depth comparison comes first, and the fit sphere is consulted only if there is
    // one, as ReachesFitSphere relies on its centre and radius.
    const bool insideShadowRange = nearest < shadow.shadowDistance && context.shadowsBeyondNear &&
                                   (!shadow.hasFitSphere || ReachesFitSphere(shadow, light, bounds));
    // Baked for what it reaches beyond the shadows.
    if (light.lightmapMode == 1 && !insideShadowRange)
    {
        visibleOnScreen = false;
        rect = Rectf(0, 0, 0, 0);
    }
    // The values are matched to ActiveLight's fields by position. Several neighbours are bools, so
    // reordering the struct without this list could still build and silently swap flags. The null
    // is shadowedLight, which is filled after culling.
    records.push_back(ActiveLight{light.light, nullptr, insideShadowRange, visibleOnScreen,
                                  light.lightmapMode, light.cullingMask, intersectsNear, intersectsFar,
                                  bounds, rect, HasCookie(light), light.renderMode, light.type, !onScreen,
                                  fade});
}

// A candidate during sorting. It points into the manager's vector, so it is valid only while that
// vector is left unchanged.
struct CulledLocalLight
{
    const LightCullRecord* light;
    float fade;
};
}

// Writes only the fields light culling needs; others, such as viewPlanes and the cascade fields,
// keep whatever the caller had in data.
void PrepareLightCullData(const Camera& camera, const SceneCullingParameters& parameters,
                          ShadowCullData& data)
{
    data.camera = const_cast<Camera*>(&camera);
    data.cameraWorldToClip = parameters.worldToClip;
    data.cameraPosition = parameters.position;
    data.viewDirection = parameters.forward;
    data.projNear = camera.GetNear();
    data.projFar = camera.GetFar();
    // Shadows cannot reach past the far clip: a quality distance of 150 with a far clip of 100
    // gives 100.
    data.shadowDistance = std::min(RenderingQualityShadowDistance(), data.projFar);
    for (int plane = 0; plane < kPlaneFrustumCount; ++plane)
        data.shadowPlanes[plane] = parameters.cullingPlanes[plane];
    const Vector3f& forward = parameters.forward;
    // The normal points back at the camera, so the distance is positive in front of the plane.
    // With the camera at z = 10 looking along +z and a shadow distance of 50, a point at z = 40
    // gives -40 + 10 + 50 = 20, inside. This must follow the loop, which copies the camera's own
    // far plane into the same slot.
    data.shadowPlanes[kPlaneFrustumFar] =
        Plane(-forward, Dot(forward, parameters.position) + data.shadowDistance);
    // The radius and its square are stored separately and IsInShadowRange reads both, so whoever
    // sets a fit sphere must update them together.
    data.hasFitSphere = false;
    data.fitSphereCenter = Vector3f(0.0f, 0.0f, 0.0f);
    data.fitSphereRadius = 1e15f;
    data.fitSphereRadiusSq = 1e30f;
}

bool IsInShadowRange(const ShadowCullData& data, const AABB& bounds)
{
    // Without a fit sphere just the shadow far plane is tested; a box beside or behind the view
    // still passes.
    if (!data.hasFitSphere)
        return IntersectAABBPlanes(bounds, &data.shadowPlanes[kPlaneFrustumFar], 1);
    // A box whose centre is inside the sphere certainly touches it, which spares the full box
    // test.
    if (SqrMagnitude(bounds.GetCenter() - data.fitSphereCenter) < data.fitSphereRadiusSq)
        return true;
    return IntersectAABBSphere(bounds, Sphere{data.fitSphereCenter, data.fitSphereRadius});
}

float MainLightImportance(const Light& light)
{
    // Zero also means the light can never become the main one, since CullLights accepts only an
    // importance above 0. Lightmapping mode 2 excludes a light only if it is actually lightmapped.
    if (light.GetRenderMode() == kLightRenderNotImportant || light.GetType() == kLightArea ||
        (light.IsActuallyLightmapped() && light.GetLightmapping() == 2))
        return 0.0f;
    const ColorRGBAf& c = light.m_Color;
    // White at intensity 1 scores 1.0. With shadows, a white light of intensity 0.1 scores 1.6 and
    // beats an unshadowed one of intensity 1.5.
    float importance = light.GetIntensity() * (0.30f * c.r + 0.59f * c.g + 0.11f * c.b);
    if (light.m_Shadows.m_Type != 0)
        importance *= 16.0f;
    return importance;
}

namespace
{
// What a camera's light rectangles share: its near plane pushed one ten-thousandth further out,
// which clips the volumes, and the projection of points in front of it.
Plane NearClipPlane(const ShadowCullData& shadow)
{
    const Vector3f& n = shadow.viewDirection;
    // u is the near plane's position along the view direction, measured from the world origin, so
    // the push grows with that value: u = 10 becomes 10.001. The absolute value keeps the push
    // forward when u is negative, as -5 becomes -4.9995.
    const float u = Dot(n, shadow.cameraPosition + n * shadow.projNear);
    return Plane(n, -(u + 0.0001f * std::fabs(u)));
}

struct ScreenRectContext
{
    explicit ScreenRectContext(const ShadowCullData& shadow)
        : clip(NearClipPlane(shadow)), projector(clip, shadow.cameraWorldToClip),
          worldToClip(shadow.cameraWorldToClip)
    {
    }

    // Must stay declared before projector: members are initialised in declaration order, and the
    // projector is built from this plane.
    Plane clip;
    InFrontProjector projector;
    // A reference into the ShadowCullData passed in, which therefore has to outlive this context.
    const Matrix4x4f& worldToClip;
};

// The rectangle of the projected bounds; true when it has an extent.
bool RectOfBounds(const Vector3f& boxMin, const Vector3f& boxMax, Rectf& rect)
{
    // Maps projected coordinates from -1..1 to 0..1. A box from -0.5 to 0.5 in x gives x = 0.25
    // and width 0.5.
    rect = Rectf((boxMin.x + 1.0f) * 0.5f, (boxMin.y + 1.0f) * 0.5f, (boxMax.x - boxMin.x) * 0.5f,
                 (boxMax.y - boxMin.y) * 0.5f);
    // An extent in one direction is enough here; CullLights later drops rectangles that are too
    // thin in either direction.
    return boxMax.x > boxMin.x || boxMax.y > boxMin.y;
}

// The rectangles of up to four point lights' boxes (centre +- range). Usually a whole box lies in
// front of the near plane and its corners alone bound it, four boxes projected side by side; only a
// box that reaches the plane is clipped face by face.
void PointLightScreenRects(const ScreenRectContext& context, const Vector3f* centres, const float* ranges,
                           int count, Rectf* rects, bool* hasRects)
{
    InFrontProjector::Cubes cubes;
    Vector3f boxMin[4], boxMax[4];
    for (int lane = 0; lane < 4; ++lane)
    {
        // Lanes beyond count repeat the last box.
        const int i = std::min(lane, count - 1);
        cubes.x[lane] = centres[i].x;
        cubes.y[lane] = centres[i].y;
        cubes.z[lane] = centres[i].z;
        cubes.extent[lane] = ranges[i];
        boxMin[lane] = Vector3f(kUnbounded, kUnbounded, kUnbounded);
        boxMax[lane] = Vector3f(-kUnbounded, -kUnbounded, -kUnbounded);
    }
    // Bit i of the result tells whether box i was projected whole. With four lights and a mask of
    // binary 1011, only light 2 takes the clipping path.
    const int projected = context.projector.ProjectCubes(cubes, boxMin, boxMax);
    for (int i = 0; i < count; ++i)
    {
        if ((projected & (1 << i)) == 0)
        {
            // The box's six faces, each a quadrilateral.
            const Vector3f& t = centres[i];
            const float range = ranges[i];
            Vector3f vertices[24];
            uint8_t counts[6];
            for (int face = 0; face < 6; ++face)
            {
                const int axis = face / 2;
                const float sign = face % 2 == 0 ? 1.0f : -1.0f;
                for (int corner = 0; corner < 4; ++corner)
                {
                    // The corners run round the face's edge, which polygon clipping needs. On the
                    // +x face, (y, z) goes (-,-), (+,-), (+,+), (-,+) in units of range.
                    float p[3] = {0, 0, 0};
                    p[axis] = sign * range;
                    p[(axis + 1) % 3] = (corner == 0 || corner == 3 ? -range : range);
                    p[(axis + 2) % 3] = corner < 2 ? -range : range;
                    vertices[face * 4 + corner] = t + Vector3f(p[0], p[1], p[2]);
                }
                counts[face] = 4;
            }
            ProjectedBoundsOfClippedPolygons(vertices, counts, 6, context.clip, context.worldToClip,
                                             boxMin[i], boxMax[i]);
        }
        hasRects[i] = RectOfBounds(boxMin[i], boxMax[i], rects[i]);
    }
}

bool SpotLightScreenRect(const ScreenRectContext& context, float range, float cotangent,
                         const Matrix4x4f& lightToWorld, Rectf& rect)
{
    Vector3f boxMin(kUnbounded, kUnbounded, kUnbounded), boxMax(-kUnbounded, -kUnbounded, -kUnbounded);
    Vector3f pyramid[5];
    // Point 0 is the apex and points 1 to 4 are the base corners in order round the base; the face
    // building below depends on this.
    SpotLightPyramid(range, cotangent, lightToWorld, pyramid);
    if (!context.projector.GrowByPoints(pyramid, 5, boxMin, boxMax))
    {
        // The base and the four sides from the apex.
        Vector3f vertices[16];
        uint8_t counts[5];
        Vector3f* at = vertices;
        for (int i = 1; i <= 4; ++i)
            *at++ = pyramid[i];
        counts[0] = 4;
        // Each side is the apex plus two neighbouring base corners, and i % 4 + 1 wraps corner 4
        // back to 1. Four base vertices and four triangles fill the 16 slots exactly.
        for (int i = 1; i <= 4; ++i)
        {
            *at++ = pyramid[0];
            *at++ = pyramid[i];
            *at++ = pyramid[i % 4 + 1];
            counts[i] = 3;
        }
        ProjectedBoundsOfClippedPolygons(vertices, counts, 5, context.clip, context.worldToClip, boxMin,
                                         boxMax);
    }
    return RectOfBounds(boxMin, boxMax, rect);
}
}

// Serves one light at a time and builds its own context on each call, while CullLights shares one
// context among all its lights.
bool CalculateLightScreenRect(const ShadowCullData& shadow, const Light& light,
                              const Matrix4x4f& lightToWorld, Rectf& rect)
{
    const ScreenRectContext context(shadow);
    if (light.GetType() == kLightPoint)
    {
        const Vector3f centre = lightToWorld.GetPosition();
        const float range = light.GetRange();
        bool hasRect;
        PointLightScreenRects(context, &centre, &range, 1, &rect, &hasRect);
        return hasRect;
    }
    if (light.GetType() == kLightSpot)
        return SpotLightScreenRect(context, light.GetRange(), light.GetSpotCotangent(), lightToWorld, rect);
    // No volume: the bounds stay empty.
    return RectOfBounds(Vector3f(kUnbounded, kUnbounded, kUnbounded),
                        Vector3f(-kUnbounded, -kUnbounded, -kUnbounded), rect);
}

void CullLights(const SceneCullingParameters& parameters, const ShadowCullData& shadow, ActiveLights& lights)
{
    LightCullingContext context;
    context.eye = Plane(shadow.viewDirection, -Dot(shadow.cameraPosition, shadow.viewDirection));
    context.nearClip = shadow.projNear;
    context.farClip = shadow.projFar;
    context.shadowsBeyondNear = shadow.shadowDistance > shadow.projNear;

    // One pass over the manager's records sorts the lights: directional, visible, or just outside the
    // view with a fade; spot and point lights apart, as the records group them. Every list is reserved
    // for all the lights, so none grows while it fills. Nothing here runs foreign code until the
    // records are made, so the manager's records stay where they are.
    const std::vector<LightCullRecord>& all = GetLightManager().GetCullRecords();
    const PlaneSetDistances frustum(parameters.cullingPlanes, parameters.cullingPlaneCount);
    std::vector<const LightCullRecord*> directional;
    std::vector<int32_t> unsupported; // instance IDs, reported once the records are made
    std::vector<CulledLocalLight> visible[2], offscreen[2]; // spot lights, point lights
    directional.reserve(all.size());
    for (int kind = 0; kind < 2; ++kind)
    {
        visible[kind].reserve(all.size());
        offscreen[kind].reserve(all.size());
    }
    // The light's layers must overlap the camera's, or it is dropped before any geometry is
    // tested.
    for (const LightCullRecord& light : all)
    {
        if (light.neverActive || (light.cullingMask & parameters.cullingMask) == 0)
            continue;
        if (light.type == kLightDirectional)
        {
            directional.push_back(&light);
            continue;
        }
        if (light.type != kLightSpot && light.type != kLightPoint)
        {
            unsupported.push_back(light.light->GetInstanceID());
            continue;
        }
        const int kind = light.type == kLightSpot ? 0 : 1;
        // Lights closer than one radius may be visible. Between one and two radii they fade
        // linearly: with radius 10, d = 15 gives 0.5. From two radii on they are dropped.
        const float d = frustum.DistanceBehind(light.position);
        if (d < light.radius)
            visible[kind].push_back({&light, 1.0f});
        else if (d < 2.0f * light.radius)
            offscreen[kind].push_back({&light, 1.0f - (d - light.radius) / light.radius});
    }
    // Each sorted light makes at most one record, so this total is an upper bound, even when
    // visible candidates move to the off-screen lists.
    lights.records.reserve(visible[0].size() + visible[1].size() + offscreen[0].size() + offscreen[1].size() +
                           directional.size());

    const LightCullRecord* main = nullptr;
    float best = 0.0f;
    for (const LightCullRecord* light : directional)
    {
        const float importance = MainLightImportance(*light->light);
        // The strict comparison lets the first of equally important lights win and leaves main
        // null when all score 0.
        if (importance > best)
        {
            best = importance;
            main = light;
        }
    }
    lights.hasMainLight = main != nullptr;
    auto appendDirectional = [&lights](const LightCullRecord& light)
    {
        lights.records.emplace_back();
        SetupActiveDirectionalLight(light, lights.records.back());
    };
    // The main light takes index 0 when hasMainLight is set; the others follow in the manager's
    // order.
    if (main != nullptr)
        appendDirectional(*main);
    for (const LightCullRecord* light : directional)
        if (light != main)
            appendDirectional(*light);
    // Taken from the vector's size, so it counts only directional lights if the records were empty
    // on entry.
    lights.numDirLights = int32_t(lights.records.size());

    // The visible lights with a rectangle, spots then points; the rest join the off-screen ones,
    // after those outside the view.
    const ScreenRectContext screen(shadow);
    // Decides a visible candidate's fate: no rectangle moves it to the off-screen list with its
    // fade of 1, a rectangle that is too thin drops it entirely, and otherwise it gets a record.
    // Each append raises the counter of its kind.
    auto appendVisible = [&](int kind, const CulledLocalLight& candidate, const Rectf& rect, bool hasRect)
    {
        if (!hasRect)
        {
            offscreen[kind].push_back(candidate);
            return;
        }
        if (rect.width <= 0.00001f || rect.height <= 0.00001f)
            return;
        SetupActiveLocalLight(context, shadow, *candidate.light, rect, true, 1.0f, lights.records);
        ++(kind == 0 ? lights.numOnscreenSpotLights : lights.numOnscreenPointLights);
    };
    // A spot light's volume needs its whole transform.
    for (const CulledLocalLight& candidate : visible[0])
    {
        const LightCullRecord& light = *candidate.light;
        Rectf rect;
        const bool hasRect = SpotLightScreenRect(screen, light.range, light.spotCotangent,
                                                 LightToWorldNoScale(*light.light), rect);
        appendVisible(0, candidate, rect, hasRect);
    }
    // Point lights need only their positions, and go four at a time.
    const std::vector<CulledLocalLight>& points = visible[1];
    // Ten lights go as batches of 4, 4 and 2. appendVisible adds to the off-screen list, so points
    // itself does not change during the walk.
    for (size_t first = 0; first < points.size(); first += 4)
    {
        const int count = int(std::min<size_t>(4, points.size() - first));
        Vector3f centres[4];
        float ranges[4];
        for (int i = 0; i < count; ++i)
        {
            centres[i] = points[first + size_t(i)].light->position;
            ranges[i] = points[first + size_t(i)].light->range;
        }
        Rectf rects[4];
        bool hasRects[4];
        PointLightScreenRects(screen, centres, ranges, count, rects, hasRects);
        for (int i = 0; i < count; ++i)
            appendVisible(1, points[first + size_t(i)], rects[i], hasRects[i]);
    }
    // Has to wait until both visible lists are done, since they may still add candidates here.
    // Spots precede points, matching the group order CullPerObjectLights expects.
    for (int kind = 0; kind < 2; ++kind)
    {
        for (const CulledLocalLight& candidate : offscreen[kind])
        {
            SetupActiveLocalLight(context, shadow, *candidate.light, Rectf(0, 0, 0, 0), false, candidate.fade,
                                  lights.records);
        }
        (kind == 0 ? lights.numOffscreenSpotLights : lights.numOffscreenPointLights) =
            int32_t(offscreen[kind].size());
    }
    // Last, as a log handler may change the lights.
    for (int32_t instanceID : unsupported)
        ErrorStringObject("Unsupported light type", instanceID);
}

// Tests the mask and world boxes first, then the receiver's local box against the light's frustum.
// Working in local space keeps the box tight when the receiver is rotated.
bool IsSpotLightCulledForObject(const ActiveLight& record, const LightReceiver& receiver, bool)
{
    if ((record.cullingMask & receiver.layerBit) == 0 ||
        !IntersectAABBAABB(receiver.worldBounds, record.bounds))
        return true;
    const Light& light = *record.light;
    Matrix4x4f projection;
    // The near distance is a tiny share of the range with a floor: range 50 gives 0.0005, while
    // range 5 would give 0.00005 and is raised to 0.0001.
    projection.SetPerspectiveCotan(light.GetSpotCotangent(), std::max(light.GetRange() * 0.00001f, 0.0001f),
                                   light.GetRange());
    Matrix4x4f flip = Matrix4x4f::identity;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    // Applied right to left: receiver local to world, world to light, z flip, projection. The
    // planes extracted from the product are thus in the receiver's local space, as the box test
    // requires.
    const Matrix4x4f clip = projection * flip * light.GetWorldToLightMatrix() * receiver.localToWorld;
    Plane planes[kPlaneFrustumCount];
    ExtractProjectionPlanes(clip, planes);
    return !IntersectAABBFrustum(receiver.localBounds, planes);
}

namespace
{
// The receiver's frame, worked out once for all the point lights it is tested against.
struct ReceiverFrame
{
    explicit ReceiverFrame(const LightReceiver& receiver)
        : origin(receiver.localToWorld.GetPosition()), axisX(receiver.localToWorld.GetAxisX()),
          axisY(receiver.localToWorld.GetAxisY()), axisZ(receiver.localToWorld.GetAxisZ()),
          invScale(receiver.invScale)
    {
    }

    Vector3f origin, axisX, axisY, axisZ;
    float invScale;
};

[[gnu::always_inline]] inline bool IsPointLightCulledInFrame(const ActiveLight& record,
                                                             const LightReceiver& receiver,
                                                             const ReceiverFrame& frame)
{
    // Uses the bounds stored at cull time, while the sphere test below reads position and range
    // from the light itself, so the light must still exist.
    if ((record.cullingMask & receiver.layerBit) == 0 ||
        !IntersectAABBAABB(receiver.worldBounds, record.bounds))
        return true;
    // Sprites are lit by every light whose box reaches theirs.
    if (receiver.rendererType == 4)
        return false;
    const Vector3f p = record.light->GetWorldPosition() - frame.origin;
    const float k = frame.invScale;
    // Brings the light into the receiver's local space without inverting a matrix, provided the
    // axes are perpendicular and of length 1 / invScale. With axes of length 2 and k = 0.5, an
    // offset of 6 along x gives a dot product of 12, times 0.25 is 3; a range of 10 becomes 5.
    const Vector3f centre = Vector3f(Dot(frame.axisX, p), Dot(frame.axisY, p), Dot(frame.axisZ, p)) * (k * k);
    return !IntersectAABBSphere(receiver.localBounds, Sphere{centre, record.light->GetRange() * k});
}
}

bool IsPointLightCulledForObject(const ActiveLight& record, const LightReceiver& receiver, bool)
{
    return IsPointLightCulledInFrame(record, receiver, ReceiverFrame(receiver));
}

void CullPerObjectLights(const ActiveLights& lights, const LightReceiver& receiver, bool dualLightmaps,
                         std::vector<int32_t>& indices)
{
    // The groups in record order, each walked by its own test: directional lights, on-screen spot
    // and point lights, off-screen spot and point lights.
    const int32_t count = int32_t(lights.records.size());
    // Running end index of each group. With 2 directional lights, 3 and 4 on-screen spots and
    // points, 1 off-screen spot and 12 records, the ends are 2, 5, 9, 10, 12. The clamps keep each
    // end within the records.
    int32_t ends[5];
    ends[0] = std::min(lights.numDirLights, count);
    ends[1] = std::min(ends[0] + lights.numOnscreenSpotLights, count);
    ends[2] = std::min(ends[1] + lights.numOnscreenPointLights, count);
    ends[3] = std::min(ends[2] + lights.numOffscreenSpotLights, count);
    ends[4] = count;
    // A baked receiver skips records with lightmapMode 1 unless dual lightmaps are in use.
    const bool skipBaked = receiver.baked && !dualLightmaps;
    const ActiveLight* records = lights.records.data();
    // Directional lights have no limits in space, so just the baked rule and the layer mask apply.
    // Indices are appended, and whatever the caller already had in the vector stays.
    for (int32_t i = 0; i < ends[0]; ++i)
        if (!(skipBaked && records[i].lightmapMode == 1) && (records[i].cullingMask & receiver.layerBit) != 0)
            indices.push_back(i);
    const ReceiverFrame frame(receiver);
    for (int group = 1; group < 5; ++group)
    {
        // Groups alternate between spots and points, so the odd ones need the frustum test and the
        // even ones the sphere test.
        const bool spots = group == 1 || group == 3;
        for (int32_t i = ends[group - 1]; i < ends[group]; ++i)
        {
            const ActiveLight& record = records[i];
            if (skipBaked && record.lightmapMode == 1)
                continue;
            const bool culled = spots ? IsSpotLightCulledForObject(record, receiver, dualLightmaps)
                                      : IsPointLightCulledInFrame(record, receiver, frame);
            if (!culled)
                indices.push_back(i);
        }
    }
}
