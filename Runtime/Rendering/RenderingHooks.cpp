/*
 * Answers the rendering's questions about quality, displays and screen through one shared table of
 * function pointers. Each wrapper looks up its entry at every call and either calls it or returns
 * a fallback, so a hook installed or cleared later takes effect at the next call and nothing is
 * cached here.
 */
#include "Runtime/Rendering/RenderingHooks.h"

#include "Runtime/Rendering/RenderManager.h"

RenderingHooks& GetRenderingHooks()
{
    // Built on the first call with every entry null, so installers need no particular start-up
    // order. The reference is to the one table, and writing through it installs a hook.
    static RenderingHooks hooks;
    return hooks;
}

Mesh* RenderingBuiltinMesh(const char* name)
{
    const RenderingHooks& hooks = GetRenderingHooks();
    // Null can mean that no hook is installed or that the hook has no such mesh; callers must
    // handle both alike.
    return hooks.builtinMesh != nullptr ? hooks.builtinMesh(name) : nullptr;
}

int RenderingMobileRenderingPath()
{
    const RenderingHooks& hooks = GetRenderingHooks();
    return hooks.mobileRenderingPath != nullptr ? hooks.mobileRenderingPath() : 1;
}

int RenderingQualityAntiAliasing()
{
    const RenderingHooks& hooks = GetRenderingHooks();
    return hooks.qualityAntiAliasing != nullptr ? hooks.qualityAntiAliasing() : 0;
}

int RenderingQualityShadows()
{
    const RenderingHooks& hooks = GetRenderingHooks();
    return hooks.qualityShadows != nullptr ? hooks.qualityShadows() : 0;
}

int RenderingQualityShadowResolution()
{
    const RenderingHooks& hooks = GetRenderingHooks();
    return hooks.qualityShadowResolution != nullptr ? hooks.qualityShadowResolution() : 0;
}

int RenderingQualityShadowProjection()
{
    const RenderingHooks& hooks = GetRenderingHooks();
    return hooks.qualityShadowProjection != nullptr ? hooks.qualityShadowProjection() : 1;
}

int RenderingQualityShadowCascades()
{
    const RenderingHooks& hooks = GetRenderingHooks();
    // The fallback is 1 and not 0, so that the count without a hook still stands for one cascade.
    return hooks.qualityShadowCascades != nullptr ? hooks.qualityShadowCascades() : 1;
}

bool RenderingQualitySoftParticles()
{
    const RenderingHooks& hooks = GetRenderingHooks();
    // The null test must come first: the short circuit keeps an empty entry from being called.
    return hooks.qualitySoftParticles != nullptr && hooks.qualitySoftParticles();
}

float RenderingQualityShadowDistance()
{
    const RenderingHooks& hooks = GetRenderingHooks();
    return hooks.qualityShadowDistance != nullptr ? hooks.qualityShadowDistance() : 15.0f;
}

int RenderingQualityPixelLightCount()
{
    const RenderingHooks& hooks = GetRenderingHooks();
    return hooks.qualityPixelLightCount != nullptr ? hooks.qualityPixelLightCount() : 0;
}

int RenderingDisplayCount()
{
    const RenderingHooks& hooks = GetRenderingHooks();
    return hooks.displayCount != nullptr ? hooks.displayCount() : 1;
}

bool RenderingIsStereoscopic()
{
    const RenderingHooks& hooks = GetRenderingHooks();
    return hooks.isStereoscopic != nullptr && hooks.isStereoscopic();
}

int RenderingScreenHeight()
{
    const RenderingHooks& hooks = GetRenderingHooks();
    // An installed hook has the last word, even if it returns 0. The window height is asked for
    // only without one, and 0 is the answer when there is no render manager either, so callers
    // should not divide by the result unchecked.
    if (hooks.screenHeight != nullptr)
        return hooks.screenHeight();
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? int(manager->GetWindowRect().height) : 0;
}
