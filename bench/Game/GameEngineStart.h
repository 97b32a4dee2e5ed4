#pragma once
// The engine for the game's frame benchmarks, once per process: the areas the game's behaviours
// and the benchmarks' scenes need (the first start of the process registers them, a later one
// nothing), the script runtime with the engine API, the kits' and the game's assemblies, the clock
// at a fixed step and the delayed calls (coroutines wait there).

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/IMGUI/RegisterIMGUITypes.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/RegisterMonoTypes.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Particles/Sprites/RegisterSpritesTypes.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/Text/RegisterTextTypes.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/FrameScriptsStart.h"

#include <string>
#include <vector>

// extraAssemblies: a benchmark's own, after the game's.
inline void StartGameEngineForBench(float frameSeconds, const std::vector<std::string>& extraAssemblies = {})
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                              &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                              &RegisterMeshRenderersTypes, &RegisterSpritesTypes, &RegisterTextTypes, &RegisterIMGUITypes,
                              &RegisterMonoTypes});
    std::vector<std::string> assemblies{"OvrinEngine.dll", "UIKit.dll", "BoneKit.dll", "Game.dll"};
    assemblies.insert(assemblies.end(), extraAssemblies.begin(), extraAssemblies.end());
    StartFrameScriptsForBench(std::move(assemblies));
    GetTimeManager().SetFixedFrameStep(frameSeconds);
}
