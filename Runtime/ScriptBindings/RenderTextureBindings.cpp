// The native halves of OvrinEngine.RenderTexture.

#include "Managed/Engine/Rendering/Texture.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace RenderTextureBindings
{
using Managed = ovrinengine::RenderTexture;

// Answers a script's width and height queries by turning the managed wrapper into its native
// render texture on each call and reading the size from it; nothing is cached, and the list below
// ties both functions to their managed calls.
int32_t Internal_GetWidth(Managed* texture)
{
    return Self<RenderTexture>(texture).GetWidth();
}

int32_t Internal_GetHeight(Managed* texture)
{
    return Self<RenderTexture>(texture).GetHeight();
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Internal_GetWidth>(&Internal_GetWidth),
    Bind<Managed::Calls::Internal_GetHeight>(&Internal_GetHeight),
};
}
