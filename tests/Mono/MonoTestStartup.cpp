// The scripting bridge's tests start the areas they link, lowest first, with the core's probe
// classes; the serialization tests register probes of their own instead
// (StartScriptSerializationRuntime).

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/IMGUI/RegisterIMGUITypes.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/Mono/RegisterMonoTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Physics/Physics2D/Physics2DModule.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Text/RegisterTextTypes.h"
#include "Runtime/UICanvas/UIModule.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                      &RegisterMeshTextureTypes, &RegisterRenderingTypes, &RegisterMeshRenderersTypes,
                      &RegisterTextTypes, &RegisterIMGUITypes, &AddPhysicsModule, &AddPhysics2DModule,
                      &AddAnimationModule, &AddTerrainModule, &RegisterUIModule, &RegisterMonoTypes,
                      &RegisterObjectModelTestProbes});
}
