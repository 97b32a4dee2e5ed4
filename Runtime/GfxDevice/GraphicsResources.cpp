#include "Runtime/GfxDevice/GraphicsResources.h"

namespace
{
GraphicsResourceReloadHooks s_Hooks = {};
}

void SetGraphicsResourceReloadHooks(const GraphicsResourceReloadHooks& hooks)
{
    s_Hooks = hooks;
}

bool ReloadGraphicsResources(int flags)
{
    if ((flags & kReloadTextures) && s_Hooks.reuploadAllTextures != nullptr)
        s_Hooks.reuploadAllTextures();
    if ((flags & kReloadGpuPrograms) && s_Hooks.recreateAllGpuPrograms != nullptr)
        s_Hooks.recreateAllGpuPrograms();
    if ((flags & kReloadRenderTextures) && s_Hooks.releaseAllRenderTextures != nullptr)
        return s_Hooks.releaseAllRenderTextures();
    return true;
}
