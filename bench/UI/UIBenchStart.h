/*
 * The first call does all the work in a fixed order: console output is redirected, the native
 * types are registered, the script runtime is started, and then the managers are created and put
 * in their slots. Later calls return at once, so a benchmark or a scene can call it before
 * creating its first object.
 */
#pragma once
// The engine areas, the script runtime and the managers the toolkit's benchmarks run on, started
// once per process.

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
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Particles/Sprites/RegisterSpritesTypes.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/Text/RegisterTextTypes.h"
#include "Runtime/UICanvas/UIModule.h"
#include "bench/Support/BenchEngineStart.h"

inline void StartToolkitForBench()
{
    // A static in an inline function is one variable for the whole program, whichever source file
    // calls. It is tested and set without a lock, so calls belong on one thread.
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    SetPrintfHook(DiscardConsoleOutput);
    // The types come before any CreateObjectFromCode below.
    StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                              &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                              &RegisterMeshRenderersTypes, &RegisterSpritesTypes, &RegisterTextTypes, &RegisterIMGUITypes,
                              &RegisterUIModule, &RegisterMonoTypes});
    StartScriptingRuntime();
    MonoManager* manager = CreateObjectFromCode<MonoManager>();
    // The names must be set before AfterLoad, which is given none itself.
    manager->SetAssemblyNames({"OvrinEngine.dll", "OvrinEngine.UI.dll", "UIEventBench.dll"});
    SetGameManagerSlot(kMonoManagerSlot, manager);
    manager->AfterLoad(0);
    SetGameManagerSlot(kTimeManagerSlot, CreateObjectFromCode<TimeManager>());
    SetGameManagerSlot(kDelayedCallManagerSlot, CreateObjectFromCode<DelayedCallManager>());
}
