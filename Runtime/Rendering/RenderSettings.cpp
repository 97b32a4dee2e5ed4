/*
 * Carries a level's stored lighting values to the places drawing reads them from: the device's
 * built-in fog vectors, its ambient colour and the global texture properties. AfterLoad pushes
 * textures and fog in one go and refreshes the lights, while the ambient colour waits for a call
 * of ApplyToShaders. The fields are plain data, so a changed fog value or halo texture has no
 * effect on the device until ApplyFog or ApplyHaloTexture runs again. Colours are stored as
 * authored and converted at each apply when the player's colour space is linear.
 */
#include "Runtime/Rendering/RenderSettings.h"

#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/BuiltinResourceLookup.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightManager.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PassState.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialProperties.h"

#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(RenderSettings)

namespace
{
// The transfer flag of the settings a level's lighting panel shows.
constexpr uint32_t kMetaLightingSetting = 0x800;

// Does nothing while no global property sheet exists, so a texture set that early has to be set
// again later.
void SetGlobalTexture(const char* name, Texture* texture)
{
    if (Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal())
        global->SetTexture(Fragmora::PropertyID(name), Fragmora::TexEnvTextureOrNull(texture));
}
}

RenderSettings::RenderSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

// The quoted names are the keys of the stored data: renaming one needs a renamed-field entry such
// as the one registered at the end of this source for m_AmbientLight.
template <class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog", kMetaLightingSetting);
    // The one-byte bool before this would leave the colour that follows off its boundary; moving
    // or dropping the call changes the stored layout.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kMetaLightingSetting);
    transfer.Transfer(m_FogMode, "m_FogMode", kMetaLightingSetting);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kMetaLightingSetting);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kMetaLightingSetting);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kMetaLightingSetting);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", kMetaLightingSetting);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kMetaLightingSetting);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(RenderSettings)

void RenderSettings::Reset()
{
    Super::Reset();
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_HaloStrength = kDefaultHaloStrength;
    m_FlareStrength = kDefaultFlareStrength;
    m_FlareFadeSpeed = kDefaultFlareFadeSpeed;
    m_Fog = false;
    m_FogMode = 3;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = 0.01f;
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // fmax and fmin return the other operand when one is NaN, so a stored NaN ends as 0 here,
    // while +infinity ends as 1.
    m_HaloStrength = std::fmin(std::fmax(m_HaloStrength, 0.0f), 1.0f);
    m_FogDensity = std::fmin(std::fmax(m_FogDensity, 0.0f), 1.0f);
    // A stored NaN or infinity would reach every fogged pixel and every flare's fade: the default.
    const auto finiteOr = [](float& value, float fallback) {
        if (!std::isfinite(value))
            value = fallback;
    };
    // Only non-finite values are replaced. A finite one passes whatever its size or sign, and the
    // linear start may lie beyond the end.
    finiteOr(m_FlareStrength, kDefaultFlareStrength);
    finiteOr(m_FlareFadeSpeed, kDefaultFlareFadeSpeed);
    finiteOr(m_LinearFogStart, 0.0f);
    finiteOr(m_LinearFogEnd, 300.0f);
}

void RenderSettings::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    SetGlobalTexture("_LightTextureB0", Texture2D::GetBuiltinFalloffLookupTexture());
    ApplyFog();
    // Binds a texture even when the level names none, so a halo texture from an earlier level does
    // not stay bound.
    ApplyHaloTexture();
    if (GfxDevice* device = CurrentGfxDevice())
        device->DisableLights(0);
    // The lights' halo and flare values carry the strengths and fade speed.
    if ((mode & 1) == 0)
        for (Light* light : GetLightManager().GetAllLights())
        {
            light->UpdateHalo();
            light->UpdateFlare();
        }
}

ColorRGBAf GammaToLinearColor(const ColorRGBAf& color)
{
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b),
                      color.a);
}

int EffectiveFogMode(const RenderSettings& settings)
{
    return settings.m_Fog ? settings.m_FogMode : 0;
}

// Needs a device and does nothing without one; nothing is remembered for later.
void RenderSettings::ApplyToShaders() const
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    // Converted before the halving, because the curve is not linear. The default 0.2 goes to the
    // device as 0.1 in a gamma project, and as about 0.033 / 2 = 0.017 in a linear one.
    const ColorRGBAf ambient =
        QueryPlayerColorSpace() == 1 ? GammaToLinearColor(m_AmbientLight) : m_AmbientLight;
    const float halved[4] = {ambient.r * 0.5f, ambient.g * 0.5f, ambient.b * 0.5f, ambient.a * 0.5f};
    device->SetAmbient(halved);
}

void RenderSettings::ApplyFog() const
{
    const int mode = EffectiveFogMode(*this);
    // Set before the device test, so the global fog mode is right even when there is no device to
    // take the vectors.
    Fragmora::SetGlobalFogMode(mode);
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    Vector4f* vectors = device->GetBuiltinParamValues().vectors;
    // With fog off the vectors are still written, so an earlier level's fog does not linger:
    // density becomes 0 and the linear range starts 10000 units away.
    const float start = mode != 0 ? m_LinearFogStart : 10000.0f;
    const float end = mode != 0 ? m_LinearFogEnd : 20000.0f;
    const float density = mode != 0 ? m_FogDensity : 0.0f;
    // Each scalar fills all four components, so a shader reads the same value from whichever one
    // it uses.
    vectors[kShaderVecFogStart] = Vector4f(start, start, start, start);
    vectors[kShaderVecFogEnd] = Vector4f(end, end, end, end);
    vectors[kShaderVecFogDensity] = Vector4f(density, density, density, density);
    const ColorRGBAf color = QueryPlayerColorSpace() == 1 ? GammaToLinearColor(m_FogColor) : m_FogColor;
    vectors[kShaderVecFogColor] = Vector4f(color.r, color.g, color.b, color.a);
}

void RenderSettings::ApplyHaloTexture() const
{
    Texture2D* halo = m_HaloTexture.Resolve();
    SetGlobalTexture("_HaloFalloff", halo != nullptr ? halo : Texture2D::GetBuiltinRadialFalloffTexture());
}

float RenderSettings::FogDensityFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // The negated product is minus the square, so the sign of the distance does not matter. With
    // density 0.01, a distance of 100 gives scaled = 1 and a factor of 1 - e^-1, about 0.63;
    // distance 0 gives 0.
    const float scaled = distance * m_FogDensity;
    return 1.0f - std::exp(-scaled * scaled);
}

Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial.Resolve();
}

void RenderSettings::SetSkyboxMaterial(Material* material)
{
    m_SkyboxMaterial = PPtr<Material>(material);
}

Texture2D* RenderSettings::GetSpotCookie() const
{
    if (Texture2D* cookie = m_SpotCookie.Resolve())
        return cookie;
    // The built-in soft cookie, found once and resolved at every call.
    static int32_t s_Soft = 0;
    // A failed lookup leaves the ID at 0, so the search is repeated on the next call and the
    // result below can be null until the resource is found.
    if (s_Soft == 0)
        if (Object* soft = FindBuiltinResource(Texture2D::kClassID, "Soft.psd"))
            s_Soft = soft->GetInstanceID();
    return ResolveInstanceIDAs<Texture2D>(s_Soft);
}

RenderSettings* GetRenderSettingsPtr()
{
    // The cast is unchecked: the slot must hold nothing but a RenderSettings.
    return static_cast<RenderSettings*>(PeekGameManagerSlot(kRenderSettingsSlot));
}

void RegisterClassCallbacks_RenderSettings()
{
    // Rendering's set-up makes the built-in textures and binds them under their global names.
    RegisterClassCallbacks(
        RenderSettings::kClassID, &RenderSettings::RegisterClass,
        [] { RegisterRenamedSerializedField("RenderSettings", "m_Ambient", "m_AmbientLight"); },
        []
        {
            // The textures must exist before the next call can bind them to the device.
            CreateBuiltinTextures();
            AssignBuiltinTexturesToDevice();
        },
        &DestroyBuiltinTextures);
}
