/*
 * Draws the shadow map of one light and works out the matrices with which receivers look it up.
 * RenderLightShadowMap drives the rest: it picks cascades, size and format, shrinks the map to the
 * memory budget, collects the casters, then sets up one view per spot light, cube face or cascade
 * and has RenderShadowCasters fill it. For directional lights every cascade is fitted before the
 * casters are culled against them, and only then is anything drawn. The ShadowCullData record
 * carries the camera's values in and the splits, cascade count and spheres out. A null texture
 * means the light has no shadow map.
 */
#include "Runtime/Rendering/ShadowMaps.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Intersection.h"
#include "Runtime/ObjectModel/Math/MathUtility.h"
#include "Runtime/Rendering/BaseRenderer.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Rendering/ShadowVolumeGeometry.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Rounds up: 1000 gives 1024, while 1, 0 and negative values give 1. Stopping at 2^30 keeps the
// shift from overflowing an int.
int NextPowerOfTwo(int value)
{
    int power = 1;
    while (power < value && power < (1 << 30))
        power <<= 1;
    return power;
}

// Sizes from the view may be anything a stored rectangle holds: NaN and huge values saturate.
int ShiftedPowerOfTwo(float pixels, int shift)
{
    // Rounding comes before the shift: 1000 pixels with shift 1 give 1024 >> 1 = 512. A tiny size
    // can be shifted down to 0, which the floor in ShadowMapSize raises again.
    return NextPowerOfTwo(TruncateToInt32(pixels)) >> shift;
}

Vector3f BoxCentre(const MinMaxBox& box)
{
    return (box.min + box.max) * 0.5f;
}

// Bits 0, 1 and 2 of i choose the maximum on x, y and z, so i = 5 is (max.x, min.y, max.z) and 0
// to 7 visit every corner.
Vector3f BoxCorner(const MinMaxBox& box, int i)
{
    return Vector3f((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                    (i & 4) ? box.max.z : box.min.z);
}

// An empty box leaves the other unchanged, since its minimum is +infinity and its maximum
// -infinity.
MinMaxBox Union(const MinMaxBox& a, const MinMaxBox& b)
{
    MinMaxBox u;
    u.min = Vector3f(std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z));
    u.max = Vector3f(std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z));
    return u;
}

bool IsFinitePositive(float value)
{
    return std::isfinite(value) && value > 0.0f;
}
}

// Rounds down to a count that CascadeAtlasLayout has a grid for: 3 becomes 2, and 0 or less
// becomes 1.
int ShadowCascadeCountForQuality(int qualityCount)
{
    if (qualityCount >= 4)
        return 4;
    return qualityCount >= 2 ? 2 : 1;
}

CascadeLayout CascadeAtlasLayout(int cascadeCount)
{
    switch (cascadeCount)
    {
    case 2:
        return {2, 1};
    case 4:
        return {2, 2};
    default:
        return {1, 1};
    }
}

// With four cascades the slices take 1, 2, 4 and 8 fifteenths of the range, so each is twice as
// deep as the one before. For near 1 and far 151 the boundaries are 1, 11, 31, 71 and 151. Entries
// past the count are left as they were; the caller fills them.
void ComputeCascadeSplits(float nearClip, float farClip, int count, float distances[5], float fractions[5])
{
    // Must come first, because count is used as an index into both arrays just below.
    count = ShadowCascadeCountForQuality(count);
    distances[0] = nearClip;
    distances[count] = farClip;
    fractions[0] = 0.0f;
    fractions[count] = 1.0f;
    if (count == 4)
    {
        fractions[1] = 1.0f / 15.0f;
        fractions[2] = 3.0f / 15.0f;
        fractions[3] = 7.0f / 15.0f;
    }
    else if (count == 2)
        fractions[1] = 1.0f / 3.0f;
    for (int i = 1; i < count; ++i)
        distances[i] = nearClip + (farClip - nearClip) * fractions[i];
}

// Zero, negative, infinite and NaN ranges are turned down here, before they reach the perspective
// matrices or the division by range. A directional light uses no range.
bool LightHasShadowableRange(const Light& light)
{
    switch (light.GetType())
    {
    case kLightDirectional:
        return true;
    case kLightSpot:
        return IsFinitePositive(light.GetRange()) && IsFinitePositive(light.GetSpotCotangent());
    default:
        return IsFinitePositive(light.GetRange());
    }
}

// Takes the power of two at or above the wanted pixel count, halves it once per shift step and
// keeps it within limits. A directional light in a 1920 x 1080 view wants 1920 * 3.8 = 7296
// pixels, so 8192; shift 1 makes that 4096, which a device below 480 MB cuts to 2048.
int ShadowMapSize(int lightType, float viewWidth, float viewHeight, const Rectf& screenRect,
                  int resolutionShift, const GraphicsCaps& caps)
{
    const bool large = caps.videoMemoryMB >= 480.0f;
    const int shift = std::clamp(resolutionShift, 0, 3);
    int size, cap, floor;
    switch (lightType)
    {
    case kLightDirectional:
        size = ShiftedPowerOfTwo(float(TruncateToInt32(std::max(viewWidth, viewHeight))) * 3.8f, shift);
        cap = std::min(large ? 4096 : 2048, caps.maxRenderTextureSize);
        floor = 32;
        break;
    case kLightSpot:
        // The screen rectangle is a fraction of the view. A spot light covering half of 1920 x
        // 1080 each way wants 2 * 960 = 1920 pixels, so 2048 before the shift.
        size = ShiftedPowerOfTwo(
            2.0f * std::max(screenRect.width * viewWidth, screenRect.height * viewHeight), shift);
        cap = std::min(large ? 2048 : 1024, caps.maxRenderTextureSize);
        floor = 16;
        break;
    case kLightPoint:
        size =
            ShiftedPowerOfTwo(std::max(screenRect.width * viewWidth, screenRect.height * viewHeight), shift);
        cap = std::min(large ? 1024 : 512, int(caps.maxCubeMapSize));
        floor = 16;
        break;
    default:
        return 128;
    }
    // The floor is tested first, so a size below it returns the floor without being compared with
    // the cap.
    return size < floor ? floor : std::min(size, cap);
}

int ShadowMapFormat(int lightType, const GraphicsCaps& caps)
{
    if (lightType == kLightPoint)
        return kRTFormatARGB32;
    if (!caps.hasNativeShadowMap || (lightType == kLightSpot && caps.noNativeSpotShadows))
        return kRTFormatDepth;
    return kRTFormatShadowMap;
}

// Allows a single map 30 percent of the video memory that render textures have left, in kilobytes.
// With 512 MB in total and 112 MB used that is 0.3 * 400 = 120 MB, so a map of 128 MB is halved on
// both sides. Both sides shrink together, which keeps the shape the cascade tiles rely on.
bool FitShadowMapToBudget(int& width, int& height, int format, bool cube, const GraphicsCaps& caps,
                          int64_t usedBytes)
{
    const float budget = float(int64_t(caps.videoMemoryMB * 1024.0f) - usedBytes / 1024) * 0.3f;
    const int dimension = cube ? kRenderTextureCube : kRenderTexture2D;
    while (float(RenderTexture::GetRuntimeMemorySize(width, height, 1, format, 1, dimension, false) / 1024) >=
           budget)
    {
        // Ends the halving even if the budget is still exceeded, as it must when the budget is
        // zero or negative. Sides of at least 10 are halved to no less than 5, so the result is
        // false only for a map that came in with a smaller side.
        if (width < 10 || height <= 9)
            break;
        width /= 2;
        height /= 2;
    }
    return width >= 5 && height >= 5;
}

// Maps clip coordinates from -1..1 to 0..1 on x, y and z: -1 becomes 0 and 1 becomes 1. The
// offsets sit in the translation column, so they are multiplied by w and still hold after a
// perspective divide.
const Matrix4x4f& ShadowTextureScaleBias()
{
    static const Matrix4x4f matrix = []
    {
        Matrix4x4f m = Matrix4x4f::identity;
        m[0] = m[5] = m[10] = 0.5f;
        m[12] = m[13] = m[14] = 0.5f;
        return m;
    }();
    return matrix;
}

namespace
{
// Texture space as the map was drawn: a device that draws render targets upside down (an inverted
// projection, as the GL devices do) stores the light's top row first, so its receivers look up
// 1 - y.
Matrix4x4f DrawnTextureSpace(const GfxDevice& device)
{
    Matrix4x4f flip = Matrix4x4f::identity;
    if (device.GetInvertProjectionMatrix())
    {
        flip[5] = -1.0f;
        flip[13] = 1.0f;
    }
    return flip;
}
}

// Moves the centre back to a whole number of texels along both axes, so a moving camera shifts the
// map in texel steps and shadow edges do not crawl. With an extent of 100 over 1000 texels, a
// centre at 12.34 has a remainder of 0.04 and goes to 12.30. Both axes measure the original
// centre, which works because they are perpendicular.
Vector3f SnapToShadowTexels(const Vector3f& centre, const Vector3f& axisX, const Vector3f& axisY, float width,
                            float height, int tileWidth, int tileHeight)
{
    Vector3f snapped = centre;
    const auto snap = [&](const Vector3f& axis, float extent, int tile)
    {
        const double texel = double(extent) / double(tile);
        // A flat extent has no texels to keep to (and fmod by 0 is NaN).
        if (!(texel > 0.0) || !std::isfinite(texel))
            return;
        // Doubles, because the remainder is a small difference of possibly large world
        // coordinates, and floats would lose it.
        const double along =
            double(centre.x) * axis.x + double(centre.y) * axis.y + double(centre.z) * axis.z;
        const double remainder = std::fmod(along, texel);
        snapped = snapped - axis * float(remainder);
    };
    snap(axisX, width, tileWidth);
    snap(axisY, height, tileHeight);
    return snapped;
}

// Fills only what is shared by all cascades. The caller still has to set the fit mode, the two
// boxes and the tile size. The record keeps a pointer to data, so data must outlive it.
void PrepareCascadeFitInput(Camera& camera, const ShadowCullData& data, const Quaternionf& lightRotation,
                            CascadeFitInput& input)
{
    input.data = &data;
    input.lightRotation = lightRotation;
    input.standardProjection = camera.CalculateProjectionForRange(data.projNear, data.projFar);
    input.cameraToWorld = camera.GetCameraToWorldMatrix();
    input.sphereOffset = ShadowSphereOffsetFactor(camera);
}

// Fits an orthographic light view around one slice of the camera's frustum. Stable fit wraps the
// slice in a sphere, whose size does not change as the camera turns; close fit uses the tight
// bounds of the slice's hull with the receivers. The enabled flag is set only by the last
// statement, so each early return leaves the cascade undrawn.
void FitDirectionalCascade(const CascadeFitInput& input, int index, CascadeInfo& cascade)
{
    const ShadowCullData& data = *input.data;
    cascade = CascadeInfo();
    const float projNear = data.projNear, projFar = data.projFar;

    // The share of the camera's depth range that shadows reach: with stable fit, the depth at which
    // the frustum's corners leave the fit sphere.
    float reach = 1.0f;
    Vector3f corners[8];
    if (input.stableFit)
    {
        Matrix4x4f inverse;
        input.standardProjection.InvertGeneral(inverse);
        // These corners come from the projection alone and are in camera space, while the other
        // branch yields world space. That is why the sphere's centre goes through cameraToWorld
        // further down.
        FrustumCornersFromMatrix(inverse, corners);
        const float k = Magnitude(corners[6]) / projFar;
        const float o = input.sphereOffset;
        // The positive root r of k*k*r*r - 2*o*r - (1 - 2*o) = 0: the depth at which a corner ray,
        // k long per unit of depth, is 1 - o away from a point at depth o. For k = 1.25 it gives
        // 0.8 with o = 0 and 0.64 with o = 0.5.
        reach = (o + std::sqrt(o * o + k * k * (1.0f - 2.0f * o))) / (k * k);
    }
    else
        FrustumCornersFromMatrix(data.clipToWorld, corners);
    // The fraction of the projection's depth range that gets shadows. For near 1, far 1001, shadow
    // distance 101 and reach 1 it is 0.1; the second of four cascades then covers fractions 0.1/15
    // to 0.3/15, depths of about 7.7 to 21.
    const float g = (data.shadowDistance * reach - projNear) / (projFar - projNear);
    // Catches shadows that end at or before the near plane, and NaN, which fails the comparison.
    if (!(g > 1e-5f) || !std::isfinite(g))
        return;

    const float from = g * data.splitFractions[index], to = g * data.splitFractions[index + 1];
    Vector3f slice[8];
    FrustumSliceCorners(corners, from, to, slice);
    cascade.nearDistance = projNear + (projFar - projNear) * from;
    cascade.farDistance = projNear + (projFar - projNear) * to;

    const Vector3f axisX = RotateVectorByQuat(input.lightRotation, Vector3f(1, 0, 0));
    const Vector3f axisY = RotateVectorByQuat(input.lightRotation, Vector3f(0, 1, 0));
    const Vector3f axisZ = RotateVectorByQuat(input.lightRotation, Vector3f(0, 0, 1));
    std::vector<Vector3f> hull;
    if (!input.stableFit)
    {
        ComputeFocusedShadowHull(slice, axisZ, input.receiverBox.min, input.receiverBox.max, hull);
        if (hull.empty())
        {
            // No receiver lies in this slice. The projection gets harmless finite values and the
            // cascade stays disabled.
            cascade.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
            return;
        }
    }

    const MinMaxBox& casters = input.casterBox;
    // Steps back from the centre of the caster box by 1.2 times half its diagonal. For a diagonal
    // of 10 that is 6, and no corner is more than 5 from the centre, so all casters lie at least 1
    // in front.
    const Vector3f lightPosition =
        BoxCentre(casters) - axisZ * (1.2f * Magnitude(casters.max - casters.min) * 0.5f);
    cascade.lightToWorld.SetAxesAndPosition(lightPosition, axisX, axisY, axisZ);
    // Receivers count for the depth range too. They may reach behind lightPosition, which does no
    // harm, as it serves only as an origin for measuring and the final view position is worked out
    // from the range.
    const MinMaxBox all = Union(casters, input.receiverBox);
    float zMin = 1e30f, zMax = -1e30f;
    for (int i = 0; i < 8; ++i)
    {
        const float z = Dot(BoxCorner(all, i) - lightPosition, axisZ);
        zMin = std::min(zMin, z);
        zMax = std::max(zMax, z);
    }
    const float mid = (zMin + zMax) * 0.5f;
    // A scene flat along the light still needs a depth range that is not empty.
    const float h = std::max((zMax - zMin) * 0.5f, 1e-4f);

    float xMin, xMax, yMin, yMax;
    if (input.stableFit)
    {
        Vector3f centre;
        float radius;
        FrustumSliceBoundingSphere(slice, centre, radius);
        // Camera space looks down negative z, hence the absolute value. The far end becomes that
        // of the sphere, which reaches beyond the slice, but not past the shadow distance.
        cascade.farDistance = std::min(data.shadowDistance, std::fabs(centre.z) + radius);
        cascade.sphereCenter = input.cameraToWorld.MultiplyPoint3(centre);
        cascade.sphereRadius = radius;
        const float cx = Dot(cascade.sphereCenter - lightPosition, axisX);
        const float cy = Dot(cascade.sphereCenter - lightPosition, axisY);
        xMin = cx - radius;
        xMax = cx + radius;
        yMin = cy - radius;
        yMax = cy + radius;
    }
    else
    {
        xMin = yMin = 1e30f;
        xMax = yMax = -1e30f;
        for (const Vector3f& point : hull)
        {
            const float x = Dot(point - lightPosition, axisX), y = Dot(point - lightPosition, axisY);
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
            yMin = std::min(yMin, y);
            yMax = std::max(yMax, y);
        }
    }
    const float width = xMax - xMin, height = yMax - yMin;
    // Nothing of any area to shadow (or non-finite input): the cascade is not drawn.
    if (!IsFinitePositive(width) || !IsFinitePositive(height) || !std::isfinite(mid))
        return;
    Vector3f centre =
        lightPosition + axisX * ((xMin + xMax) * 0.5f) + axisY * ((yMin + yMax) * 0.5f) + axisZ * mid;
    // Needs the final width and height, since they set the texel size, and has to precede the view
    // position built from the centre. It moves the centre only across the light, so the depth
    // range stays valid.
    centre = SnapToShadowTexels(centre, axisX, axisY, width, height, input.tileWidth, input.tileHeight);

    // The eye sits 1.1 h before the middle of the depth range. For h = 10 the planes at 1 and 22
    // cover the middle -10 to +11, so the whole range fits with a little room at the far end.
    const Vector3f viewPosition = centre - axisZ * (1.1f * h);
    cascade.orthoNear = 0.1f * h;
    cascade.orthoFar = 2.2f * h;
    cascade.projection.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, cascade.orthoNear,
                                cascade.orthoFar);
    Matrix4x4f lookingAlong;
    // The third axis is negated because a view looks down its own negative z, while the light
    // shines along positive z.
    lookingAlong.SetAxesAndPosition(viewPosition, axisX, axisY, -axisZ);
    lookingAlong.InvertAffine(cascade.worldToLight);
    cascade.viewProjection = cascade.projection * cascade.worldToLight;
    cascade.worldToShadow = ShadowTextureScaleBias() * cascade.viewProjection;
    cascade.enabled = true;
}

namespace
{
// One draw: the indices point into the caster and part vectors, and the two keys exist for sorting
// and for deciding where a batch ends.
struct ShadowCasterDrawRecord
{
    uint32_t drawKey;
    uint32_t materialKey;
    int casterIndex;
    int partIndex;
};

// Projects the centre of the bounds to a 14-bit depth for sorting: 0.5 becomes 8191, and anything
// beyond 1, or NaN, becomes the largest value. It affects only the order of draws, since the batch
// test shifts these bits out.
uint32_t CasterDepthBits(const ShadowCullData& data, const AABB& bounds)
{
    const Matrix4x4f& m = data.shadowWorldToClip;
    const Vector3f& c = bounds.GetCenter();
    const float z = m[2] * c.x + m[6] * c.y + m[10] * c.z + m[14];
    const float w = m[3] * c.x + m[7] * c.y + m[11] * c.z + m[15];
    const float d = z / w;
    if (!(d <= 1.0f))
        return 0x3FFFu;
    return uint32_t(int(d * 16383.0f)) & 0x3FFFu;
}

// Colour and depth both start at 1, the far end, so a texel that no caster covers holds the
// farthest value.
void ClearToWhite(GfxDevice& device)
{
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device.Clear(7, white, 1.0f, 0);
}

void SetShadowProjectionParams(float nearClip, float farClip)
{
    if (Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal())
        global->SetVectorComponents(Fragmora::PropertyID("_ShadowProjectionParams"), 0.0f, nearClip, farClip,
                                    0.0f);
}

void SetViewAndProjection(GfxDevice& device, const Matrix4x4f& view, const Matrix4x4f& projection)
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view.GetPtr());
    UpdateWorldClipPlanes(device);
}

float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}
}

// Gathers a record for each part of the casters whose mask has bit index set, sorts them so that
// equal state lies together, then draws them in batches. The caller must have set target, view and
// projection. The view and world matrices are put back at the end; the projection is not, so each
// new view sets its own.
void RenderShadowCasters(int index, const std::vector<ShadowCasterData>& casters,
                         const std::vector<ShadowCasterPart>& parts, const ShadowCullData& data)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    std::vector<ShadowCasterDrawRecord> records;
    const uint32_t bit = 1u << index;
    for (int c = 0; c < int(casters.size()); ++c)
    {
        const ShadowCasterData& caster = casters[size_t(c)];
        if ((caster.visibleInMask & bit) == 0)
            continue;
        BaseRenderer& renderer = *caster.node->renderer;
        const TransformInfo& info = renderer.GetUpdatedTransformInfo();
        for (int p = caster.firstPart; p < caster.endPart; ++p)
        {
            Material& material = *parts[size_t(p)].material;
            material.GetProperties(); // builds the sheet, and with it the caster hash
            // Mesh key in the top 16 bits, transform type in the next 2, depth in the low 14. Mesh
            // key 5, type 1 and depth 100 give 327680 + 16384 + 100 = 344164. Sorting by this
            // number groups equal meshes first and orders by depth last.
            const uint32_t drawKey = (renderer.GetMeshKey() & 0xFFFFu) << 16 |
                                     (uint32_t(info.transformType) & 3u) << 14 |
                                     CasterDepthBits(data, *caster.bounds);
            records.push_back({drawKey, material.GetShadowCasterHash(), c, p});
        }
    }
    // The material comes before the mesh, so that draws which can share a pass setup end up next
    // to each other.
    std::sort(records.begin(), records.end(),
              [](const ShadowCasterDrawRecord& a, const ShadowCasterDrawRecord& b) {
                  return a.materialKey != b.materialKey ? a.materialKey < b.materialKey
                                                        : a.drawKey < b.drawKey;
              });
    device->GetFrameStats().shadowCasters += int32_t(records.size());
    BatchRenderer batch;
    const VertexChannelAssigns* channels = nullptr;
    const ShadowCasterDrawRecord* previous = nullptr;
    uint32_t previousBlockHash = 0;
    for (const ShadowCasterDrawRecord& record : records)
    {
        const ShadowCasterData& caster = casters[size_t(record.casterIndex)];
        const ShadowCasterPart& part = parts[size_t(record.partIndex)];
        BaseRenderer& renderer = *caster.node->renderer;
        const TransformInfo& info = renderer.GetUpdatedTransformInfo();
        renderer.ApplyCustomProperties(*part.material, part.shader, part.subShaderIndex);
        // Shifting by 14 drops the depth, so draws that differ only in distance stay in one batch.
        // A new mesh, transform type, material hash or property block starts another.
        if (previous == nullptr || (record.drawKey >> 14) != (previous->drawKey >> 14) ||
            record.materialKey != previous->materialKey ||
            renderer.GetPropertyBlockHash() != previousBlockHash)
        {
            // The draws collected so far belong to the pass still set, so they must go out before
            // it is replaced.
            batch.Flush();
            channels = part.material->SetShadowCasterPass(part.shader, part.subShaderIndex);
        }
        previous = &record;
        previousBlockHash = renderer.GetPropertyBlockHash();
        // Without channels the pass could not be set, and the records sharing that state are
        // skipped.
        if (channels != nullptr)
            batch.Add(renderer, part.subsetIndex, channels, info.worldMatrix, info.transformType);
    }
    batch.Flush();
    device->SetViewMatrix(savedView.GetPtr());
    device->SetWorldMatrix(savedWorld.GetPtr());
}

// Returns a texture from the temporary pool that the caller has to release, or null when there is
// nothing to draw or something failed. Once the texture is taken, each failing exit gives it back.
// The record's resolution shift, cascade count, splits and spheres are overwritten for this light,
// so they must be read before the next light is drawn.
RenderTexture* RenderLightShadowMap(ShadowCullData& data, const ActiveLight& active,
                                    const MinMaxBox& receivers, bool excludeLightmapped,
                                    Matrix4x4f shadowMatrices[4])
{
    GfxDevice* device = CurrentGfxDevice();
    Light* light = active.light;
    if (device == nullptr || light == nullptr || receivers.IsEmpty() || !LightHasShadowableRange(*light))
        return nullptr;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int type = light->GetType();
    // Turns a setting that grows with quality into a number of halvings: 3 means full size, 0 an
    // eighth. A negative setting also ends at 3 halvings.
    data.resolutionShift = std::clamp(3 - light->GetShadowResolution(), 0, 3);
    Camera& camera = *data.camera;

    // Cascades and splits.
    int count = 1;
    if (type == kLightDirectional && !camera.GetOrthographic())
        count =
            caps.hasScreenSpaceShadows ? ShadowCascadeCountForQuality(RenderingQualityShadowCascades()) : 1;
    data.cascadeCount = count;
    if (count > 1)
    {
        ComputeCascadeSplits(camera.GetNear(), data.shadowDistance, count, data.splitDistances,
                             data.splitFractions);
        // Unused entries keep rising instead of holding old values. With two cascades ending at
        // 100, the next boundaries are 110 and 121.
        for (int k = count + 1; k <= 4; ++k)
        {
            data.splitDistances[k] = data.splitDistances[k - 1] * 1.1f;
            data.splitFractions[k] = data.splitFractions[k - 1] * 1.1f;
        }
    }
    else
    {
        data.splitDistances[0] = camera.GetNear();
        data.splitDistances[1] = data.shadowDistance;
        data.splitFractions[0] = 0.0f;
        data.splitFractions[1] = 1.0f;
    }
    // A squared radius of minus infinity is below any squared distance, so no point counts as
    // inside an unused sphere.
    for (Vector4f& sphere : data.cascadeSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -std::numeric_limits<float>::infinity());
    // A point light's cube is looked up by direction and sets no matrix: its index 0 stays zero, as
    // those past the cascade count, rather than whatever the caller's array held.
    for (int i = type == kLightPoint ? 0 : count; i < 4; ++i)
        shadowMatrices[i].SetZero();

    // Size, format and budget.
    const int size =
        ShadowMapSize(type, data.viewWidth, data.viewHeight, active.screenRect, data.resolutionShift, caps);
    const bool cube = type == kLightPoint;
    if (cube && !caps.hasRenderToCubemap)
        return nullptr;
    const int format = ShadowMapFormat(type, caps);
    // Two cascades lie side by side, so half the height keeps their tiles square: 2048 x 1024
    // holds two of 1024.
    int width = size, height = count == 2 ? size / 2 : size;
    if (!FitShadowMapToBudget(width, height, format, cube, caps, device->GetFrameStats().renderTextureBytes))
        return nullptr;
    RenderTexture* texture =
        RenderBufferManager::Get().GetTempBuffer(width, height, 1, format, cube ? kTempBufferCube : 0);
    if (texture == nullptr)
        return nullptr;
    const bool compareFiltering = format == kRTFormatShadowMap &&
                                  (caps.hasScreenSpaceShadows || light->m_Shadows.m_Type == 2) &&
                                  !caps.noShadowMapFiltering;
    texture->SetFilterMode(compareFiltering ? 1 : 0);
    if (!texture->IsCreated() && !texture->Create())
    {
        RenderBufferManager::Get().ReleaseTempBuffer(texture);
        return nullptr;
    }

    // Casters.
    CameraCullResults lists;
    CullCastersForLight(*light, data, excludeLightmapped, lists);
    if (RendererScene* scene = GetRendererScenePtr())
    {
        const std::vector<int32_t>& covered = lists.visibleIndices[kCullListCoveredScene];
        const std::vector<int32_t>& other = lists.visibleIndices[kCullListScene];
        scene->NotifyVisible(covered.data(), int(covered.size()), other.data(), int(other.size()));
    }
    std::vector<ShadowCasterData> casters;
    std::vector<ShadowCasterPart> parts;
    casters.reserve(64);
    parts.reserve(64);
    MinMaxBox inView;
    CollectCasterParts(*light, data, lists, inView, casters, parts);
    if (casters.empty())
    {
        RenderBufferManager::Get().ReleaseTempBuffer(texture);
        return nullptr;
    }

    const bool wireframe = device->GetWireframe();
    device->SetWireframe(false);
    // With no caster in the camera's view the box is still empty, and its infinities would spoil
    // the cascade fit. The receivers' box takes its place.
    if (inView.IsEmpty())
        inView = receivers;
    Transform* transform = light->GetGameObject().FindTransform();
    const Vector3f position = transform->GetPosition();
    const Quaternionf rotation = transform->GetRotation();
    const float bias = FiniteOrZero(light->m_Shadows.m_Bias);
    BuiltinShaderParamValues& builtins = device->GetBuiltinParamValues();

    if (type == kLightSpot)
    {
        RenderTexture::SetActive(texture, 0, -1, 12);
        ClearToWhite(*device);
        Matrix4x4f flip, worldToLight, view, projection;
        // Turns the light's positive z, along which it shines, into the negative z a view looks
        // down.
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        LightToWorldNoScale(*light).InvertGeneral(worldToLight);
        view = flip * worldToLight;
        const float range = light->GetRange();
        projection.SetPerspectiveCotan(light->GetSpotCotangent(), 0.04f * range, range);
        SetViewAndProjection(*device, view, projection);
        builtins.vectors[kShaderVecLightShadowBias] = Vector4f(bias, 0.0f, 0.0f, 0.0f);
        // Read from right to left: world to light view, to clip space, to 0..1, then the flip for
        // devices that store the image upside down.
        shadowMatrices[0] = DrawnTextureSpace(*device) * ShadowTextureScaleBias() * projection * view;
        SetShadowProjectionParams(0.04f * range, range);
        RenderShadowCasters(0, casters, parts, data);
    }
    else if (type == kLightPoint)
    {
        // Each face lists the rows of its view rotation. The third is the opposite of the viewing
        // direction, so the faces look along +x, -x, +y, -y, +z and -z, in the order of the face
        // index.
        static const float faces[6][3][3] = {
            {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
            {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
            {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
        const float range = light->GetRange();
        builtins.vectors[kShaderVecLightPositionRange] = Vector4f(position, 1.0f / range);
        const float nearClip = std::min(0.01f, 0.01f * range), farClip = 1.01f * range;
        Matrix4x4f projection;
        // A square view of 90 degrees makes the six faces meet edge to edge and cover every
        // direction once. The far plane lies 1 percent past the range, so casters right at it are
        // not clipped.
        projection.SetPerspective(90.0f, 1.0f, nearClip, farClip);
        // The face bases keep the world's handedness, which every other view flips: the casters'
        // windings turn over on the faces, and the casters' passes cull as elsewhere only with the
        // front face inverted.
        device->SetBackfaceMode(true);
        for (int face = 0; face < 6; ++face)
        {
            RenderTexture::SetActive(texture, 0, face, 12);
            ClearToWhite(*device);
            Matrix4x4f basis, translate;
            basis.SetRows3(Vector3f(faces[face][0][0], faces[face][0][1], faces[face][0][2]),
                           Vector3f(faces[face][1][0], faces[face][1][1], faces[face][1][2]),
                           Vector3f(faces[face][2][0], faces[face][2][1], faces[face][2][2]));
            translate.SetTranslate(-position);
            const Matrix4x4f view = basis * translate;
            SetViewAndProjection(*device, view, projection);
            SetShadowProjectionParams(nearClip, farClip);
            Plane planes[kPlaneFrustumCount];
            ExtractProjectionPlanes(projection * view, planes);
            // The masks are rewritten for every face, with bit 0 meaning the current one, which is
            // why each face draws with index 0.
            for (ShadowCasterData& caster : casters)
                caster.visibleInMask = IntersectAABBPlanes(*caster.bounds, planes, 4) ? 1u : 0u;
            RenderShadowCasters(0, casters, parts, data);
        }
        device->SetBackfaceMode(false);
    }
    else
    {
        RenderTexture::SetActive(texture, 0, -1, 12);
        ClearToWhite(*device);
        const CascadeLayout layout = CascadeAtlasLayout(count);
        const int tileWidth = width / layout.columns, tileHeight = height / layout.rows;
        CascadeFitInput input;
        PrepareCascadeFitInput(camera, data, rotation, input);
        input.stableFit = RenderingQualityShadowProjection() != 0;
        input.casterBox = inView;
        input.receiverBox = receivers;
        input.tileWidth = tileWidth;
        input.tileHeight = tileHeight;
        CascadeInfo cascades[kMaxShadowCascades];
        CascadeCullInfo culls[kMaxShadowCascades];
        for (int i = 0; i < count; ++i)
        {
            FitDirectionalCascade(input, i, cascades[i]);
            shadowMatrices[i] = cascades[i].worldToShadow;
            // Only stable fit sets a positive radius. The shader value holds its square, so it can
            // be compared with squared distances.
            if (cascades[i].enabled && cascades[i].sphereRadius > 0.0f)
                data.cascadeSpheres[i] =
                    Vector4f(cascades[i].sphereCenter, cascades[i].sphereRadius * cascades[i].sphereRadius);
            culls[i] = {cascades[i].enabled, cascades[i].sphereCenter, cascades[i].sphereRadius,
                        cascades[i].nearDistance, cascades[i].farDistance};
        }
        // Replaces the casters' masks using all cascades at once, so it has to stand between the
        // fitting loop and the drawing loop.
        CullCastersPerCascade(casters, culls, count, rotation,
                              RotateVectorByQuat(rotation, Vector3f(0, 0, 1)), data);
        for (int i = 0; i < count; ++i)
        {
            const CascadeInfo& cascade = cascades[i];
            if (!cascade.enabled)
            {
                shadowMatrices[i] = Matrix4x4f::identity;
                continue;
            }
            const int row = i / layout.columns, column = i % layout.columns;
            SetViewAndProjection(*device, cascade.worldToLight, cascade.projection);
            // Read after the projection is set, because it is the device's depth change per unit
            // along the light. It turns the bias from a distance into a depth for this cascade's
            // own range.
            const float m22 = device->GetDeviceProjectionMatrix()[10];
            builtins.vectors[kShaderVecLightShadowBias] = Vector4f(-(bias * m22), 1.0f, 0.0f, 0.0f);
            SetShadowProjectionParams(cascade.orthoNear, cascade.orthoFar);
            // Shrinks 0..1 to the cascade's tile. For index 3 of four, column and row are both 1,
            // so scale and offset are 0.5 and lookups fall in 0.5 to 1.
            Matrix4x4f tile = Matrix4x4f::identity;
            tile[0] = 1.0f / float(layout.columns);
            tile[5] = 1.0f / float(layout.rows);
            tile[12] = float(column) / float(layout.columns);
            tile[13] = float(row) / float(layout.rows);
            // The flip applies before the tile transform, so the image turns over inside its own
            // tile and does not move to another row.
            shadowMatrices[i] = tile * DrawnTextureSpace(*device) * cascade.worldToShadow;
            const int x = column * tileWidth, y = row * tileHeight;
            // A single cascade leaves a border of one texel at its cleared value, so lookups
            // clamped to the edge find no caster there.
            if (count == 1)
                device->SetViewport(x + 1, y + 1, tileWidth - 2, tileHeight - 2);
            else
                device->SetViewport(x, y, tileWidth, tileHeight);
            RenderShadowCasters(i, casters, parts, data);
        }
    }
    device->SetWireframe(wireframe);
    // A light placed or shaped beyond what floats hold gives no usable matrix: no shadow rather than
    // infinities in the receivers' shaders.
    for (int i = 0; i < 4; ++i)
        if (!std::all_of(shadowMatrices[i].GetPtr(), shadowMatrices[i].GetPtr() + 16,
                         [](float value) { return std::isfinite(value); }))
        {
            RenderBufferManager::Get().ReleaseTempBuffer(texture);
            return nullptr;
        }
    return texture;
}
