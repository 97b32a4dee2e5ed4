#pragma once
// RenderSettings: the level's lighting environment: ambient light, fog, halo and flare strengths,
// the halo falloff texture, the default spot cookie and the skybox material. Fog and the global
// textures reach the shaders when the settings are loaded; the render loops apply the ambient
// colour for every object they draw.

#include "Runtime/ObjectModel/BaseClasses/GameManager.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Color.h"

class Material;
class Texture2D;

class RenderSettings : public LevelGameManager
{
    OVRIN_DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager, 104)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    RenderSettings(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    // Halo strength and fog density within 0..1; non-finite flare and linear fog values take their defaults.
    void CheckConsistency() override;
    // Global textures, fog and halo texture; the lights' halos and flares unless bit 0 of mode.
    void AfterLoad(int mode) override;

    // The ambient colour (linear in a linear project) halved into the device.
    void ApplyToShaders() const;
    void ApplyFog() const;
    void ApplyHaloTexture() const;
    // 0 with fog off, else 1 - e^(-(d * density)^2) whatever the mode.
    float FogDensityFactor(float distance) const;
    Texture2D* GetSpotCookie() const;
    Material* GetSkyboxMaterial() const;
    void SetSkyboxMaterial(Material* material);

    // What lights' halos and flares take without render settings, and the settings' defaults.
    static constexpr float kDefaultHaloStrength = 0.5f;
    static constexpr float kDefaultFlareStrength = 1.0f;
    static constexpr float kDefaultFlareFadeSpeed = 3.0f;

    ColorRGBAf m_AmbientLight;
    float m_HaloStrength = kDefaultHaloStrength;
    float m_FlareStrength = kDefaultFlareStrength;
    float m_FlareFadeSpeed = kDefaultFlareFadeSpeed;
    bool m_Fog = false;
    int32_t m_FogMode = 3;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    float m_FogDensity = 0.01f;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Material> m_SkyboxMaterial;
};

// The loaded level's settings, or null.
RenderSettings* GetRenderSettingsPtr();
// The fog mode in effect: m_FogMode with fog on, else 0.
int EffectiveFogMode(const RenderSettings& settings);
// sRGB to linear per channel (values of 1 and more raised directly); alpha unchanged.
ColorRGBAf GammaToLinearColor(const ColorRGBAf& color);

void RegisterClassCallbacks_RenderSettings();
