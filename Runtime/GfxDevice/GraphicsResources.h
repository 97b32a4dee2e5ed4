#pragma once
// Re-creating every graphics resource after a lost context. Textures, shaders and render textures
// live in areas above the device; each registers its part here.

struct GraphicsResourceReloadHooks
{
    void (*reuploadAllTextures)();
    void (*recreateAllGpuPrograms)();
    // The render textures' release; its answer is the reload's.
    bool (*releaseAllRenderTextures)();
};
// Replaces the whole record.
void SetGraphicsResourceReloadHooks(const GraphicsResourceReloadHooks& hooks);
// Each area sets its own part, leaving the others'.
void SetReuploadAllTexturesHook(void (*hook)());
void SetRecreateAllGpuProgramsHook(void (*hook)());
void SetReleaseAllRenderTexturesHook(bool (*hook)());

enum GraphicsResourceReloadFlags
{
    kReloadRenderTextures = 1,
    kReloadGpuPrograms = 2,
    kReloadTextures = 4,
    kReloadAllGraphicsResources = 7,
};
// Textures (value 4), then GPU programs (2), then render textures (1), each when its flag is set
// and its hook registered. True unless the render textures' release answers false.
bool ReloadGraphicsResources(int flags);
