/*
 * Draws the scene's lights one after another into a light buffer, which is allocated and cleared
 * when the first light needs it. RenderLighting sets up the shared state in a LightingFrame and
 * calls RenderLight per record, the main light last. RenderLight uploads the light's parameters,
 * has RenderLightShadows make the shadow texture and rebind the light buffer, then draws the light
 * as a sphere, pyramid or screen rectangle. Stencil bits already in the depth surface decide which
 * pixels a light may touch, and the volume bit marks, for one light at a time, the surfaces inside
 * its volume.
 */
#include "Runtime/Rendering/PrePassRenderLoop.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightCulling.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Rendering/ShadowKeywords.h"
#include "Runtime/Rendering/ShadowMaps.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/Shaders/ScriptMapper.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kCompareEqual = 3;
constexpr int32_t kCompareNotEqual = 6;
constexpr int32_t kCompareAlways = 8;
constexpr int32_t kStencilKeep = 0;
constexpr int32_t kStencilZero = 1;
constexpr int32_t kStencilInvert = 5;
// Lights drawn as a sphere whose screen rectangle is at most this high use the coarse sphere.
constexpr float kCoarseSphereMaxHeight = 0.25f;

bool IsVolumeLight(int lightType)
{
    return lightType == kLightPoint || lightType == kLightSpot;
}

// Front and back faces get the same settings, so the outcome does not depend on which side of a
// mesh is drawn. The masks are cut to eight bits.
GfxStencilStateDescriptor StencilTest(int readMask, int writeMask, int32_t comparison, int32_t pass, int32_t fail,
                                      int32_t depthFail)
{
    GfxStencilStateDescriptor stencil = {};
    stencil.enabled = 1;
    stencil.readMask = uint8_t(readMask);
    stencil.writeMask = uint8_t(writeMask);
    stencil.frontComparison = stencil.backComparison = comparison;
    stencil.frontPass = stencil.backPass = pass;
    stencil.frontFail = stencil.backFail = fail;
    stencil.frontDepthFail = stencil.backDepthFail = depthFail;
    return stencil;
}
}

// Collects the stencil bits of the layers the light must not reach. If the mask lacks layer 8 and
// stencilBit[8] is 5, the result contains 1 << 5 = 32. A layer with a negative entry has no
// stencil bit and adds nothing.
int PrePassExcludeBits(uint32_t cullingMask, const LayerStencilTable& table)
{
    if (cullingMask == ~0u)
        return 0;
    int bits = 0;
    for (int layer = 0; layer < 32; ++layer)
        if ((cullingMask & (1u << layer)) == 0 && table.stencilBit[layer] >= 0)
            bits |= 1 << table.stencilBit[layer];
    return bits;
}

// A mesh cut by the near plane loses front faces and one cut by the far plane loses back faces.
// With both cut, neither side covers the light's whole reach, so the screen rectangle takes over.
bool PrePassLightAsQuad(int lightType, bool intersectsNear, bool intersectsFar)
{
    return lightType == kLightDirectional || (intersectsNear && intersectsFar);
}

// The height is a fraction of the viewport: a point light 0.25 high still gets the coarse sphere,
// one 0.3 high the fine one. Light types without a mesh fall through to the rectangle even when
// asQuad is false.
PrePassLightShape PrePassLightVolumeShape(int lightType, bool asQuad, float screenRectHeight)
{
    if (asQuad)
        return PrePassLightShape::kScreenRect;
    if (lightType == kLightPoint)
        return screenRectHeight <= kCoarseSphereMaxHeight ? PrePassLightShape::kCoarseSphere
                                                          : PrePassLightShape::kFineSphere;
    if (lightType == kLightSpot)
        return PrePassLightShape::kPyramid;
    return PrePassLightShape::kScreenRect;
}

// Marking counts front and back faces, so the mesh must not be clipped by either plane. The
// lightmapMode test matters too: PrePassLightPasses then makes a single pass, and that pass erases
// the marks as it draws.
bool PrePassUsesVolumePass(int lightType, bool intersectsNear, bool intersectsFar, int lightmapMode)
{
    return !intersectsNear && !intersectsFar && lightmapMode == 0 && IsVolumeLight(lightType);
}

// Flips the volume bit for each face that fails the depth test. A surface inside the volume hides
// the back face alone, so the bit flips once and ends set. A surface in front hides both faces and
// the bit flips back; one behind hides neither. The not-equal test merely skips pixels whose whole
// stencil value matches the reference. Other excluded pixels may be marked, but the light passes
// reject them by their own masks.
GfxStencilStateDescriptor PrePassVolumeStencil(int excludeBits, int& reference)
{
    reference = excludeBits | kPrePassCoveredBit | kPrePassRealtimeOnlyBit;
    return StencilTest(0xFF, kPrePassVolumeBit, excludeBits != 0 ? kCompareNotEqual : kCompareAlways, kStencilKeep,
                       kStencilKeep, kStencilInvert);
}

// Fills passes and returns how many entries are valid; passes[1] is left untouched when the result
// is 1, so callers must stop at the count.
int PrePassLightPasses(int lightmapMode, bool dualLightmaps, int excludeBits, bool useVolume,
                       PrePassLightPass (&passes)[2])
{
    struct Test
    {
        int reference;
        int readMask;
    };
    constexpr int kRealtimeLit = kPrePassCoveredBit | kPrePassRealtimeOnlyBit;
    Test tests[2];
    int count = 1;
    // Mode 0 lights whatever is covered. Mode 1 without dual lightmaps also demands the
    // realtime-only bit, which leaves lightmapped surfaces out. The remaining cases need two
    // passes.
    if (lightmapMode == 0)
        tests[0] = {kPrePassCoveredBit, kPrePassCoveredBit};
    else if (lightmapMode == 1 && !dualLightmaps)
        tests[0] = {kRealtimeLit, kRealtimeLit};
    else
    {
        // The second pass lights the lightmapped objects within the shadow distance.
        tests[0] = {kRealtimeLit, kRealtimeLit};
        // The read mask holds two bits that are missing from the reference, so both must be clear:
        // the pixel is covered, is not realtime-only and is not beyond the shadow distance. No
        // pixel can satisfy both tests, so none is lit twice.
        tests[1] = {kPrePassCoveredBit, kRealtimeLit | kPrePassBeyondShadowsBit};
        count = 2;
    }
    for (int p = 0; p < count; ++p)
    {
        // The exclude bits go into the read mask but not into the reference, so a pixel carrying
        // one of them fails the equality test. With excludeBits 32, a covered pixel whose bit 32
        // is set is skipped.
        int reference = tests[p].reference;
        int readMask = tests[p].readMask | excludeBits;
        PrePassLightPass& pass = passes[p];
        if (useVolume)
        {
            reference |= kPrePassVolumeBit;
            readMask |= kPrePassVolumeBit;
            // Zeroing on pass, fail and depth fail clears the mark wherever the mesh is drawn, so
            // the next light starts with a clean volume bit. The write mask protects the other
            // bits.
            pass.stencil =
                StencilTest(readMask, kPrePassVolumeBit, kCompareEqual, kStencilZero, kStencilZero, kStencilZero);
        }
        else
            pass.stencil = StencilTest(readMask, 0xFF, kCompareEqual, kStencilKeep, kStencilKeep, kStencilKeep);
        pass.reference = reference;
        // False just for the second pass of the two-pass case; RenderLight uses it to choose which
        // shader vector carries the fade.
        pass.firstPassTerms = lightmapMode == 0 || p == 0;
    }
    return count;
}


namespace
{
// The colour of a light buffer with no light in it: zero in HDR, white otherwise. The full-size
// buffer and the small fallback must follow the same rule, or an unlit frame would look different
// depending on which one was made.
constexpr float kNoColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

const DeviceStencilState* StencilState(GfxDevice& device, const GfxStencilStateDescriptor& descriptor)
{
    return device.CreateStencilState(&descriptor);
}

void SetRasterAndDepth(GfxDevice& device, int cull, int32_t depthComparison)
{
    GfxRasterStateDescriptor raster = {};
    raster.cullMode = cull;
    device.SetRasterState(device.CreateRasterState(&raster));
    GfxDepthStateDescriptor depth = {};
    depth.comparison = depthComparison;
    device.SetDepthState(device.CreateDepthState(&depth));
}

// State shared by the lights of one RenderLighting call. It holds references to the caller's
// objects and must not outlive that call. lightBuffer refers to the caller's pointer, so a buffer
// created by the first light reaches the caller and the later lights. It is filled by an ordered
// initialiser list, so reordering fields means reordering that list.
struct LightingFrame
{
    RenderLoop& loop;
    Camera& camera;
    GfxDevice& device;
    Material& lighting;
    RenderTexture* target;
    RenderTexture*& lightBuffer;
    const LayerStencilTable& table;
    const MinMaxBox& receivers;
    Vector4f fade;
    int qualityShadows;
    bool dualLightmaps;
    bool hdr;
    const DeviceStencilState* disabledStencil;
    // The camera's projection and view, put back after each light's shadow map.
    Matrix4x4f savedView;
    Matrix4x4f savedProjection;
};

// Pairs the light buffer's colour with the depth surface of the camera's target, or of the back
// buffer without one. The light shapes can then be tested against the scene's own depth and
// stencil.
void BindLightBuffer(LightingFrame& frame, int flags)
{
    RenderSurfaceHandle colour = frame.lightBuffer->GetColorSurface();
    RenderSurfaceHandle depth =
        frame.target != nullptr ? frame.target->GetDepthSurface() : frame.device.GetBackBufferDepthSurface();
    RenderTexture::SetActiveSurfaces(1, &colour, depth, frame.target, 0, -1, flags);
}

// The light's reach on screen as a rectangle at the near plane; each corner's normal is its point in
// camera space, from which the shader rebuilds the position of the surface behind it.
void DrawLightRectangle(LightingFrame& frame, const ActiveLight& record)
{
    // The ortho setup below replaces the view and projection; the saver puts them back on return,
    // as a following pass still needs them.
    ViewProjectionSaver saved(frame.device);
    const Rectf& r = record.screenRect;
    const float z = frame.camera.GetNear() * 1.001f;
    // Viewport coordinates, walked around the rectangle: x = y = 0.25 with width = height = 0.5
    // gives (0.25, 0.25), (0.25, 0.75), (0.75, 0.75), (0.75, 0.25).
    const float corners[4][2] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    Vector3f points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = frame.camera.ViewportToCameraPoint(corners[i][0], corners[i][1], z);
    SetupPixelCorrectOrtho(0.0f, frame.camera.GetFar(), true, frame.device);
    frame.device.ImmediateBegin(kPrimitiveQuads);
    for (int i = 0; i < 4; ++i)
    {
        frame.device.ImmediateNormal(points[i].x, points[i].y, points[i].z);
        frame.device.ImmediateVertex(corners[i][0], corners[i][1], 0.0f);
    }
    frame.device.ImmediateEnd();
}

// The built-in volume meshes, held by instance ID and asked for again when they stop resolving; a
// mesh the player does not have is not asked for again while the same lookup answers.
Mesh* VolumeMesh(PrePassLightShape shape)
{
    struct Held
    {
        const char* name;
        int32_t instanceID;
        Mesh* (*missingFrom)(const char*);
    };
    // The order must match the index chosen below. Whatever is neither sphere shape takes the
    // pyramid's slot, so kScreenRect must not be passed in.
    static Held s_Held[3] = {
        {"icosahedron.fbx", 0, nullptr}, {"icosphere.fbx", 0, nullptr}, {"pyramid.fbx", 0, nullptr}};
    Held& held = s_Held[shape == PrePassLightShape::kCoarseSphere ? 0
                        : shape == PrePassLightShape::kFineSphere ? 1
                                                                  : 2];
    // Keeping an ID rather than a pointer means a mesh destroyed between frames fails to resolve
    // instead of leaving a dangling pointer.
    if (Mesh* mesh = ResolveInstanceIDAs<Mesh>(held.instanceID))
        return mesh;
    Mesh* (*lookup)(const char*) = GetRenderingHooks().builtinMesh;
    if (lookup == nullptr || lookup == held.missingFrom)
        return nullptr;
    Mesh* mesh = lookup(held.name);
    held.instanceID = mesh != nullptr ? mesh->GetInstanceID() : 0;
    held.missingFrom = mesh != nullptr ? nullptr : lookup;
    return mesh;
}

// A point light's sphere or a spot light's pyramid, scaled to the light's reach, with the current
// pass and states.
void DrawLightVolumeMesh(LightingFrame& frame, const ActiveLight& record, const Vector3f& position,
                         const Matrix4x4f& toWorld, Mesh& mesh)
{
    const Light& light = *record.light;
    Matrix4x4f matrix;
    if (light.GetType() == kLightPoint)
    {
        // A sphere looks the same from all sides, so the light's rotation is left out and the
        // range becomes a uniform scale.
        matrix.SetTranslate(position);
        matrix.Get(0, 0) = matrix.Get(1, 1) = matrix.Get(2, 2) = light.GetRange();
    }
    else
    {
        // The cotangent turns the range into the pyramid's sideways scale: a range of 10 and a
        // cotangent of 2 give 5. A wider cone has a smaller cotangent and so a wider mesh.
        const float side = light.GetRange() / light.GetSpotCotangent();
        Matrix4x4f scale;
        scale.SetScale(Vector3f(side, side, light.GetRange()));
        // The scale stands on the right, so it acts on the mesh first, along the light's own axes,
        // before the light is turned and placed.
        matrix = toWorld * scale;
    }
    VertexChannelAssigns channels;
    channels.Bind(0, 1);
    if (frame.device.GetRenderer() == kRendererMetal)
        channels.Bind(1, 3);
    DrawMeshNow(channels, mesh, matrix, -1, 1);
}

// Maps world space to the light's texture space. The products apply from right to left, starting
// with worldToLight.
Matrix4x4f LightMatrix(const Light& light)
{
    const Matrix4x4f& worldToLight = light.GetWorldToLightMatrix();
    Matrix4x4f half;
    half.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    switch (light.GetType())
    {
    case kLightDirectional:
    {
        // With a cookie size of 10, a point 5 units off the axis maps to 5 / 10 + 0.5 = 1, the
        // edge of the cookie. Depth is flattened to 0.
        Matrix4x4f scale;
        scale.SetScale(Vector3f(1.0f / light.m_CookieSize, 1.0f / light.m_CookieSize, 0.0f));
        return half * scale * worldToLight;
    }
    case kLightSpot:
    {
        Matrix4x4f projection, scale;
        projection.SetPerspectiveCotan(light.GetSpotCotangent(), 0.0f, light.GetRange());
        // Halves the projected range from -1..1 to -0.5..0.5, with the sign flipped, and the
        // offset of 0.5 then moves it to 0..1. The offset sits left of the projection, so it is
        // multiplied by w and survives the perspective divide.
        scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        return half * projection * scale * worldToLight;
    }
    default:
        return worldToLight;
    }
}

// A directional light's shadows collected into a screen-sized texture (white where lit); the map goes
// back to the pool. Null without the collection shader.
RenderTexture* CollectShadows(LightingFrame& frame, const Light& light, RenderTexture* shadowMap, int shadowType)
{
    static int32_t s_CollectID = 0;
    Material* collect = BuiltinShaderMaterial(s_CollectID, "Hidden/Internal-PrePassCollectShadows");
    RenderTexture* screen = collect != nullptr ? RenderBufferManager::Get().GetTempBuffer(-1, -1, 0, kRTFormatARGB32, 0,
                                                                                          kTempBufferReadWriteLinear)
                                               : nullptr;
    // The map is released here as well as after the draw, so the caller has given it up whatever
    // is returned.
    if (screen == nullptr)
    {
        RenderBufferManager::Get().ReleaseTempBuffer(shadowMap);
        return nullptr;
    }
    GfxDevice& device = frame.device;
    Camera& camera = frame.camera;
    // Chosen for the collection draw; the call after the draw selects the keywords the lighting
    // passes will run with.
    SetShadowKeywords(kLightDirectional, shadowType, true, false);
    RenderTexture::SetActive(screen, 0, -1, 0);
    const float unshadowed[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    device.Clear(1, unshadowed, 1.0f, 0);
    SetupPixelCorrectOrtho(-1.0f, 100.0f, false, device);
    // The texture has to be on the material before SetPass applies the material to the device.
    collect->SetTexture(Fragmora::PropertyID("_ShadowMapTexture"), shadowMap);
    collect->SetPass(0);
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    if (GameObject* eye = camera.GetGameObjectPtr())
        if (Transform* transform = eye->FindTransform())
            transform->GetWorldToLocalMatrixNoScale(worldToCamera);
    // Each corner's normal is its point on the far plane in camera space.
    const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    device.ImmediateBegin(kPrimitiveQuads);
    for (const auto& corner : corners)
    {
        device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
        // The point goes to world space and back through a matrix without scale, so a scaled
        // camera object does not stretch the rays.
        const Vector3f far =
            worldToCamera.MultiplyPoint3(camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], camera.GetFar())));
        device.ImmediateNormal(far.x, far.y, far.z);
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();
    // Held until now because the quad above samples it.
    RenderBufferManager::Get().ReleaseTempBuffer(shadowMap);
    SetShadowKeywords(kLightDirectional, shadowType, true, true);
    // The blur's result replaces the collected texture. Shadows lowered to type 1 by the quality
    // setting skip this step.
    if (shadowType == 2 && SoftShadowsEnabled())
        screen =
            BlurScreenSpaceShadows(screen, camera.GetFar(), light.m_Shadows.m_Softness, light.m_Shadows.m_SoftnessFade);
    return screen;
}

// Whether the light casts shadows this frame: a shadow type on a device that draws shadows, and for a
// local light some of its reach within the shadow distance.
bool CastsShadowsForCamera(const LightingFrame& frame, const ActiveLight& record)
{
    const Light& light = *record.light;
    // Written as a negated comparison so that a strength that is not a number also counts as no
    // shadow.
    if (light.m_Shadows.m_Type == 0 || !(light.m_Shadows.m_Strength > 0.0f) || !DeviceSupportsShadows())
        return false;
    if (record.lightType == kLightDirectional)
        return true;
    // Camera space looks down negative z, so the sign is turned to get the distance ahead. With a
    // shadow distance of 50, a light 60 ahead with range 15 starts at 45 and casts; with range 5
    // it starts at 55 and does not.
    const float ahead = -frame.loop.GetWorldToCamera().MultiplyPoint3(light.GetWorldPosition()).z;
    return ahead - light.GetRange() <= RenderingQualityShadowDistance();
}

// Renders the light's shadow map (collected on screen for a directional light) and hands it to the
// lighting material; null, with the shadow keywords off, for a light drawn without shadows.
RenderTexture* RenderLightShadows(LightingFrame& frame, const ActiveLight& record)
{
    const Light& light = *record.light;
    GfxDevice& device = frame.device;
    const CameraCullResults* cull = frame.loop.GetCullResults();
    if (!CastsShadowsForCamera(frame, record) || frame.receivers.IsEmpty() || frame.qualityShadows == 0 ||
        cull == nullptr)
    {
        SetShadowsOffKeywords();
        return nullptr;
    }
    int shadowType = light.m_Shadows.m_Type;
    // Shadow quality 1 turns soft shadows into type 1.
    if (frame.qualityShadows == 1 && shadowType != 0)
        shadowType = 1;
    SetShadowKeywords(light.GetType(), shadowType, false, true);
    device.SetViewMatrix(frame.loop.GetWorldToCamera().GetPtr());
    // The previous light's stencil test may still be set and would reject parts of the casters.
    device.SetStencilState(frame.disabledStencil, 0);
    // A copy, so that the cull results shared by the frame's lights are not changed by this one.
    ShadowCullData data = cull->shadowCullData;
    Matrix4x4f matrices[4];
    RenderTexture* shadowMap = RenderLightShadowMap(data, record, frame.receivers, false, matrices);
    RenderTexture* shadowTexture = shadowMap;
    if (shadowMap != nullptr)
    {
        BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
        // Holds the light that remains in full shadow: a strength of 0.75 stores 0.25. It is set
        // before CollectShadows draws.
        builtins.vectors[kShaderVecLightShadowData] = Vector4f(1.0f - light.m_Shadows.m_Strength, 0.0f, 0.0f, 0.0f);
        builtins.matrices[kShaderMatWorldToShadow] = matrices[0];
        if (light.GetType() == kLightDirectional)
        {
            SetCascadeShaderParams(matrices, data.splitDistances, data.cascadeSpheres);
            // From here shadowMap is back in the pool, and the screen texture, or null on failure,
            // stands in for it.
            shadowTexture = CollectShadows(frame, light, shadowMap, shadowType);
        }
    }
    if (shadowTexture == nullptr)
        SetShadowsOffKeywords();
    else
    {
        BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
        // Half a texel in each direction: a width of 1024 gives about 0.000488. The lower bound of
        // 1 keeps a zero size from dividing by zero.
        const float w = 0.5f / float(std::max(shadowTexture->GetWidth(), 1));
        const float h = 0.5f / float(std::max(shadowTexture->GetHeight(), 1));
        builtins.vectors[kShaderVecShadowOffsets0 + 0] = Vector4f(-w, -h, 0.0f, 0.0f);
        builtins.vectors[kShaderVecShadowOffsets0 + 1] = Vector4f(w, -h, 0.0f, 0.0f);
        builtins.vectors[kShaderVecShadowOffsets0 + 2] = Vector4f(-w, h, 0.0f, 0.0f);
        builtins.vectors[kShaderVecShadowOffsets0 + 3] = Vector4f(w, h, 0.0f, 0.0f);
        frame.lighting.SetTexture(Fragmora::PropertyID("_ShadowMapTexture"), shadowTexture);
    }
    // Put back even without a map: one refused after its faces were drawn (matrices that do not
    // hold in floats) leaves its target bound, and the light would be drawn into it.
    BindLightBuffer(frame, 0);
    device.SetProjectionMatrix(frame.savedProjection);
    device.SetViewMatrix(frame.savedView.GetPtr());
    // The clip planes depend on both matrices, so they are refreshed after the two have been
    // restored.
    UpdateWorldClipPlanes(device);
    device.SetNormalizationBackface(0, false);
    return shadowTexture;
}

// The main light's screen-space shadow texture when isMain; any other light's goes back to the pool.
RenderTexture* RenderLight(LightingFrame& frame, const ActiveLight& record)
{
    const Light& light = *record.light;
    GfxDevice& device = frame.device;
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    const int lightmapMode = record.lightmapMode;
    const Matrix4x4f toWorld = LightToWorldNoScale(light);
    const Vector3f position = toWorld.GetPosition();

    // Done once per frame, by the first light drawn. Later lights find the buffer set and add to
    // it, so clearing it again would erase the earlier ones. If the pool has no buffer, the light
    // is skipped.
    if (frame.lightBuffer == nullptr)
    {
        const int format = frame.hdr ? device.GetDefaultHDRRenderTextureFormat() : kRTFormatARGB32;
        frame.lightBuffer = RenderBufferManager::Get().GetTempBuffer(-1, -1, 0, format, 0, kTempBufferReadWriteLinear);
        if (frame.lightBuffer == nullptr)
            return nullptr;
        if (!frame.lightBuffer->IsCreated())
            frame.lightBuffer->Create();
        frame.lightBuffer->SetFilterMode(0);
        BindLightBuffer(frame, 4);
        device.Clear(1, frame.hdr ? kNoColour : kWhite, 1.0f, 0);
    }

    light.EnableTypeKeyword();
    // Conversion comes before the intensity, so brightness scales linear values when the colour
    // space is linear. Without conversion, a channel of 0.25 at intensity 1.5 becomes 0.25 * 3 =
    // 0.75.
    ColorRGBAf colour = QueryPlayerColorSpace() == 1 ? GammaToLinearColor(light.GetColor()) : light.GetColor();
    const float scale = light.GetIntensity() * 2.0f;
    colour = ColorRGBAf(colour.r * scale, colour.g * scale, colour.b * scale, colour.a * scale);
    builtins.matrices[kShaderMatLightMatrix0] = LightMatrix(light);
    // A cookie size of 0, for one, makes the directional scale infinite; such a matrix must not
    // reach the shader.
    ZeroLightMatrixIfNotFinite(builtins.matrices[kShaderMatLightMatrix0]);

    const int32_t lightTexture0 = Fragmora::PropertyID("_LightTexture0");
    if (Texture* cookie = light.GetCookie().Resolve())
        frame.lighting.SetTexture(lightTexture0, cookie);
    else if (light.GetType() == kLightSpot)
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            if (Texture2D* spot = settings->GetSpotCookie())
                frame.lighting.SetTexture(lightTexture0, spot);

    const bool asQuad = PrePassLightAsQuad(light.GetType(), record.intersectsNear, record.intersectsFar);
    if (Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal())
    {
        global->SetFloat(Fragmora::PropertyID("_LightAsQuad"), asQuad ? 1.0f : 0.0f);
        const float range = light.GetRange();
        // The w component is the inverse squared range, 0.01 for a range of 10, so a squared
        // distance times w reaches 1 at the edge of the light's reach.
        global->SetVectorComponents(Fragmora::PropertyID("_LightPos"), position.x, position.y, position.z,
                                    1.0f / (range * range));
        const Vector3f axis = toWorld.GetAxisZ();
        global->SetVectorComponents(Fragmora::PropertyID("_LightDir"), axis.x, axis.y, axis.z, 0.0f);
        global->SetVectorComponents(Fragmora::PropertyID("_LightColor"), colour.r, colour.g, colour.b, colour.a);
    }
    frame.lighting.SetTexture(Fragmora::PropertyID("_LightTextureB0"), Texture2D::GetBuiltinFalloffLookupTexture());

    // Must run before the draw states below are set, because rendering the shadow map changes
    // targets, matrices and stencil. It returns with the light buffer bound again.
    RenderTexture* shadowTexture = RenderLightShadows(frame, record);

    const int excludeBits = PrePassExcludeBits(light.GetCullingMask(), frame.table);
    // Without its mesh a light is drawn as its screen rectangle, which covers its reach as well.
    const PrePassLightShape shape = PrePassLightVolumeShape(light.GetType(), asQuad, record.screenRect.height);
    Mesh* volume = shape != PrePassLightShape::kScreenRect ? VolumeMesh(shape) : nullptr;
    const bool drawnAsQuad = volume == nullptr;
    bool useVolume = !drawnAsQuad && PrePassUsesVolumePass(light.GetType(), record.intersectsNear,
                                                           record.intersectsFar, lightmapMode);
    // A mismatch can go one way only: asQuad implies no mesh, so the flag set earlier was 0 and
    // has to become 1.
    if (drawnAsQuad != asQuad)
        if (Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal())
            global->SetFloat(Fragmora::PropertyID("_LightAsQuad"), 1.0f);
    // The marks need only positions: the default shader's pass is the cheapest there is. Without it
    // the light passes shade the volume's whole cover instead.
    if (useVolume)
        useVolume = Material::GetBuiltinMaterial()->SetPass(0) != nullptr;
    if (useVolume)
    {
        // Marks the pixels whose surface lies inside the volume: its faces fail the depth test there.
        GfxBlendStateDescriptor blend = {};
        // The write mask stays 0 from the zeroed descriptor, so the marking draw changes the
        // stencil and leaves the light buffer's colour alone.
        blend.sourceColor = blend.sourceAlpha = 1;
        device.SetBlendState(device.CreateBlendState(&blend), 0.0f);
        SetRasterAndDepth(device, 0, 4);
        int reference = 0;
        const GfxStencilStateDescriptor stencil = PrePassVolumeStencil(excludeBits, reference);
        device.SetStencilState(StencilState(device, stencil), reference);
        DrawLightVolumeMesh(frame, record, position, toWorld, *volume);
        // Colour writes come back on here, so the closed mask does not carry over into the light
        // passes.
        blend.writeMask = 0xF;
        device.SetBlendState(device.CreateBlendState(&blend), 0.0f);
    }
    PrePassLightPass passes[2];
    const int count = PrePassLightPasses(lightmapMode, frame.dualLightmaps, excludeBits, useVolume, passes);
    for (int p = 0; p < count; ++p)
    {
        const bool flag = passes[p].firstPassTerms;
        const Vector4f& fade = frame.fade;
        // The last two fade components go to one of two vectors. In the first pass they sit in the
        // shadow data and are 0 here; in the second pass it is the other way round. The shadow
        // data is rewritten in full, with the same strength term RenderLightShadows stored.
        builtins.vectors[kShaderVecLightmapFade] = Vector4f(fade.x, fade.y, flag ? 0.0f : fade.z, flag ? 0.0f : fade.w);
        builtins.vectors[kShaderVecLightShadowData] =
            Vector4f(1.0f - light.m_Shadows.m_Strength, fade.y, flag ? fade.z : 0.0f, flag ? fade.w : 0.0f);
        // Cookie coordinates jump where neighbouring pixels lie at different depths, which would
        // select blurry mips along edges. The strong negative bias holds sampling to the sharp
        // ones, and it must be in place before SetPass.
        if (Fragmora::PropertySheet* properties = frame.lighting.GetProperties())
            if (Fragmora::TexEnv* environment = properties->GetTexEnv(lightTexture0))
                environment->SetMipBias(-8.0f);
        // HDR uses the second pass if the shader has one and otherwise falls back to the first.
        frame.lighting.SetPass(frame.lighting.GetPassCount() >= 2 && frame.hdr ? 1 : 0);
        // This and the raster and depth states follow SetPass, so they override whatever the pass
        // has set.
        device.SetStencilState(StencilState(device, passes[p].stencil), passes[p].reference);
        // A volume the near plane cuts is drawn by its far faces, where they lie behind the surface.
        const bool nearOnly = record.intersectsNear && !record.intersectsFar && !drawnAsQuad;
        // The near faces of such a volume are partly clipped away, so drawing them would leave a
        // hole in the light.
        SetRasterAndDepth(device, nearOnly ? 1 : 2, nearOnly ? 5 : 4);
        if (drawnAsQuad)
            DrawLightRectangle(frame, record);
        else
            DrawLightVolumeMesh(frame, record, position, toWorld, *volume);
    }
    // The caller takes over this texture and has to release it or pass it on.
    return shadowTexture;
}
} // namespace

// Leaves two textures with the caller: lightBuffer, which can be null only if the pool gives none,
// and mainShadow, which is null when the main light has no shadow texture. It also widens
// receivers in place.
void PrePassRenderLoop::RenderLighting(RenderLoop& loop, const ActiveLights& lights, RenderTexture* target,
                                       RenderTexture* depth, RenderTexture* normals, RenderTexture*& lightBuffer,
                                       const Vector4f& fade, const LayerStencilTable& table, MinMaxBox& receivers,
                                       RenderTexture*& mainShadow)
{
    GfxDevice& device = *CurrentGfxDevice();
    Camera& camera = loop.GetCamera();
    mainShadow = nullptr;
    const LightmapSettings* lightmaps = LightmapSettingsInstance();
    const bool dual = lightmaps != nullptr && lightmaps->m_LightmapsMode == kDualLightmapsMode;
    // Flat receivers get some thickness: a ground plane with y from 0 to 0 becomes -0.01 to 0.01.
    // An empty box is left alone, since RenderLightShadows relies on it still being empty.
    if (!receivers.IsEmpty())
    {
        receivers.min = receivers.min - Vector3f(0.01f, 0.01f, 0.01f);
        receivers.max = receivers.max + Vector3f(0.01f, 0.01f, 0.01f);
    }
    static int32_t s_LightingID = 0;
    Material* lighting = BuiltinShaderMaterial(s_LightingID, "Hidden/Internal-PrePassLighting");

    if (Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal())
    {
        if (GetGraphicsCaps().hasNativeDepthTexture && depth != nullptr)
            global->SetTexture(Fragmora::PropertyID("_CameraDepthTexture"), Fragmora::TexEnvTextureOrNull(depth));
        global->SetTexture(Fragmora::PropertyID("_CameraNormalsTexture"), Fragmora::TexEnvTextureOrNull(normals));
    }

    const bool wireframe = device.GetWireframe();
    // In wireframe the light shapes would light just the pixels along their edges. The caller's
    // setting returns at the end.
    device.SetWireframe(false);
    device.SetNormalizationBackface(0, false);
    GfxStencilStateDescriptor disabledDesc = {};
    // The enabled field stays 0; the masks and comparison are filled in with values that let
    // everything through.
    disabledDesc.readMask = disabledDesc.writeMask = 0xFF;
    disabledDesc.frontComparison = disabledDesc.backComparison = 8;
    const DeviceStencilState* disabled = device.CreateStencilState(&disabledDesc);
    {
        // Restores the caller's matrices when this block ends, after the lights and the fallback
        // clear.
        DeviceMatricesSaver savedMatrices(device);
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        // Without the lighting shader there is nothing to draw the lights with: the light buffer stays
        // the empty one.
        if (lighting != nullptr)
        {
            LightingFrame frame{loop,
                                camera,
                                device,
                                *lighting,
                                target,
                                lightBuffer,
                                table,
                                receivers,
                                fade,
                                RenderingQualityShadows(),
                                dual,
                                camera.IsHDRThisFrame(),
                                disabled,
                                device.GetViewMatrix(),
                                device.GetProjectionMatrix()};
            // When present, the main light is the first record. It is taken out of the loop and
            // drawn last, without the visibleOnScreen test the others must pass.
            const ActiveLight* main = lights.hasMainLight && !lights.records.empty() ? &lights.records[0] : nullptr;
            // Each of these shadow textures goes back to the pool straight after its light, so the
            // next light can reuse it.
            for (const ActiveLight& record : lights.records)
                if (record.visibleOnScreen && &record != main && record.light != nullptr)
                    if (RenderTexture* shadows = RenderLight(frame, record))
                        RenderBufferManager::Get().ReleaseTempBuffer(shadows);
            // The main light's shadow texture is still needed after this call, so it is handed to
            // the loop's temporary textures instead of being released here.
            if (main != nullptr && main->light != nullptr)
                if ((mainShadow = RenderLight(frame, *main)) != nullptr)
                    loop.AddTempTexture(mainShadow);
        }
        SetShadowsOffKeywords();
        BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
        // The per-light passes have overwritten this vector. Later drawing gets the real fade in
        // dual lightmap mode, and otherwise 1 in the last two components.
        builtins.vectors[kShaderVecLightmapFade] = Vector4f(fade.x, fade.y, dual ? fade.z : 1.0f, dual ? fade.w : 1.0f);
        device.SetStencilState(disabled, 0);
        // Reached when no light created the buffer. A 16 by 16 texture in the empty colour serves
        // readers just as well, since it has the same value everywhere, and it spares a
        // screen-sized one.
        if (lightBuffer == nullptr)
        {
            lightBuffer =
                RenderBufferManager::Get().GetTempBuffer(16, 16, 0, kRTFormatARGB32, 0, kTempBufferReadWriteLinear);
            if (lightBuffer != nullptr)
            {
                RenderTexture::SetActive(lightBuffer, 0, -1, 0);
                device.Clear(1, camera.IsHDRThisFrame() ? kNoColour : kWhite, 1.0f, 0);
            }
        }
    }
    device.SetWireframe(wireframe);
}
