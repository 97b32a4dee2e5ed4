/*
 * Connects the rendering classes to the rest of the engine at start-up. It installs hooks through
 * which texture code can reach the window and the current camera, then runs the registration
 * function of one class after another. The hooks capture nothing and look the render manager up on
 * each call, so they can be installed before a manager exists and keep working if it is replaced.
 */
#include "Runtime/Rendering/RegisterRenderingTypes.h"

#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/Flare.h"
#include "Runtime/Rendering/FlareLayer.h"
#include "Runtime/Rendering/GraphicsSettings.h"
#include "Runtime/Rendering/Halo.h"
#include "Runtime/Rendering/HaloLayer.h"
#include "Runtime/Rendering/HaloManager.h"
#include "Runtime/Rendering/LODGroup.h"
#include "Runtime/Rendering/LensFlare.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightProbeGroup.h"
#include "Runtime/Rendering/LightProbes.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/OcclusionArea.h"
#include "Runtime/Rendering/OcclusionPortal.h"
#include "Runtime/Rendering/Pipeline.h"
#include "Runtime/Rendering/Projector.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/SceneSettings.h"
#include "Runtime/Rendering/Skybox.h"
#include "Runtime/Rendering/WindZone.h"

namespace
{
// What render textures and their pool ask of cameras and the window.
void InstallRenderTextureHooks()
{
    TextureHooks& hooks = GetTextureHooks();
    // Without a render manager the viewport stays as it was.
    hooks.setBackBufferViewport = []
    {
        if (const RenderManager* manager = GetRenderManagerPtr())
            ApplyPixelRectAsViewport(manager->GetWindowRect());
    };
    hooks.currentCameraPixelSize = [](int& width, int& height)
    {
        const RenderManager* manager = GetRenderManagerPtr();
        const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
        // On false, width and height have not been written, so a caller has to test the result
        // before using them.
        if (camera == nullptr)
            return false;
        // The camera's rectangle may have fractional edges; the size reported is that of the
        // rounded rectangle.
        const RectInt rect = RoundRectToIntRect(camera->ComputePixelRect());
        width = rect.width;
        height = rect.height;
        return true;
    };
}
}

void RegisterRenderingTypes()
{
    InstallRenderTextureHooks();
    RegisterClassCallbacks_Pipeline();
    RegisterClassCallbacks_Camera();
    RegisterClassCallbacks_Renderer();
    RegisterClassCallbacks_SceneSettings();
    RegisterClassCallbacks_GraphicsSettings();
    RegisterClassCallbacks_OcclusionPortal();
    RegisterClassCallbacks_Skybox();
    RegisterClassCallbacks_RenderSettings();
    RegisterClassCallbacks_Light();
    // This also hands over the function that records Projector's renamed fields, so data with the
    // older names depends on this call.
    RegisterClassCallbacks_Projector();
    RegisterClassCallbacks_Flare();
    RegisterClassCallbacks_Halo();
    RegisterClassCallbacks_LensFlare();
    RegisterClassCallbacks_FlareLayer();
    RegisterClassCallbacks_HaloLayer();
    RegisterClassCallbacks_HaloManager();
    RegisterClassCallbacks_LightmapSettings();
    RegisterClassCallbacks_WindZone();
    RegisterClassCallbacks_OcclusionArea();
    RegisterClassCallbacks_LightProbes();
    RegisterClassCallbacks_LODGroup();
    RegisterClassCallbacks_LightProbeGroup();
}
