// The native halves of OvrinEngine.Texture.

#include "Managed/Engine/Rendering/Texture.h"
#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace TextureBindings
{
using Managed = ovrinengine::Texture;

// Exposes a texture's size and its sampling settings to scripts, with getters that read the stored
// values and setters that go through the texture's own methods rather than writing the settings
// directly.
int32_t Internal_GetWidth(Managed* texture)
{
    return Self<Texture>(texture).GetDataWidth();
}

int32_t Internal_GetHeight(Managed* texture)
{
    return Self<Texture>(texture).GetDataHeight();
}

ovrinengine::FilterMode get_filterMode(Managed* texture)
{
    // The enum crosses as its plain number, so the managed and engine modes must be numbered
    // alike.
    return static_cast<ovrinengine::FilterMode>(Self<Texture>(texture).GetSettings().m_FilterMode);
}

void set_filterMode(Managed* texture, ovrinengine::FilterMode mode)
{
    Self<Texture>(texture).SetFilterMode(static_cast<int>(mode));
}

int32_t get_anisoLevel(Managed* texture)
{
    return Self<Texture>(texture).GetSettings().m_Aniso;
}

void set_anisoLevel(Managed* texture, int32_t level)
{
    // The level is passed on exactly as the script gave it; any limit is left to the texture.
    Self<Texture>(texture).SetAnisoLevel(level);
}

ovrinengine::TextureWrapMode get_wrapMode(Managed* texture)
{
    return static_cast<ovrinengine::TextureWrapMode>(Self<Texture>(texture).GetSettings().m_WrapMode);
}

void set_wrapMode(Managed* texture, ovrinengine::TextureWrapMode mode)
{
    // Going through the setter lets the texture respond to the change, which a write to m_WrapMode
    // would not.
    Self<Texture>(texture).SetWrapMode(static_cast<int>(mode));
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Internal_GetWidth>(&Internal_GetWidth),
    Bind<Managed::Calls::Internal_GetHeight>(&Internal_GetHeight),
    Bind<Managed::Calls::get_filterMode>(&get_filterMode),
    Bind<Managed::Calls::set_filterMode>(&set_filterMode),
    Bind<Managed::Calls::get_anisoLevel>(&get_anisoLevel),
    Bind<Managed::Calls::set_anisoLevel>(&set_anisoLevel),
    Bind<Managed::Calls::get_wrapMode>(&get_wrapMode),
    Bind<Managed::Calls::set_wrapMode>(&set_wrapMode),
};
}
