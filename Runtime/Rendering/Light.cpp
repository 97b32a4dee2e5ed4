/*
 * Keeps a light's derived values, its culling record, its halo and its flare in step with the
 * stored settings and the transform. Setters that change how the light looks end in
 * RefreshDerivedState, while those that matter to culling alone update just the record. Transform
 * changes first refresh the cached matrix and position, then the derived state, because the halo
 * is placed from that cache. The render loops then read the results through the colour, keyword,
 * texture matrix and vertex light methods, and only the vertex light record is rebuilt lazily, on
 * its next use.
 */
#include "Runtime/Rendering/Light.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Cubemap.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/Flare.h"
#include "Runtime/Rendering/FlareManager.h"
#include "Runtime/Rendering/HaloManager.h"
#include "Runtime/Rendering/LightManager.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"
#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(Light)

namespace
{
constexpr uint32_t kMetaLightSetting = 0x800;
constexpr uint32_t kMetaLightmapOnly = 0x800000;
// The light-type keywords: SPOT, DIRECTIONAL, DIRECTIONAL_COOKIE, POINT, POINT_COOKIE.
constexpr int kKeywordSpot = 0, kKeywordDirectional = 1, kKeywordDirectionalCookie = 2, kKeywordPoint = 3,
              kKeywordPointCookie = 4;

void OnLightTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Light*>(receiver)->OnTransformChanged();
}

void InitializeLightClass()
{
    // Without a registry no handler is installed, and moves then do not reach OnTransformChanged
    // by message.
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(Light::kClassID, kMsgOnTransformChanged, &OnLightTransformChanged, 0);
}

// The light shines along its local +Z. Only the rotation is used, so scale cannot change the
// length of the result.
Vector3f ForwardOf(const Transform& transform)
{
    return RotateVectorByQuat(transform.GetRotation(), Vector3f(0.0f, 0.0f, 1.0f));
}

// Alpha is scaled along with the colour channels.
ColorRGBAf Scaled(const ColorRGBAf& c, float k)
{
    return ColorRGBAf(c.r * k, c.g * k, c.b * k, c.a * k);
}

void CopyVector(float out[4], const Vector3f& v, float w)
{
    out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = w;
}
}

Light::Light(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_CullingMask.m_Bits = ~0u;
    m_WorldToLight.SetIdentity();
}

Light::~Light()
{
    // The halo and flare parts of this do nothing when their handles are already cleared, so it
    // can follow an earlier removal.
    RemoveFromManager();
}

template <class TransferFunction> void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Type, "m_Type", kMetaLightSetting);
    transfer.Transfer(m_Color, "m_Color", kMetaLightSetting);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", kMetaLightSetting);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", kMetaLightSetting);
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    // The two flags are written back to back and padded once by Align. A new field between them
    // and Align would shift everything stored after it.
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", kMetaLightSetting);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", kMetaLightmapOnly);
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
    // A read, or a remap of the cookie, may change what the culling record holds.
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapping())
        UpdateCullRecord();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Light)

void Light::Reset()
{
    Super::Reset();
    m_Shadows = ShadowSettings();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Flare = PPtr<Flare>();
    m_Cookie = PPtr<Texture>();
    m_CullingMask.m_Bits = ~0u;
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    // These two are the cone terms that RefreshDerivedState works out for the 30 degree angle set
    // above.
    m_SpotCotangent = 3.7320508f;
    m_SpotSecant = 1.0352762f;
    m_RenderMode = kLightRenderAuto;
    m_Lightmapping = 1;
    m_Type = kLightPoint;
    m_DrawHalo = false;
    m_WorldToLight.SetIdentity();
    m_WorldPosition = Vector3f(0.0f, 0.0f, 0.0f);
    // The fields were written directly and not through the setters, so the record has to be
    // updated by hand.
    UpdateCullRecord();
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    if (Texture* cookie = m_Cookie.Resolve())
    {
        const bool cube = cookie->IsDerivedFrom<Cubemap>();
        // A point light needs a cube map and every other type a flat texture; a cookie of the
        // wrong shape is dropped without a message.
        if (m_Type == kLightPoint ? !cube : cube)
            m_Cookie = PPtr<Texture>();
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            ErrorStringObject("Spotlight cookies must be square (width and height must be equal)",
                              GetInstanceID());
            m_Cookie = PPtr<Texture>();
        }
    }
    // Not-a-number values from a file take the lower bound, as a comparison would not move them.
    auto keepWithin = [](float value, float low, float high)
    { return value >= low ? std::min(value, high) : low; };
    m_Range = m_Range >= 0.0f ? m_Range : 0.0f;
    m_SpotAngle = keepWithin(m_SpotAngle, 1.0f, 179.0f);
    m_CookieSize = m_CookieSize >= 0.0f ? m_CookieSize : 0.0f;
    // A bias of 12 becomes 10 and a bias of -1 becomes 0.
    m_Shadows.m_Bias = keepWithin(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_Softness = keepWithin(m_Shadows.m_Softness, 1.0f, 8.0f);
    m_Shadows.m_SoftnessFade = keepWithin(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
    UpdateCullRecord();
}

void Light::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // A light that is disabled or inactive skips this, as AddToManager refreshes the cache when
    // the light is added. It comes before RefreshDerivedState, which places the halo from the
    // cached position.
    if ((mode & 1) == 0 && GetEnabled() && IsActiveInHierarchy())
        RefreshTransformCache();
    m_VertexLightValid = false;
    RefreshDerivedState();
}

void Light::AddToManager()
{
    // Moves made outside the manager do not refresh the cache, so it may be out of date here. It
    // must be current before UpdateHalo reads the position.
    RefreshTransformCache();
    GetLightManager().AddLight(*this);
    UpdateHalo();
    UpdateFlare();
}

void Light::RemoveFromManager()
{
    GetLightManager().RemoveLight(*this);
    RemoveHalo();
    RemoveFlare();
}

void Light::RemoveHalo()
{
    if (m_HaloHandle == 0)
        return;
    if (HaloManager* halos = GetHaloManagerPtr())
        halos->RemoveHalo(m_HaloHandle);
    // The handle is forgotten even when the halo manager no longer exists, so it cannot be used
    // again later.
    m_HaloHandle = 0;
}

void Light::RemoveFlare()
{
    if (m_FlareHandle == -1)
        return;
    FlareManager::Get().DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

// The game object is tested first, so the activity check runs only for a light that has one.
// UpdateHalo and UpdateFlare also rely on this test before they ask the game object for its layer.
bool Light::ShowsHaloOrFlare()
{
    return GetGameObjectPtr() != nullptr && IsActiveInHierarchy() && GetEnabled();
}

void Light::UpdateHalo()
{
    HaloManager* halos = GetHaloManagerPtr();
    if (m_DrawHalo && ShowsHaloOrFlare() && halos != nullptr)
    {
        const RenderSettings* settings = GetRenderSettingsPtr();
        const float strength = settings != nullptr ? settings->m_HaloStrength : RenderSettings::kDefaultHaloStrength;
        if (m_HaloHandle == 0)
            m_HaloHandle = halos->AddHalo();
        // Alpha counts once in the colour and twice in the halo's own alpha. With strength 0.5,
        // intensity 1 and colour (1, 1, 1, 0.5) the scale is 0.25, which gives colour 0.25 and
        // alpha 0.125. The stored colour is used here, not the final one.
        const float scale = strength * m_Intensity * m_Color.a;
        ColorRGBA32 color;
        Object::ColorToRGBA32(color, ColorRGBAf(m_Color.r * scale, m_Color.g * scale, m_Color.b * scale, m_Color.a * scale));
        // The halo's size follows the range: strength 0.5 and range 10 give 5.
        halos->UpdateHalo(m_HaloHandle, m_WorldPosition, color, strength * m_Range, 1u << GetGameObject().GetLayer());
    }
    else
        RemoveHalo();
}

// Reads the final colour, so RefreshDerivedState has to compute that before it calls this. The
// place comes straight from the transform and not from the cache.
void Light::UpdateFlare()
{
    const Flare* flare = m_Flare.Resolve();
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().FindTransform() : nullptr;
    FlareManager& flares = FlareManager::Get();
    if (flare != nullptr && transform != nullptr && ShowsHaloOrFlare())
    {
        const bool directional = m_Type == kLightDirectional;
        const Vector3f place = directional ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : transform->GetPosition();
        if (m_FlareHandle == -1)
            m_FlareHandle = flares.AddFlare();
        const RenderSettings* settings = GetRenderSettingsPtr();
        // The last argument has bits 1 and 2 set, the same layers that a LensFlare ignores by
        // default.
        flares.UpdateFlare(m_FlareHandle, flare, place, directional,
                           settings != nullptr ? settings->m_FlareStrength : RenderSettings::kDefaultFlareStrength,
                           m_FinalColor,
                           settings != nullptr ? settings->m_FlareFadeSpeed : RenderSettings::kDefaultFlareFadeSpeed,
                           1u << GetGameObject().GetLayer(), 6u);
    }
    else
        RemoveFlare();
}

void Light::RefreshTransformCache()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().FindTransform() : nullptr;
    // Without a transform the cached values stay as they were, and the record is not updated.
    if (transform == nullptr)
        return;
    transform->GetWorldToLocalMatrixNoScale(m_WorldToLight);
    m_WorldPosition = transform->GetPosition();
    m_DirectionToward = DirectionTowardLight(*this);
    // Comes last, so that the record is made after all three cached values are new.
    UpdateCullRecord();
}

// This also runs for lights outside the manager's list, for example while one is being read or
// reset.
void Light::UpdateCullRecord()
{
    GetLightManager().UpdateCullRecord(*this);
}

void Light::OnTransformChanged()
{
    if (IsAddedToManager())
    {
        // The cache goes first, because RefreshDerivedState moves the halo to the cached position.
        RefreshTransformCache();
        RefreshDerivedState();
    }
    // Cleared for lights outside the manager too, since the vertex light record is built from the
    // live transform.
    m_VertexLightValid = false;
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    StoredValuesChanged();
}

// Any setter whose value feeds the final colour, the light texture, the cone terms or the vertex
// light has to end here. Changing such a field directly leaves the old results in use until the
// next refresh.
void Light::StoredValuesChanged()
{
    m_VertexLightValid = false;
    RefreshDerivedState();
}

void Light::SetType(int type)
{
    m_Type = type;
    StoredValuesChanged();
}

void Light::SetRange(float range)
{
    m_Range = range;
    StoredValuesChanged();
}

void Light::SetSpotAngle(float degrees)
{
    // Stored as given: the limits of 1 to 179 degrees are applied in CheckConsistency, not here.
    m_SpotAngle = degrees;
    StoredValuesChanged();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = intensity;
    StoredValuesChanged();
}

void Light::SetCookie(PPtr<Texture> cookie)
{
    m_Cookie = cookie;
    StoredValuesChanged();
}

// The values below feed no derived value: only the culling record.
void Light::SetCullingMask(uint32_t mask)
{
    m_CullingMask.m_Bits = mask;
    UpdateCullRecord();
}

void Light::SetRenderMode(int mode)
{
    m_RenderMode = mode;
    UpdateCullRecord();
}

void Light::SetLightmapping(int mode)
{
    m_Lightmapping = mode;
    UpdateCullRecord();
}

void Light::SetActuallyLightmapped(bool lightmapped)
{
    m_ActuallyLightmapped = lightmapped;
    UpdateCullRecord();
}

// Works in two stages: first the texture, keyword, final colour and cone terms, then the record,
// halo and flare that are made from them. Swapping the stages would pass on the previous values,
// for instance an old colour to the flare.
void Light::RefreshDerivedState()
{
    Texture* cookie = m_Cookie.Resolve();
    auto idOf = [](Texture* texture) { return texture != nullptr ? texture->GetInstanceID() : 0; };
    switch (m_Type)
    {
    case kLightSpot:
    {
        Texture* spot = cookie;
        // A spot light without its own cookie takes the one from the render settings. If there is
        // none either, the ID is 0 but the kind stays spot, so a texture matrix is still computed.
        if (spot == nullptr)
            if (RenderSettings* settings = GetRenderSettingsPtr())
                spot = settings->GetSpotCookie();
        m_LightTexture = idOf(spot);
        m_LightTextureKind = kLightTextureSpot;
        m_TypeKeyword = kKeywordSpot;
        break;
    }
    case kLightDirectional:
        m_LightTexture = idOf(cookie);
        m_LightTextureKind = cookie != nullptr ? kLightTextureDirectionalCookie : kLightTextureNone;
        m_TypeKeyword = cookie != nullptr ? kKeywordDirectionalCookie : kKeywordDirectional;
        break;
    case kLightPoint:
        // A point light without a cookie uses the built-in falloff texture. The kind is the same
        // in both cases, and only the keyword tells them apart.
        m_LightTexture = idOf(cookie != nullptr ? cookie : Texture2D::GetBuiltinFalloffLookupTexture());
        m_LightTextureKind = kLightTexturePoint;
        m_TypeKeyword = cookie != nullptr ? kKeywordPointCookie : kKeywordPoint;
        break;
    default: // area lights keep what they had
        break;
    }
    // The conversion comes before the intensity, so doubling the intensity doubles the final
    // colour in either colour space.
    const ColorRGBAf color = QueryPlayerColorSpace() == 1 ? GammaToLinearColor(m_Color) : m_Color;
    m_FinalColor = Scaled(color, m_Intensity);
    // Half the cone angle in radians. An angle of 90 degrees gives 45, so the cotangent is 1 and
    // the secant about 1.414.
    const float half = (m_SpotAngle * 0.5f / 360.0f) * 2.0f * 3.14159265f;
    m_SpotCotangent = std::cos(half) / std::sin(half);
    m_SpotSecant = 1.0f / std::cos(half);
    UpdateCullRecord();
    UpdateHalo();
    UpdateFlare();
}

int Light::GetShadowResolution() const
{
    return m_Shadows.m_Resolution == -1 ? RenderingQualityShadowResolution() : m_Shadows.m_Resolution;
}

// Range matters only to spot and point lights, whose texture matrix divides by it. Directional and
// area lights always pass.
bool Light::IsValidToRender() const
{
    switch (m_Type)
    {
    case kLightSpot:
        return !(m_Range < 0.001f) && !(m_SpotAngle < 0.001f);
    case kLightPoint:
        return !(m_Range < 1e-8f);
    default:
        return true;
    }
}

void Light::ApplyColorAndTexture(float multiplier) const
{
    if (GfxDevice* device = CurrentGfxDevice())
    {
        const ColorRGBAf color = Scaled(m_FinalColor, multiplier);
        device->GetBuiltinParamValues().vectors[kShaderVecPixelLightColor0] =
            Vector4f(color.r, color.g, color.b, color.a);
    }
    // ID 0 means no texture, and the global texture property then keeps what it held.
    if (m_LightTexture == 0)
        return;
    // The texture is kept as an instance ID and looked up on each use, so the light holds no
    // pointer to it.
    if (Texture* texture = ResolveInstanceIDAs<Texture>(m_LightTexture))
        if (Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal())
            global->SetTexture(Fragmora::PropertyID("_LightTexture0"),
                               Fragmora::TexEnvTextureOrNull(texture));
}

void ZeroLightMatrixIfNotFinite(Matrix4x4f& matrix)
{
    float* values = matrix.GetPtr();
    // One bad element clears all sixteen. A range of 0, for example, makes the inverse range
    // infinite, and infinity times a zero element gives not-a-number.
    if (!std::all_of(values, values + 16, [](float value) { return std::isfinite(value); }))
        std::fill(values, values + 16, 0.0f);
}

Matrix4x4f LightToWorldNoScale(const Light& light)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    if (GameObject* gameObject = light.GetGameObjectPtr())
        if (Transform* transform = gameObject->FindTransform())
            transform->GetLocalToWorldMatrixNoScale(matrix);
    return matrix;
}

// The opposite of the light's forward axis. Without a transform the matrix is the identity and the
// result is (0, 0, -1), the same as the cached field's initial value.
Vector3f DirectionTowardLight(const Light& light)
{
    return LightToWorldNoScale(light).MultiplyVector3(Vector3f(0.0f, 0.0f, -1.0f));
}

void Light::EnableTypeKeyword() const
{
    // The type keywords are the first built-ins: all of them off and the light's on in one write.
    constexpr uint64_t kTypeKeywords =
        (uint64_t(1) << (kKeywordPointCookie + 1)) - (uint64_t(1) << kKeywordSpot);
    ShaderKeywordSet& keywords = GlobalShaderKeywords();
    // The constant is 32 - 1 = 31, the low five bits, and keywords above them are kept. A
    // directional light with a cookie has keyword 2, so it adds the value 4.
    uint64_t mask = keywords.GetMask() & ~kTypeKeywords;
    // A keyword outside the five leaves all of them off and avoids an invalid shift.
    if (m_TypeKeyword >= kKeywordSpot && m_TypeKeyword <= kKeywordPointCookie)
        mask |= uint64_t(1) << m_TypeKeyword;
    keywords.SetMask(mask);
}

// The products apply from right to left: world to light space, then the scale, then the projection
// or offset. A zero range or cookie size is not tested beforehand, because the check at the end
// turns the result into zeros.
void Light::ComputeLightTextureMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
    Matrix4x4f scale;
    switch (m_LightTextureKind)
    {
    case kLightTextureSpot:
    {
        const float inverseRange = 1.0f / m_Range;
        scale.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
        Matrix4x4f projection;
        projection.SetIdentity();
        // Dividing by w puts the edge of the cone at 0.5. With an angle of 90 degrees the
        // cotangent is 1 and this element is 2; at range 10 the edge point x = 3, z = 3 scales to
        // 0.3 and 0.3, w is 0.6, and x / w is 0.5.
        projection[11] = 2.0f / m_SpotCotangent; // w takes z, so that the cookie is projected
        projection[15] = 0.0f;
        out = projection * scale * worldToLight;
        break;
    }
    case kLightTexturePoint:
    {
        // Distance from the light becomes a fraction of the range: 5 units away at range 10 has
        // length 0.5.
        const float inverseRange = 1.0f / m_Range;
        scale.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
        out = scale * worldToLight;
        break;
    }
    case kLightTextureDirectionalCookie:
    {
        const float inverseSize = 1.0f / m_CookieSize;
        scale.SetScale(Vector3f(inverseSize, inverseSize, 0.0f));
        Matrix4x4f offset;
        // Centres the cookie on the light's axis. With size 10, x = -5 maps to 0, x = 0 to 0.5 and
        // x = 5 to 1, while depth is flattened to 0.
        offset.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        out = offset * scale * worldToLight;
        break;
    }
    default: // no light texture: nothing to map
        return;
    }
    ZeroLightMatrixIfNotFinite(out);
}

void Light::BuildVertexLightRecord(GfxVertexLight& record) const
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().FindTransform() : nullptr;
    // The live transform is preferred, so the record is right even for a light whose cache was not
    // refreshed. The cached position is only the fallback.
    const Vector3f position = transform != nullptr ? transform->GetPosition() : m_WorldPosition;
    const Vector3f forward = transform != nullptr ? ForwardOf(*transform) : Vector3f(0.0f, 0.0f, 1.0f);
    // Copies four floats starting at r, which relies on r, g, b and a lying next to each other.
    std::copy(&m_FinalColor.r, &m_FinalColor.r + 4, record.color);
    record.range = m_Range;
    record.type = m_Type;
    switch (m_Type)
    {
    case kLightSpot:
        CopyVector(record.position, position, 1.0f);
        CopyVector(record.spotDirection, forward, 0.0f);
        // Range 10 gives 25 / 100 = 0.25, so at the full range the light is down to 1 / (1 + 100 *
        // 0.25), about 0.04.
        record.quadAttenuation = LightQuadraticAttenuation(m_Range);
        record.spotAngle = m_SpotAngle;
        break;
    case kLightDirectional:
        // A directional light keeps its direction in the position field, and w = 0 marks it as
        // such; real positions have w = 1. The spot angle of -1 stands for no cone.
        CopyVector(record.position, forward, 0.0f);
        CopyVector(record.spotDirection, Vector3f(1.0f, 0.0f, 0.0f), 0.0f);
        record.quadAttenuation = 0.0f;
        record.spotAngle = -1.0f;
        break;
    case kLightPoint:
        CopyVector(record.position, position, 1.0f);
        CopyVector(record.spotDirection, Vector3f(1.0f, 0.0f, 0.0f), 0.0f);
        record.quadAttenuation = LightQuadraticAttenuation(m_Range);
        record.spotAngle = -1.0f;
        break;
    case kLightArea:
        // An area light sets just colour, range and type; the other fields keep what the caller's
        // record held.
        break;
    default:
        ErrorStringObject("Unsupported light type", GetInstanceID());
        break;
    }
}

void Light::SetupVertexLight(int index, float multiplier)
{
    // The transform and the settings are read again only after a change has cleared the flag. The
    // colour is written on each call, because the multiplier can differ between calls.
    if (!m_VertexLightValid)
    {
        BuildVertexLightRecord(m_VertexLight);
        m_VertexLightValid = true;
    }
    // Always from the final colour, so that multipliers do not accumulate.
    m_VertexLight.color[0] = m_FinalColor.r * multiplier;
    m_VertexLight.color[1] = m_FinalColor.g * multiplier;
    m_VertexLight.color[2] = m_FinalColor.b * multiplier;
    // The multiplier leaves alpha alone here, unlike in ApplyColorAndTexture.
    m_VertexLight.color[3] = m_FinalColor.a;
    if (GfxDevice* device = CurrentGfxDevice())
        device->SetLight(index, m_VertexLight);
}

void SetScissorFromViewportRect(const Rectf& rect, const RectInt& viewport, bool absolute, GfxDevice& device)
{
    // The rectangle is given in fractions of the viewport. In an 800 by 600 viewport at (100, 50),
    // the rectangle (0.25, 0.5, 0.5, 0.5) becomes 400 by 300 pixels at (200, 300), and at (300,
    // 350) once the origin is added.
    Rectf pixels(rect.x * float(viewport.width), rect.y * float(viewport.height),
                 rect.width * float(viewport.width), rect.height * float(viewport.height));
    if (!absolute)
    {
        pixels.x += float(viewport.x);
        pixels.y += float(viewport.y);
    }
    // The flip works on whole pixels of the render target, so it has to follow both the origin and
    // the rounding.
    const RectInt scissor = FlipRectToRenderTargetY(device, RoundRectToIntRect(pixels));
    device.SetScissorRect(scissor.x, scissor.y, scissor.width, scissor.height);
}

// The saved rectangle is read only if the scissor was enabled when it was saved; otherwise its
// contents do not matter.
void RestoreScissor(bool wasEnabled, const RectInt& saved, GfxDevice& device)
{
    if (wasEnabled)
        device.SetScissorRect(saved.x, saved.y, saved.width, saved.height);
    else
        device.DisableScissor();
}

void RegisterClassCallbacks_Light()
{
    RegisterClassCallbacks(Light::kClassID, &Light::RegisterClass, &InitializeLightClass, nullptr, nullptr);
}
