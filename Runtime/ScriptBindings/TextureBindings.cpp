// The native halves of OvrinEngine.Texture.

#include "Managed/Engine/Texture.h"
#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace TextureBindings
{
using Managed = ovrinengine::Texture;

int32_t Internal_GetWidth(Managed* texture)
{
    return Self<Texture>(texture).GetDataWidth();
}

int32_t Internal_GetHeight(Managed* texture)
{
    return Self<Texture>(texture).GetDataHeight();
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Internal_GetWidth>(&Internal_GetWidth),
    Bind<Managed::Calls::Internal_GetHeight>(&Internal_GetHeight),
};
}
