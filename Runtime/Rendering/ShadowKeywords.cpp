/*
 * Turns a light's shadow situation into state the shaders read: bits in the global keyword set,
 * cascade values in the device's built-in parameters, and a softened copy of a shadow texture. The
 * keyword functions share one table of indices, and each call replaces the choice made by the call
 * before it. The blur stands apart: it swaps its input texture for a new one from the temporary
 * pool, so its callers must carry on with the pointer it returns.
 */
#include "Runtime/Rendering/ShadowKeywords.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <utility>

namespace
{
// The values index the table in ShadowKeywordIndices, so both must keep the same order. The last
// entry is the count and sizes that table.
enum ShadowKeyword
{
    kShadowsOff,
    kShadowsDepth,
    kShadowsScreen,
    kShadowsCube,
    kShadowsSoft,
    kShadowsSplitSpheres,
    kShadowsNative,
    kShadowKeywordCount
};

// The names are looked up on the first call only; later calls return the same static table, which
// makes it cheap enough to ask for per keyword.
const int* ShadowKeywordIndices()
{
    static const int indices[kShadowKeywordCount] = {ShaderKeywordMap::GetOrCreate("SHADOWS_OFF"),
                                                     ShaderKeywordMap::GetOrCreate("SHADOWS_DEPTH"),
                                                     ShaderKeywordMap::GetOrCreate("SHADOWS_SCREEN"),
                                                     ShaderKeywordMap::GetOrCreate("SHADOWS_CUBE"),
                                                     ShaderKeywordMap::GetOrCreate("SHADOWS_SOFT"),
                                                     ShaderKeywordMap::GetOrCreate("SHADOWS_SPLIT_SPHERES"),
                                                     ShaderKeywordMap::GetOrCreate("SHADOWS_NATIVE")};
    return indices;
}

void SetKeyword(ShadowKeyword keyword, bool on)
{
    const int index = ShadowKeywordIndices()[keyword];
    if (on)
        GlobalShaderKeywords().Enable(index);
    else
        GlobalShaderKeywords().Disable(index);
}

// Sample offsets before scaling, with both components within -1 to 1. The blur multiplies them by
// its radius in texels and by the texel size.
constexpr float kBlurOffsets[8][2] = {
    {-0.957152f, -0.387798f},  {-0.799006f, 0.953368f}, {0.940856f, 0.726248f}, {0.59923f, -0.8810998f},
    {-0.288248f, -0.8555254f}, {0.038728f, 0.890072f},  {0.9541f, -0.130284f},  {-0.455428f, 0.317178f}};

}

void SetShadowsOffKeywords()
{
    // Every base pass sets them twice: one masked write instead of seven look-ups and bit edits.
    static const auto s_Masks = []
    {
        // The first mask gathers all seven shadow bits and the second just the "off" bit. Both are
        // built once, on the first call.
        ShaderKeywordSet all, off;
        for (int keyword = 0; keyword < kShadowKeywordCount; ++keyword)
            all.Enable(ShadowKeywordIndices()[keyword]);
        off.Enable(ShadowKeywordIndices()[kShadowsOff]);
        return std::pair<uint64_t, uint64_t>(all.GetMask(), off.GetMask());
    }();
    ShaderKeywordSet& keywords = GlobalShaderKeywords();
    // Clears the seven shadow bits and then sets one, so keywords that have nothing to do with
    // shadows keep their state.
    keywords.SetMask((keywords.GetMask() & ~s_Masks.first) | s_Masks.second);
}

// Writes all seven keywords, so nothing is left over from the previous light. Exactly one of
// screen, cube and depth ends up on: screen space wins, then a point light takes cube, and the
// rest take depth.
void SetShadowKeywords(int lightType, int shadowType, bool screenSpace, bool softAllowed)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    SetKeyword(kShadowsOff, false);
    SetKeyword(kShadowsSoft, shadowType == 2 && softAllowed);
    SetKeyword(kShadowsSplitSpheres,
               lightType == kLightDirectional && shadowType != 0 && RenderingQualityShadowProjection() == 1);
    // Stays false for a point light outside screen space, whose map is an ordinary colour cube.
    // Spot lights have a device exception of their own, the same one ShadowMapFormat applies when
    // it picks the texture format.
    bool native = false;
    if (screenSpace)
        native = caps.hasNativeShadowMap && !caps.hasScreenSpaceShadows;
    else if (lightType != kLightPoint)
        native = caps.hasNativeShadowMap && !(lightType == kLightSpot && caps.noNativeSpotShadows);
    SetKeyword(kShadowsScreen, screenSpace);
    SetKeyword(kShadowsCube, !screenSpace && lightType == kLightPoint);
    SetKeyword(kShadowsDepth, !screenSpace && lightType != kLightPoint);
    SetKeyword(kShadowsNative, native);
}

bool DeviceSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.shaderCapsLevel >= 20 && caps.hasRenderToTexture && caps.hasRenderToCubemap &&
           caps.supportsRenderTextureFormat[kRTFormatDepth] && caps.npotRenderTextures != 0;
}

bool SoftShadowsEnabled()
{
    return !GetGraphicsCaps().noSoftShadows && RenderingQualityShadows() >= 2 &&
           RenderingQualityShadowDistance() > 0.0f;
}

// Matrix 0 is not written here; the loop starts at 1. The five split distances are boundaries, so
// cascade i runs from entry i to entry i + 1, and the near and far vectors are the same list
// shifted by one.
void SetCascadeShaderParams(const Matrix4x4f matrices[4], const float splitDistances[5],
                            const Vector4f cascadeSpheres[4])
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    for (int i = 1; i < 4; ++i)
        values.matrices[kShaderMatWorldToShadow + i] = matrices[i];
    values.vectors[kShaderVecLightSplitsNear] =
        Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]);
    values.vectors[kShaderVecLightSplitsFar] =
        Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]);
    for (int i = 0; i < 4; ++i)
        values.vectors[kShaderVecShadowSplitSpheres0 + i] = cascadeSpheres[i];
    values.vectors[kShaderVecShadowSplitSqRadii] =
        Vector4f(cascadeSpheres[0].w, cascadeSpheres[1].w, cascadeSpheres[2].w, cascadeSpheres[3].w);
}

// The scale is a ratio of areas, not of lengths: 800 x 600 gives 1.25 * 1.25 = 1.5625, and 1280 x
// 960 gives 4, which is cut to 2.
float ShadowBlurRadiusScale(int viewportWidth, int viewportHeight)
{
    const float scale = (float(viewportWidth) / 640.0f) * (float(viewportHeight) / 480.0f);
    // Written as a negated test so that NaN also ends up at 1.
    if (!(scale >= 1.0f))
        return 1.0f;
    return std::min(scale, 2.0f);
}

RenderTexture* BlurScreenSpaceShadows(RenderTexture* shadows, float farClip, float softness,
                                      float softnessFade)
{
    // By ID, made again when gone: a script may destroy the hidden materials, as may an engine restart.
    static int32_t s_PlainID = 0, s_RotatedID = 0;
    Material* const plain = BuiltinShaderMaterial(s_PlainID, "Hidden/Shadow-ScreenBlur");
    Material* const rotated = BuiltinShaderMaterial(s_RotatedID, "Hidden/Shadow-ScreenBlurRotated");
    GfxDevice* device = CurrentGfxDevice();
    Material* material = plain;
    // The rotated blur is preferred when its shader runs on this device, with the radius cut to
    // 0.8 of what was asked. Otherwise the plain material stays chosen, and it may be null, which
    // the next test catches.
    if (rotated != nullptr && rotated->GetShader() != nullptr && rotated->GetShader()->IsSupported())
    {
        material = rotated;
        softness *= 0.8f;
    }
    if (shadows == nullptr || device == nullptr || material == nullptr)
        return shadows;
    if (Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal())
        global->SetVectorComponents(Fragmora::PropertyID("ovrin_ShadowBlurParams"), 0.2f / farClip,
                                    4.0f * softnessFade / farClip, 0.0f, 0.0f);
    shadows->SetFilterMode(0);
    RenderTexture* blurred = RenderBufferManager::Get().GetTempBuffer(0, 0, 0, kRTFormatARGB32, 0);
    if (blurred == nullptr)
        return shadows;
    RenderTexture::SetActive(blurred, 0, -1, 12);
    // The quad must be filled even while the scene is drawn as wireframe, so the mode is saved
    // here and put back at the end.
    const bool wireframe = device->GetWireframe();
    device->SetWireframe(false);

    const RectInt& viewport = RenderManagerInstance().GetCurrentViewport();
    // The radius in texels. With softness 4, the rotated material and a 1280 x 960 viewport it is
    // 4 * 0.8 * 2 = 6.4, so the first offset reaches about 6.1 texels to the left.
    const float k = softness * ShadowBlurRadiusScale(viewport.width, viewport.height);
    static const int32_t offsetIDs[8] = {
        Fragmora::PropertyID("_BlurOffsets0"), Fragmora::PropertyID("_BlurOffsets1"),
        Fragmora::PropertyID("_BlurOffsets2"), Fragmora::PropertyID("_BlurOffsets3"),
        Fragmora::PropertyID("_BlurOffsets4"), Fragmora::PropertyID("_BlurOffsets5"),
        Fragmora::PropertyID("_BlurOffsets6"), Fragmora::PropertyID("_BlurOffsets7")};
    for (int i = 0; i < 8; ++i)
        material->SetColor(offsetIDs[i],
                           ColorRGBAf(kBlurOffsets[i][0] * k * shadows->GetTexelSizeX(),
                                      kBlurOffsets[i][1] * k * shadows->GetTexelSizeY(), 0.0f, 0.0f));
    {
        DeviceMatricesSaver saved(*device);
        const float magenta[4] = {1.0f, 0.0f, 1.0f, 0.0f};
        device->Clear(1, magenta, 1.0f, 0);
        SetupPixelCorrectOrtho(-1.0f, 100.0f, false, *device);
        material->SetTexture(Fragmora::PropertyID("_MainTex"), shadows);
        if (material->SetPass(0) != nullptr)
        {
            device->ImmediateBegin(kPrimitiveQuads);
            const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto& corner : corners)
            {
                device->ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
                device->ImmediateVertex(corner[0], corner[1], 0.0f);
            }
            device->ImmediateEnd();
        }
    }
    // The input can go back to the pool only now, after the quad has sampled it. From here the
    // caller owns the blurred texture instead.
    RenderBufferManager::Get().ReleaseTempBuffer(shadows);
    device->SetWireframe(wireframe);
    return blurred;
}
