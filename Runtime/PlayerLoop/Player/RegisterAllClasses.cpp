// The engine's composition: every area's registration, lowest layer first, and the fixed list of
// engine modules. The only place that knows every area.

#include "Runtime/PlayerLoop/Player/RegisterAllClasses.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/Particles/Sprites/RegisterSpritesTypes.h"
#include "Runtime/Text/RegisterTextTypes.h"
#include "Runtime/IMGUI/RegisterIMGUITypes.h"
#include "Runtime/Particles/RegisterParticlesTypes.h"
#include "Runtime/Networking/RegisterNetworkingTypes.h"
#include "Runtime/Procedural/RegisterProceduralTypes.h"
#include "Runtime/Mono/RegisterMonoTypes.h"
#include "Runtime/PlayerLoop/RegisterPlayerLoopTypes.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/NavMesh/NavMeshModule.h"
#include "Runtime/Physics/Physics2D/Physics2DModule.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/UICanvas/UIModule.h"

// Brings the engine's areas together at start-up: one function calls the areas' registration
// functions in turn, and the other adds the modules. The collector is only handed over as a
// pointer at first; the module classes follow in the last call, after the areas. The player loop's
// registration comes last among the areas because it writes callbacks into tables that belong to
// rendering, text, particles and others. A new area gets its call here, placed after the areas it
// builds on.
void RegisterAllClassCallbacks()
{
    // Before anything may ask for the modules: the core's table is filled from here.
    SetEngineModuleCollector(&CollectEngineModules);
    RegisterObjectModelTypes();
    RegisterGameManagersTypes();
    RegisterAssetFilesTypes();
    RegisterMeshTextureTypes();
    RegisterShadersTypes();
    RegisterRenderingTypes();
    RegisterMeshRenderersTypes();
    RegisterSpritesTypes();
    RegisterTextTypes();
    RegisterIMGUITypes();
    RegisterParticlesTypes();
    RegisterNetworkingTypes();
    RegisterProceduralTypes();
    RegisterMonoTypes();
    RegisterPlayerLoopTypes();
    InitializeModules(nullptr);
}

// Reached through the pointer given to SetEngineModuleCollector, not called directly by the
// registration above. The modules are added in the order of these calls, so a new module's place
// in the list is a decision, not a detail.
void CollectEngineModules()
{
    AddNavMeshModule();
    AddAnimationModule();
    AddPhysicsModule();
    AddTerrainModule();
    AddPhysics2DModule();
    AddAudioModule();
    RegisterUIModule();
}
