#include "Runtime/PlayerLoop/RegisterPlayerLoopTypes.h"

#include "Runtime/AssetFiles/Preload/PreloadLevelOperation.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"
#include "Runtime/PlayerLoop/Settings/QualitySettings.h"
#include "Runtime/PlayerLoop/Settings/BuiltinResourceManager.h"
#include "Runtime/PlayerLoop/Settings/ResourceManager.h"
#include "Runtime/Rendering/LODGroupManager.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace
{
// The last resort of a dynamic font's glyphs.
Font* BuiltinArialFont()
{
    return dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(Font::kClassID, "Arial.ttf"));
}
} // namespace

void RegisterPlayerLoopTypes()
{
    RegisterQualitySettingsClass();
    RegisterPlayerSettingsClass();
    RegisterResourceManagerClass();
    GetLevelLoadCompletionHooks() = {&CompleteLevelLoad, &CompleteAdditiveLevelLoad, &CompleteMainDataLoad};
    DynamicFontTextureHooks fontHooks = GetDynamicFontTextureHooks();
    fontHooks.builtinFont = BuiltinArialFont;
    SetDynamicFontTextureHooks(fontHooks);
    InstallRenderingFrameSteps();
}

void InstallRenderingFrameSteps()
{
    PlayerLoopEngineSteps& steps = GetPlayerLoopEngineSteps();
    steps.RendererSceneApplyPendingChanges = &RendererSceneApplyPendingChanges;
    steps.UpdateAllRenderers = &UpdateAllRenderers;
    steps.RenderOffscreenCameras = &RenderOffscreenCameras;
    steps.RenderCameras = &RenderCameras;
    steps.IntermediateRenderersClear = &IntermediateRenderersClear;
    steps.TextMeshGarbageCollect = &TextMeshGenerator::GarbageCollect;
    RenderingHooks& hooks = GetRenderingHooks();
    hooks.mobileRenderingPath = [] {
        const PlayerSettings* settings = PeekPlayerSettings();
        return settings != nullptr ? settings->GetMobileRenderingPath() : 1;
    };
    hooks.qualityAntiAliasing = [] {
        const QualitySettings* quality = PeekQualitySettings();
        return quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    };
    hooks.qualityShadows = [] {
        const QualitySettings* quality = PeekQualitySettings();
        return quality != nullptr ? quality->GetCurrent().shadows : 0;
    };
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
