/*
 * Applies sampler settings to textures and keeps the process-wide state behind them. The setters
 * store a changed value and send it through ApplySettings to the device and, for the mip bias,
 * through the hooks to the texture environments. A change of the anisotropy mode or master texture
 * limit walks the loaded textures to re-apply or reload them, so the new global value has to be
 * stored before the walk starts. Releasing an id sets it to zero, so a second release does
 * nothing.
 */
#include "Runtime/MeshTexture/Texture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <vector>

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Texture)

namespace
{
// The process-wide texture settings, main thread only.
struct GlobalTextureSettings
{
    int userMinAniso = 1;
    int userMaxAniso = 16;
    // Mode 1 corresponds to the limits 1 and 16 above. SetAnisoLimitsForAll skips an unchanged
    // mode, so these defaults must agree.
    int anisotropicMode = 1;
    int masterTextureLimit = 0;
};
GlobalTextureSettings s_TextureSettings;

const int kForcedMinAniso = 9;
const int kForcedMaxAniso = 16;

TextureHooks s_TextureHooks = {};

// Every loaded texture, collected before any is called: a call may load or destroy others.
std::vector<int> LoadedTextureIDs()
{
    std::vector<int> ids;
    Object::FindInstanceIDsOfClassID(Texture::kClassID, &ids, false);
    return ids;
}

// Looks up each id again just before its visit, so a texture destroyed by an earlier visit comes
// back null and is skipped.
template <class Visit> void ForEachLoadedTexture(bool withProcedural, Visit visit)
{
    for (int id : LoadedTextureIDs())
    {
        Texture* texture = static_cast<Texture*>(Object::FindByInstanceIDUnlocked(id));
        if (texture == nullptr || (!withProcedural && texture->GetClassID() == kProceduralTextureClassID))
            continue;
        visit(*texture);
    }
}
}

TextureHooks& GetTextureHooks()
{
    return s_TextureHooks;
}

void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

// The zero and point cases come before the user minimum, so a forced minimum cannot raise them.
// With limits 9 and 16, a level of 1 gives 9, 12 stays 12 and 20 gives 16, while 0 still gives 1.
int GLTextureSettings::GetEffectiveAnisotropy() const
{
    if (m_Aniso == 0 || m_FilterMode == 0)
        return 1;
    if (m_Aniso < s_TextureSettings.userMinAniso)
        return s_TextureSettings.userMinAniso;
    return std::min(m_Aniso, s_TextureSettings.userMaxAniso);
}

void GLTextureSettings::Apply(TextureID texture, int dimension, bool hasMipMap, int colorSpace) const
{
    if (GfxDevice* device = CurrentGfxDevice())
        device->SetTextureParams(texture, dimension, m_FilterMode, m_WrapMode, GetEffectiveAnisotropy(),
                                 hasMipMap, colorSpace);
}

void SetUserAnisoLimits(int minimum, int maximum)
{
    s_TextureSettings.userMinAniso = minimum;
    s_TextureSettings.userMaxAniso = maximum;
    if (minimum <= 0)
        AssertString("gUserMinAniso < 1");
    if (maximum > 16)
        AssertString("gUserMaxAniso > 16");
}

void GetUserAnisoLimits(int& minimum, int& maximum)
{
    minimum = s_TextureSettings.userMinAniso;
    maximum = s_TextureSettings.userMaxAniso;
}

bool TextureNPOTSupported(bool hasMipMaps)
{
    const int support = GetGraphicsCaps().npotTextures;
    return hasMipMaps ? support == 2 : support > 0;
}

Texture::Texture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    EnsureTextureID();
}

Texture::~Texture()
{
    // A derived destructor may have run this already; the id is then 0 and the user list null, so
    // the second pass does nothing.
    Texture::ReleaseOwnedResources();
}

TextureID Texture::EnsureTextureID()
{
    // Ids come from the device's atomic counter, so the loading thread may construct textures.
    if (m_TexID == 0)
        if (GfxDevice* device = GetRealGfxDeviceForResources())
            m_TexID = device->AllocateTextureID();
    return m_TexID;
}

void Texture::ReleaseTextureID(TextureID& id)
{
    if (id != 0)
        if (GfxDevice* device = GetRealGfxDeviceForResources())
            device->ReleaseTextureID(id);
    // Cleared even without a device, so the caller's field cannot be released twice.
    id = 0;
}

bool Texture::ReleaseOwnedResources()
{
    ReleaseTextureID(m_TexID);
    DetachAllTexEnvUsers();
    return true;
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset()
{
    Super::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

int Texture::GetActiveTextureColorSpace() const
{
    // Without the hook the player counts as not linear, and 0 is returned whatever the texture
    // stores.
    const bool linear = s_TextureHooks.activeColorSpace != nullptr && s_TextureHooks.activeColorSpace() == 1;
    return linear ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    m_TextureSettings.Apply(EnsureTextureID(), GetDimension(), HasMipMap(), GetActiveTextureColorSpace());
    NotifyTexEnvUsersMipBias();
}

// The reference names the member to change, so one rule serves integers and floats. ApplySettings
// reads the member, which is why the store comes first.
template <class T> void Texture::StoreAndApply(T& field, T value)
{
    if (value == field)
        return;
    field = value;
    ApplySettings();
}

void Texture::SetFilterMode(int mode)
{
    StoreAndApply(m_TextureSettings.m_FilterMode, mode);
}

void Texture::SetWrapMode(int mode)
{
    StoreAndApply(m_TextureSettings.m_WrapMode, mode);
}

void Texture::SetAnisoLevel(int level)
{
    StoreAndApply(m_TextureSettings.m_Aniso, level);
}

void Texture::SetMipBias(float bias)
{
    StoreAndApply(m_TextureSettings.m_MipBias, bias);
}

void Texture::SetLightmapFormat(int format)
{
    StoreAndApply(m_LightmapFormat, format);
}

void Texture::SetStoredColorSpace(int colorSpace)
{
    StoreAndApply(m_ColorSpace, colorSpace);
}

void Texture::SetUVScale(float x, float y)
{
    m_UVScaleX = x;
    m_UVScaleY = y;
}

void Texture::SetTexelSize(float x, float y)
{
    m_TexelSizeX = x;
    m_TexelSizeY = y;
}

void Texture::NotifyTexEnvUsersMipBias()
{
    if (m_TexEnvUsers != nullptr && s_TextureHooks.setUsersMipBias != nullptr)
        s_TextureHooks.setUsersMipBias(m_TexEnvUsers, m_TextureSettings.m_MipBias);
}

void Texture::UpdateTexEnvUsersSize()
{
    if (m_TexEnvUsers != nullptr && s_TextureHooks.setUsersUVScale != nullptr)
        s_TextureHooks.setUsersUVScale(m_TexEnvUsers, m_UVScaleX, m_UVScaleY);
}

void Texture::DetachAllTexEnvUsers()
{
    void* users = m_TexEnvUsers;
    // Cleared before the hook runs, as the hook frees the list; code called from it then finds no
    // users here.
    m_TexEnvUsers = nullptr;
    if (users != nullptr && s_TextureHooks.detachAllUsers != nullptr)
        s_TextureHooks.detachAllUsers(users);
}

void Texture::SetAnisoLimitsForAll(int mode, bool force)
{
    if (mode == s_TextureSettings.anisotropicMode && !force)
        return;
    s_TextureSettings.anisotropicMode = mode;
    if (mode == 2)
        SetUserAnisoLimits(kForcedMinAniso, kForcedMaxAniso);
    else if (mode == 0)
        SetUserAnisoLimits(1, 1);
    else
        SetUserAnisoLimits(1, 16);
    // Procedural textures are included, since this re-applies settings and unloads nothing.
    ForEachLoadedTexture(true, [](Texture& texture) { texture.ApplySettings(); });
}

int Texture::GetAnisotropicMode()
{
    return s_TextureSettings.anisotropicMode;
}

int Texture::GetMasterTextureLimit()
{
    return s_TextureSettings.masterTextureLimit;
}

void Texture::ReapplyMasterTextureLimit(int limit, bool reload)
{
    if (limit == s_TextureSettings.masterTextureLimit)
        return;
    s_TextureSettings.masterTextureLimit = limit;
    // Without reload the new limit is merely stored; Texture2D::UploadTexture reads it at a
    // texture's next upload.
    if (!reload)
        return;
    ForEachLoadedTexture(false,
                         [](Texture& texture)
                         {
                             // Unforced, so a Texture2D whose data was released for good keeps its
                             // device storage; its ReloadToDevice returns early as well.
                             texture.UnloadFromDevice(false);
                             texture.ReloadToDevice();
                         });
    if (s_TextureHooks.rebuildProceduralMaterials != nullptr)
        s_TextureHooks.rebuildProceduralMaterials(true, true);
    if (s_TextureHooks.refreshAllSprites != nullptr)
        s_TextureHooks.refreshAllSprites();
}

void Texture::ReuploadAllTextures(bool unload, bool reload, bool force)
{
    ForEachLoadedTexture(false,
                         [&](Texture& texture)
                         {
                             if (unload)
                             {
                                 texture.UnloadFromDevice(force);
                                 // Empties the user list before the reload, so a mip bias applied
                                 // by the reload reaches no environment until one attaches again.
                                 texture.DetachAllTexEnvUsers();
                             }
                             if (reload)
                                 texture.ReloadToDevice();
                         });
    if (s_TextureHooks.rebuildProceduralMaterials != nullptr)
        s_TextureHooks.rebuildProceduralMaterials(unload, reload);
    if (s_TextureHooks.refreshAllSprites != nullptr)
        s_TextureHooks.refreshAllSprites();
}

void RegisterClassCallbacks_Texture()
{
    RegisterClassCallbacks(Texture::kClassID, &Texture::RegisterClass, nullptr, nullptr, nullptr);
}
