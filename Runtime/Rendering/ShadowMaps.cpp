#include "Runtime/Rendering/ShadowMaps.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/Math/MathUtility.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/ShadowVolumeGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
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
    return NextPowerOfTwo(TruncateToInt32(pixels)) >> shift;
}

Vector3f BoxCentre(const MinMaxBox& box)
{
    return (box.min + box.max) * 0.5f;
}

Vector3f BoxCorner(const MinMaxBox& box, int i)
{
    return Vector3f((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                    (i & 4) ? box.max.z : box.min.z);
}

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

void ComputeCascadeSplits(float nearClip, float farClip, int count, float distances[5], float fractions[5])
{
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

bool LightHasShadowableRange(const Light& light)
{
    return light.GetType() == kLightDirectional || IsFinitePositive(light.GetRange());
}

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

bool FitShadowMapToBudget(int& width, int& height, int format, bool cube, const GraphicsCaps& caps,
                          int64_t usedBytes)
{
    const float budget = float(int64_t(caps.videoMemoryMB * 1024.0f) - usedBytes / 1024) * 0.3f;
    const int dimension = cube ? kRenderTextureCube : kRenderTexture2D;
    while (float(RenderTexture::GetRuntimeMemorySize(width, height, 1, format, 1, dimension, false) / 1024) >=
           budget)
    {
        if (width < 10 || height <= 9)
            break;
        width /= 2;
        height /= 2;
    }
    return width >= 5 && height >= 5;
}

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
        const double along =
            double(centre.x) * axis.x + double(centre.y) * axis.y + double(centre.z) * axis.z;
        const double remainder = std::fmod(along, texel);
        snapped = snapped - axis * float(remainder);
    };
    snap(axisX, width, tileWidth);
    snap(axisY, height, tileHeight);
    return snapped;
}

void PrepareCascadeFitInput(Camera& camera, const ShadowCullData& data, const Quaternionf& lightRotation,
                            CascadeFitInput& input)
{
    input.data = &data;
    input.lightRotation = lightRotation;
    input.standardProjection = camera.CalculateProjectionForRange(data.projNear, data.projFar);
    input.cameraToWorld = camera.GetCameraToWorldMatrix();
    input.sphereOffset = ShadowSphereOffsetFactor(camera);
}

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
        FrustumCornersFromMatrix(inverse, corners);
        const float k = Magnitude(corners[6]) / projFar;
        const float o = input.sphereOffset;
        reach = (o + std::sqrt(o * o + k * k * (1.0f - 2.0f * o))) / (k * k);
    }
    else
        FrustumCornersFromMatrix(data.clipToWorld, corners);
    const float g = (data.shadowDistance * reach - projNear) / (projFar - projNear);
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
            cascade.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
            return;
        }
    }

    const MinMaxBox& casters = input.casterBox;
    const Vector3f lightPosition =
        BoxCentre(casters) - axisZ * (1.2f * Magnitude(casters.max - casters.min) * 0.5f);
    cascade.lightToWorld.SetAxesAndPosition(lightPosition, axisX, axisY, axisZ);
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
    centre = SnapToShadowTexels(centre, axisX, axisY, width, height, input.tileWidth, input.tileHeight);

    const Vector3f viewPosition = centre - axisZ * (1.1f * h);
    cascade.orthoNear = 0.1f * h;
    cascade.orthoFar = 2.2f * h;
    cascade.projection.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, cascade.orthoNear,
                                cascade.orthoFar);
    Matrix4x4f lookingAlong;
    lookingAlong.SetAxesAndPosition(viewPosition, axisX, axisY, -axisZ);
    lookingAlong.InvertAffine(cascade.worldToLight);
    cascade.viewProjection = cascade.projection * cascade.worldToLight;
    cascade.worldToShadow = ShadowTextureScaleBias() * cascade.viewProjection;
    cascade.enabled = true;
}
