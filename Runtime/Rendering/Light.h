#pragma once
// Light: the component that makes a game object emit real-time light. It keeps, beside its stored
// description, the values the render loops read every frame: the final colour, the light texture and its
// kind, the type keyword, the spot cone terms, the world-to-light matrix and position, and the fixed-function
// light record. Enabled on an active game object it is in the light manager's list, which light culling
// walks.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/Rendering/Camera.h" // BitField
#include "Runtime/Rendering/DeviceMatrices.h"

class Flare;
class GfxDevice;
class Texture;

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

// What the light texture is for the shaders.
enum LightTextureKind : int32_t
{
    kLightTextureSpot = 0,
    kLightTexturePoint = 1,
    kLightTextureDirectionalCookie = 2,
    kLightTextureNone = 3,
};

enum LightRenderMode : int32_t
{
    kLightRenderAuto = 0,
    kLightRenderImportant = 1,
    kLightRenderNotImportant = 2,
};

struct ShadowSettings
{
    int32_t m_Type = 0;        // 0 none, 1 hard, more soft
    int32_t m_Resolution = -1; // -1: the quality level's
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_Softness = 4.0f;
    float m_SoftnessFade = 1.0f;

    static const char* GetTypeString() { return "ShadowSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type", 0x800);
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_Softness, "m_Softness");
        transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
    }
};

class Light : public Behaviour
{
    OVRIN_DECLARE_OBJECT_CLASS(Light, Behaviour, 108)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    Light(MemoryLabel label, ObjectCreationMode mode);
    ~Light() override;

    void AfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void SetColor(const ColorRGBAf& color);
    // Adds, updates or removes the light's halo and lens flare as m_DrawHalo, m_Flare, the
    // enabled flag and activity say.
    void UpdateHalo();
    void UpdateFlare();
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    // The values light culling reads are set only here, so that the light manager's record of the light
    // follows them (the derived values too).
    void SetType(int type);
    void SetRange(float range);
    void SetSpotAngle(float degrees);
    void SetIntensity(float intensity);
    void SetCookie(PPtr<Texture> cookie);
    void SetCullingMask(uint32_t mask);
    void SetRenderMode(int mode);
    void SetLightmapping(int mode);
    void SetActuallyLightmapped(bool lightmapped);
    // The light texture, its kind, the keyword, the final colour and the spot terms from the stored values.
    void RefreshDerivedState();
    void RefreshTransformCache();
    void OnTransformChanged();

    int GetShadowResolution() const;
    bool IsValidToRender() const;
    // "_LightColor0" and "_LightTexture0" for the light's pass.
    void ApplyColorAndTexture(float multiplier) const;
    void EnableTypeKeyword() const;
    // World positions to light-texture space; nothing is written for a light without a texture.
    void ComputeLightTextureMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;
    void SetupVertexLight(int index, float multiplier);
    void BuildVertexLightRecord(GfxVertexLight& record) const;

    int GetType() const { return m_Type; }
    float GetRange() const { return m_Range; }
    float GetSpotAngle() const { return m_SpotAngle; }
    float GetIntensity() const { return m_Intensity; }
    PPtr<Texture> GetCookie() const { return m_Cookie; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    int GetRenderMode() const { return m_RenderMode; }
    int GetLightmapping() const { return m_Lightmapping; }
    bool IsActuallyLightmapped() const { return m_ActuallyLightmapped; }
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    int GetLightTextureInstanceID() const { return m_LightTexture; }
    int GetLightTextureKind() const { return m_LightTextureKind; }
    int GetTypeKeyword() const { return m_TypeKeyword; }
    float GetSpotCotangent() const { return m_SpotCotangent; }
    float GetSpotSecant() const { return m_SpotSecant; }
    const Matrix4x4f& GetWorldToLightMatrix() const { return m_WorldToLight; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    // DirectionTowardLight as of the cached transform: what the passes read of a directional light.
    const Vector3f& GetDirectionTowardLight() const { return m_DirectionToward; }

    ShadowSettings m_Shadows;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    PPtr<Flare> m_Flare;
    float m_CookieSize = 10.0f;
    bool m_DrawHalo = false;

private:
    friend class LightManager;
    // Brings the light manager's culling record of the light up to date.
    void UpdateCullRecord();
    // After a setter: the vertex light, the derived values and the culling record follow.
    void StoredValuesChanged();
    // The game object exists and is active and the light is enabled.
    bool ShowsHaloOrFlare();
    void RemoveHalo();
    void RemoveFlare();

    // What the culling record holds: written only through the setters, the transfer, Reset and
    // CheckConsistency, each of which updates the record.
    PPtr<Texture> m_Cookie;
    BitField m_CullingMask;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f; // degrees
    int32_t m_RenderMode = kLightRenderAuto;
    int32_t m_Lightmapping = 1;
    int32_t m_Type = kLightPoint;
    bool m_ActuallyLightmapped = false;
    int32_t m_ManagerIndex = -1; // in the light manager's list; -1 outside it
    int32_t m_HaloHandle = 0;    // 0: no halo
    int32_t m_FlareHandle = -1;  // -1: no flare slot
    Matrix4x4f m_WorldToLight;
    Vector3f m_WorldPosition{0.0f, 0.0f, 0.0f};
    Vector3f m_DirectionToward{0.0f, 0.0f, -1.0f};
    ColorRGBAf m_FinalColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_SpotCotangent = 3.7320508f;
    float m_SpotSecant = 1.0352762f;
    int32_t m_LightTexture = 0; // instance ID
    int32_t m_LightTextureKind = kLightTextureNone;
    int32_t m_TypeKeyword = 1;
    GfxVertexLight m_VertexLight{};
    bool m_VertexLightValid = false;
};

// The light's transform without scale (identity for a light without a game object).
Matrix4x4f LightToWorldNoScale(const Light& light);
// A light texture matrix made from a zero range, cookie size or angle holds infinities: the shaders get
// zeros instead (the light's cookie then reads one texel).
void ZeroLightMatrixIfNotFinite(Matrix4x4f& matrix);
// The unit direction from the lit scene toward a directional light: its transform's (0, 0, -1).
Vector3f DirectionTowardLight(const Light& light);

// 25 / range²: the vertex lights' quadratic attenuation.
inline float LightQuadraticAttenuation(float range)
{
    return 25.0f / (range * range);
}
// 1 / (1 + d² × 25 / range²): how strongly the light reaches a squared distance. Inline: the light
// manager ranks every light of every object by it.
inline float AttenuationAtSquaredDistance(const Light& light, float squaredDistance)
{
    return 1.0f / (1.0f + squaredDistance * LightQuadraticAttenuation(light.GetRange()));
}

// The forward loop's per-light screen rectangle: rect is relative to the viewport (absolute skips the
// viewport's origin).
void SetScissorFromViewportRect(const Rectf& rect, const RectInt& viewport, bool absolute, GfxDevice& device);
void RestoreScissor(bool wasEnabled, const RectInt& saved, GfxDevice& device);

void RegisterClassCallbacks_Light();
