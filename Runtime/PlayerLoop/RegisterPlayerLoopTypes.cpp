/*
 * Connects the player loop, the settings and the resource managers to the rest of the engine by
 * filling shared tables of callbacks. Registration covers three classes first, then installs the
 * callbacks, with helper functions for the rendering, canvas, physics, audio and resource groups.
 * Many callbacks look up their manager or settings only when they run, so they can be installed
 * before those exist, and they answer with a fallback or do nothing while those are missing.
 * Several functions write different fields of the same tables, so a change here must set single
 * fields and not replace a table others have filled.
 */
#include "Runtime/PlayerLoop/RegisterPlayerLoopTypes.h"

#include "Runtime/Animation/Legacy/AnimationManager.h"
#include "Runtime/Animation/StateMachine/AnimatorManager.h"
#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Mono/ScriptingHooks.h"
#include "Runtime/ObjectModel/BaseClasses/BuiltinResourceLookup.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"
#include "Runtime/PlayerLoop/Settings/QualitySettings.h"
#include "Runtime/PlayerLoop/Settings/BuiltinResourceManager.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Rendering/LODGroupManager.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/ScriptBindings/ResourceTableHooks.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasManager.h"

namespace
{
// The last resort of a dynamic font's glyphs.
Font* BuiltinArialFont()
{
    // The checked cast gives null when the resource is missing or is not a font, so the caller has
    // to handle null.
    return dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(Font::kClassID, "Arial.ttf"));
}

Shader* LoadBuiltinShaderResource(const char* name)
{
    // The cast is unchecked and relies on the lookup having been made with the shader class's ID.
    return static_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::kClassID, name));
}

// A repaint's clip change: the viewport over the whole target, the clip's pixel projection, and
// the clip rectangle for the GUI's drawing.
void LoadGUIClipForRepaint(const Matrix4x4f& guiMatrix, const GUIClipEntry& top, const Rectf& visibleRect)
{
    // Without a device there is nothing to set up, and the clip rectangle is not passed on either.
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    // The size comes from the active render texture if there is one, otherwise from the screen.
    // With neither it stays 0 by 0. The viewport and the projection below must use the same size,
    // or the GUI's pixels would not line up with the target.
    float width = 0, height = 0;
    if (const RenderTexture* target = device->GetActiveRenderTexture())
        width = static_cast<float>(target->GetWidth()), height = static_cast<float>(target->GetHeight());
    else if (const ScreenManager* screen = GetScreenManager())
        width = static_cast<float>(screen->GetWidth()), height = static_cast<float>(screen->GetHeight());
    ApplyPixelRectAsViewport(Rectf(0, 0, width, height));
    device->SetProjectionMatrix(BuildGUIPixelProjection(guiMatrix, top, width, height));
    // The GUI matrix already went into the projection, so the view must be identity; a view matrix
    // left by a camera would move the GUI.
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetViewMatrix(identity.GetPtr());
    // The GUI's drawing may have installed no clip function; the viewport and matrices are set all
    // the same.
    if (const auto setClipRect = GetGUIDrawingHooks().setClipRect)
        setClipRect(visibleRect);
}
// What scripts' Resources read of the resource table and the built-in resources.
void InstallResourceTableHooks()
{
    // Scripts receive instance IDs here, not object pointers. The two listing callbacks append to
    // the caller's vector without clearing it, and leave it untouched while there is no resource
    // manager.
    ResourceTableHooks& hooks = GetResourceTableHooks();
    hooks.resourcesInPath = [](const std::string& path, std::vector<int32_t>& instanceIDs) {
        // The lookup returns a pair of iterators, first and one past the last, so a path with no
        // resources runs the loop zero times.
        if (const ResourceManager* manager = GetResourceManager())
            for (auto [entry, end] = manager->GetResourcesInPath(path); entry != end; ++entry)
                instanceIDs.push_back(entry->second.GetInstanceID());
    };
    hooks.allResources = [](std::vector<std::pair<std::string, int32_t>>& entries) {
        // Walks the whole table and keeps each path beside its ID, where the lookup by path
        // returns the IDs alone.
        if (const ResourceManager* manager = GetResourceManager())
            for (auto [entry, end] = manager->GetAllResources(); entry != end; ++entry)
                entries.emplace_back(entry->first, entry->second.GetInstanceID());
    };
    hooks.preloadDependencies = [](int32_t instanceID) {
        if (const ResourceManager* manager = GetResourceManager())
            manager->PreloadDependencies(instanceID);
    };
    hooks.builtinResource = [](int classID, const char* name) {
        return GetBuiltinResourceManager().GetResource(classID, name);
    };
}
} // namespace

void RegisterPlayerLoopTypes()
{
    // The classes this area registers itself; the rest of the function only installs callbacks.
    RegisterQualitySettingsClass();
    RegisterPlayerSettingsClass();
    RegisterResourceManagerClass();
    // Filled by position: the level, the additive level and the main data completion, in the order
    // of the struct's fields. Swapping two of them could still compile and would finish a load
    // with the wrong steps.
    GetLevelLoadCompletionHooks() = {&CompleteLevelLoad, &CompleteAdditiveLevelLoad, &CompleteMainDataLoad};
    // The manager is fetched inside the callback, so each lookup asks the current one and none is
    // needed at registration.
    SetBuiltinResourceLookup([](int classID, const char* name) {
        return GetBuiltinResourceManager().GetResource(classID, name);
    });
    // The quality levels' texture settings go to every loaded texture; textures upload in the
    // player's colour space.
    QualitySettingsTargets& quality = GetQualitySettingsTargets();
    // Only these two fields are set here; InstallRenderingFrameSteps sets the level-of-detail
    // fields of the same table.
    quality.SetGlobalAnisotropicLimits = &Texture::SetGlobalAnisotropicLimits;
    quality.ReapplyMasterTextureLimit = &Texture::ReapplyMasterTextureLimit;
    GetTextureHooks().activeColorSpace = &GetActiveColorSpace;
    // Works on a copy and writes it back, so hooks already installed by others keep their values.
    // Starting from an empty struct would drop them.
    DynamicFontTextureHooks fontHooks = GetDynamicFontTextureHooks();
    fontHooks.builtinFont = BuiltinArialFont;
    fontHooks.builtinResourcesGeneration = [] { return GetBuiltinResourceManager().GetGeneration(); };
    SetDynamicFontTextureHooks(fontHooks);
    InstallRenderingFrameSteps();
    // The shaders' default shader comes from the default resources; listed shaders reset each frame.
    SetBuiltinShaderLoader(&LoadBuiltinShaderResource);
    GetPlayerLoopEngineSteps().DeleteAllParsedShaders = &Shader::DeleteAllParsedShaders;
    PlayerLoopEngineSteps& steps = GetPlayerLoopEngineSteps();
    // Does nothing on frames where no substance system exists.
    steps.SubstanceUpdate = [] {
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->Update(false);
    };
    steps.GUIEventDispatch = &GUIEventDispatcher;
    // The GUI manager is reached by reference with no null check, here and in the repaint step, so
    // it must exist by the time the loop runs these steps.
    steps.GUIEventWasUsed = [] { return GetGUIManager().GetMouseUsed(); };
    steps.SendMouseEvents = &InvokeSendMouseEvents;
    steps.GUISendRepaintEvent = [] { GetGUIManager().SendRepaintEvent(); };
    steps.GUIEventQueueClear = [] { GetGUIEventQueue().Clear(); };
    SetGUIClipRepaintHook(&LoadGUIClipForRepaint);
    InstallResourceTableHooks();
    InstallCanvasFrameHooks();
    InstallPhysicsFrameHooks();
    // The legacy animation manager runs in each fixed step and in the frame; it picks its list by
    // the time manager's fixed-step flag.
    GetPlayerLoopModuleHooks().AnimationUpdate = &AnimationManager::Update;
    // The animator manager's passes: controller then write-back, in each fixed step and in the frame.
    GetPlayerLoopModuleHooks().AnimatorFixedUpdatePass2 = &AnimatorFixedWriteBackHook;
    GetPlayerLoopModuleHooks().AnimatorUpdatePass2 = &AnimatorWriteBackHook;
    GetPlayerLoopModuleHooks().AnimatorUpdatePass1 = &AnimatorControllerHook;
    GetPlayerLoopModuleHooks().AnimatorFixedUpdatePass1 = &AnimatorFixedControllerHook;
    // The navigation manager fills its slot while it exists (from its class's initialisation to its
    // clean-up).
    SetNavMeshUpdateHookSlot(&GetPlayerLoopModuleHooks().NavMeshUpdate);
    InstallAudioSessionSettings();
}

void InstallAudioSessionSettings()
{
    // The audio session starts with the player settings' two switches (false, false without them).
    SetAudioSessionSettingsHook([] {
        AudioSessionSettings settings;
        // Read when the hook runs, so the switches reflect the settings at that moment and not
        // those at registration.
        if (const PlayerSettings* player = PeekPlayerSettings())
        {
            settings.prepareForRecording = player->prepareIOSForRecording;
            settings.overrideIPodMusic = player->overrideIPodMusic;
        }
        return settings;
    });
}

void InstallCanvasFrameHooks()
{
    // The canvas manager's six points of the frame (each does nothing without a manager), and the
    // screen the root canvases cover.
    PlayerLoopModuleHooks& hooks = GetPlayerLoopModuleHooks();
    // These six are plain static functions, so the loop can call them with no canvas manager at
    // hand.
    hooks.CanvasUpdateRectTransforms = &CanvasManager::CanvasRectHook;
    hooks.CanvasCameraPlacementUpdate = &CanvasManager::CameraPlacementHook;
    hooks.CanvasWillRenderCanvases = &CanvasManager::WillRenderHook;
    hooks.CanvasWorldSpacePass = &CanvasManager::WorldCanvasHook;
    hooks.CanvasCameraSpacePass = &CanvasManager::CameraCanvasHook;
    hooks.CanvasOverlayRender = &CanvasManager::OverlayRenderHook;
    // This one goes into the rendering table, not the loop's, because it is called for a single
    // camera and not at a fixed point of the frame.
    GetRenderingHooks().addCanvasesForScriptCamera = [](Camera& camera) {
        if (CanvasManager* manager = GetCanvasManager())
            manager->RenderForCamera(camera);
    };
    CanvasScreenHooks& screen = GetCanvasScreenHooks();
    // Falls back to the render manager's window when there is no screen manager, with the fraction
    // cut off by the conversion to int. The height below must follow the same rule, or the two
    // could describe different surfaces.
    screen.screenWidth = [] {
        const ScreenManager* manager = GetScreenManager();
        return manager != nullptr ? manager->GetWidth() : int(RenderManagerInstance().GetWindowRect().width);
    };
    screen.screenHeight = [] {
        const ScreenManager* manager = GetScreenManager();
        return manager != nullptr ? manager->GetHeight() : int(RenderManagerInstance().GetWindowRect().height);
    };
}

void InstallPhysicsFrameHooks()
{
    // The entries are copied as they stand now. A physics entry changed after this call would not
    // reach the loop, unlike the callbacks elsewhere that look things up when they run.
    const PhysicsLoopEntries& physics = GetPhysicsLoopEntries();
    PlayerLoopModuleHooks& hooks = GetPlayerLoopModuleHooks();
    hooks.PhysicsFixedUpdate = physics.fixedUpdate;
    hooks.PhysicsInterpolate = physics.interpolate;
    // The names differ on the two sides: the loop's zero time step entry is the physics side's
    // paused simulation, and restoring body poses below is its reset of interpolations.
    hooks.PhysicsZeroTimeStep = physics.simulatePaused;
    hooks.PhysicsClothUpdate = physics.clothUpdate;
    hooks.PhysicsRestoreBodyPoses = physics.resetInterpolations;
    // 2D physics supplies just the fixed update and the interpolation.
    const Physics2DLoopEntries& physics2D = GetPhysics2DLoopEntries();
    hooks.Physics2DFixedUpdate = physics2D.fixedUpdate;
    hooks.Physics2DInterpolate = physics2D.interpolate;
}

void InstallRenderingFrameSteps()
{
    // The same table RegisterPlayerLoopTypes goes on to fill after this call; the two set
    // different fields, so neither undoes the other.
    PlayerLoopEngineSteps& steps = GetPlayerLoopEngineSteps();
    steps.RendererSceneApplyPendingChanges = &RendererSceneApplyPendingChanges;
    steps.ParticleSystemBeginUpdateAll = [] { ParticleSystem::BeginUpdateAll(); };
    steps.ParticleSystemEndUpdateAll = [] { ParticleSystem::EndUpdateAll(); };
    steps.ParticleEmitterUpdateAll = [] { ParticleEmitter::UpdateAllEmitters(); };
    steps.UpdateAllRenderers = &UpdateAllRenderers;
    steps.RenderOffscreenCameras = &RenderOffscreenCameras;
    steps.RenderCameras = &RenderCameras;
    steps.IntermediateRenderersClear = &IntermediateRenderersClear;
    steps.TextMeshGarbageCollect = &TextMeshGenerator::GarbageCollect;
    // The frame count is chosen by the loop and passed through unchanged.
    steps.RenderBufferGarbageCollect = [](int frames) { GetRenderBufferManager().GarbageCollect(frames); };
    steps.UpdateAllSkinning = &SkinnedMeshRenderer::UpdateAllSkinning;
    // Asked through a callback so that skinning follows the current quality level: after a switch
    // of level, the next call returns the new number. Without quality settings it is 4.
    GetSkinningSettingsHooks().qualityBlendWeights = [] {
        const QualitySettings* quality = PeekQualitySettings();
        return quality != nullptr ? quality->GetCurrent().blendWeights : 4;
    };
    // Needs both the settings and their switch, so GPU skinning is off while no player settings
    // are loaded.
    GetSkinningSettingsHooks().gpuSkinning = [] {
        const PlayerSettings* settings = PeekPlayerSettings();
        return settings != nullptr && settings->gpuSkinning;
    };
    RenderingHooks& hooks = GetRenderingHooks();
    // From here on the renderer pulls its settings through callbacks. Each has its own fallback
    // for missing settings, so rendering can ask at any time without a null check of its own.
    hooks.mobileRenderingPath = [] {
        const PlayerSettings* settings = PeekPlayerSettings();
        return settings != nullptr ? settings->GetMobileRenderingPath() : 1;
    };
    hooks.builtinMesh = [](const char* name) {
        // Null when the name is missing or the resource is not a mesh.
        return dynamic_cast<Mesh*>(GetBuiltinResourceManager().GetResource(43, name));
    };
    hooks.isStereoscopic = [] {
        const ScreenManager* screen = GetScreenManager();
        // The null test comes first, so no screen manager counts as not stereoscopic.
        return screen != nullptr && screen->IsStereoscopic();
    };
    // Without quality settings this and the next two, shadows and shadow resolution, report 0.
    hooks.qualityAntiAliasing = [] {
        const QualitySettings* quality = PeekQualitySettings();
        return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    };
    hooks.qualityShadows = [] {
        const QualitySettings* quality = PeekQualitySettings();
        return quality != nullptr ? quality->GetCurrent().shadows : 0;
    };
    hooks.qualityShadowResolution = [] {
        const QualitySettings* quality = PeekQualitySettings();
        return quality != nullptr ? quality->GetCurrent().shadowResolution : 0;
    };
    hooks.qualityShadowProjection = [] {
        const QualitySettings* quality = PeekQualitySettings();
        return quality != nullptr ? quality->GetCurrent().shadowProjection : 1;
    };
    // The fallback is 1 and not 0, so the count stays usable as a number of cascades.
    hooks.qualityShadowCascades = [] {
        const QualitySettings* quality = PeekQualitySettings();
        return quality != nullptr ? quality->GetCurrent().shadowCascades : 1;
    };
    hooks.qualitySoftParticles = [] {
        const QualitySettings* quality = PeekQualitySettings();
        return quality != nullptr && quality->GetCurrent().softParticles;
    };
    // The fallback distance of 15 is a float like the setting, which keeps both branches of the
    // conditional the same type.
    hooks.qualityShadowDistance = [] {
        const QualitySettings* quality = PeekQualitySettings();
        return quality != nullptr ? quality->GetCurrent().shadowDistance : 15.0f;
    };
    hooks.qualityPixelLightCount = [] {
        const QualitySettings* quality = PeekQualitySettings();
        return quality != nullptr ? quality->GetCurrent().pixelLightCount : 0;
    };
    // Belongs to the particle system's table, but follows the same pattern: the current level's
    // budget, or 4 without quality settings.
    GetParticleSystemHooks().particleRaycastBudget = [] {
        const QualitySettings* quality = PeekQualitySettings();
        return quality != nullptr ? quality->GetCurrent().particleRaycastBudget : 4;
    };
    // The opposite direction from the callbacks above: here the quality settings push a value out
    // instead of being asked for it. A value pushed while there is no LOD group manager is
    // dropped, not remembered, so a manager created later has to be given it again.
    QualitySettingsTargets& targets = GetQualitySettingsTargets();
    targets.SetLODBias = [](float bias) {
        if (LODGroupManager* manager = GetLODGroupManagerPtr())
            manager->SetLODBias(bias);
    };
    targets.SetMaximumLODLevel = [](int level) {
        if (LODGroupManager* manager = GetLODGroupManagerPtr())
            manager->SetMaximumLODLevel(level);
    };
}
