/*
 * Keeps one process-wide record of hooks, all null until registered, and runs those that the
 * caller's flags pick. Passing null to a setter takes that part out of later reloads.
 */
#include "Runtime/GfxDevice/GraphicsResources.h"

namespace
{
GraphicsResourceReloadHooks s_Hooks = {};
}

void SetGraphicsResourceReloadHooks(const GraphicsResourceReloadHooks& hooks)
{
    s_Hooks = hooks;
}

void SetReuploadAllTexturesHook(void (*hook)())
{
    s_Hooks.reuploadAllTextures = hook;
}

void SetRecreateAllGpuProgramsHook(void (*hook)())
{
    s_Hooks.recreateAllGpuPrograms = hook;
}

void SetReleaseAllRenderTexturesHook(bool (*hook)())
{
    s_Hooks.releaseAllRenderTextures = hook;
}

bool ReloadGraphicsResources(int flags)
{
    if ((flags & kReloadTextures) && s_Hooks.reuploadAllTextures != nullptr)
        s_Hooks.reuploadAllTextures();
    if ((flags & kReloadGpuPrograms) && s_Hooks.recreateAllGpuPrograms != nullptr)
        s_Hooks.recreateAllGpuPrograms();
    // With the flag clear or no hook set, the reload counts as done: flags 6 answer true.
    if ((flags & kReloadRenderTextures) && s_Hooks.releaseAllRenderTextures != nullptr)
        return s_Hooks.releaseAllRenderTextures();
    return true;
}
