#pragma once
// Shadow maps and cascades: the size, format and memory budget of a light's map, the split of a
// directional light's shadow distance into 1, 2 or 4 cascades laid out as tiles of one map, and the
// fitting of each cascade's orthographic projection around what it must shadow (close fit: the
// receivers' part of the slice; stable fit: the slice's sphere), moved only in whole texels so
// that shadow edges do not crawl as the camera moves.

#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/Rendering/ShadowCasterCulling.h"

#include <cstdint>

class Camera;
class Light;
class RenderTexture;
struct ActiveLight;
struct GraphicsCaps;

constexpr int kMaxShadowCascades = 4;

// The largest of 1, 2 and 4 not above the quality level's count (any stored integer; 0 gives 1).
int ShadowCascadeCountForQuality(int qualityCount);

struct CascadeLayout
{
    int columns = 1, rows = 1;
};
CascadeLayout CascadeAtlasLayout(int cascadeCount);

// distances[0] = near, distances[count] = far, fractions between 0 and 1 at the fixed splits.
void ComputeCascadeSplits(float nearClip, float farClip, int count, float distances[5], float fractions[5]);

// Spot and point lights project with their range as far distance (and spot lights with their
// cone's cotangent): a range or cotangent that is not a positive finite number has no shadow.
bool LightHasShadowableRange(const Light& light);

// The edge of the map in pixels by light type, before the memory budget.
int ShadowMapSize(int lightType, float viewWidth, float viewHeight, const Rectf& screenRect,
                  int resolutionShift, const GraphicsCaps& caps);
// Render-texture format: encoded depth in a cube for point lights, else native shadow map or depth.
int ShadowMapFormat(int lightType, const GraphicsCaps& caps);
// Halves width and height while the map's estimated memory is at or above 30 percent of the free
// video memory; false when the map ended smaller than 5 pixels.
bool FitShadowMapToBudget(int& width, int& height, int format, bool cube, const GraphicsCaps& caps,
                          int64_t usedBytes);

struct CascadeInfo
{
    bool enabled = false;
    Matrix4x4f lightToWorld = Matrix4x4f::identity;
    Matrix4x4f worldToLight = Matrix4x4f::identity;
    Matrix4x4f projection = Matrix4x4f::identity;
    Matrix4x4f viewProjection = Matrix4x4f::identity;
    Matrix4x4f worldToShadow = Matrix4x4f::identity;
    Vector3f sphereCenter{0.0f, 0.0f, 0.0f};
    float sphereRadius = -1e9f;
    float nearDistance = 0.0f, farDistance = 0.0f;
    float orthoNear = 0.0f, orthoFar = 0.0f;
};

// Clip space to texture space: scale 0.5 and offset 0.5 on x, y and z.
const Matrix4x4f& ShadowTextureScaleBias();

// The centre moved back along x and y onto the grid of texel size (extent / tile size) on each
// axis; an axis of no extent is left as it is.
Vector3f SnapToShadowTexels(const Vector3f& centre, const Vector3f& axisX, const Vector3f& axisY, float width,
                            float height, int tileWidth, int tileHeight);

// What fitting a directional light's cascades reads besides the culling record.
struct CascadeFitInput
{
    const ShadowCullData* data = nullptr;
    bool stableFit = true;
    Quaternionf lightRotation{0.0f, 0.0f, 0.0f, 1.0f};
    MinMaxBox casterBox;   // the in-view casters, or the receivers when there are none
    MinMaxBox receiverBox; // the light's receivers
    int tileWidth = 0, tileHeight = 0;
    // The camera's standard projection for its projection's near and far (stable fit only).
    Matrix4x4f standardProjection = Matrix4x4f::identity;
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    float sphereOffset = 0.0f; // ShadowSphereOffsetFactor
};
// Fits cascade index of the splits in data; a cascade that has nothing to shadow stays disabled.
void FitDirectionalCascade(const CascadeFitInput& input, int index, CascadeInfo& cascade);
// The fit input of a camera: its standard projection, transform and sphere offset.
void PrepareCascadeFitInput(Camera& camera, const ShadowCullData& data, const Quaternionf& lightRotation,
                            CascadeFitInput& input);

// Draws the casters whose mask has bit index with their materials' shadow-caster passes, sorted to
// share passes and batched.
void RenderShadowCasters(int index, const std::vector<ShadowCasterData>& casters,
                         const std::vector<ShadowCasterPart>& parts, const ShadowCullData& data);
// The shadow map of one light for the camera of data and the world-to-shadow-texture matrix of
// each cascade (index 0 only for spot lights; a point light's and those past the cascade count
// zeroed); null when there is nothing to shadow, no memory to spend or no usable range. A null
// may still leave the map's target, view and projection set: the caller puts its own back.
RenderTexture* RenderLightShadowMap(ShadowCullData& data, const ActiveLight& active,
                                    const MinMaxBox& receivers, bool excludeLightmapped,
                                    Matrix4x4f shadowMatrices[4]);
