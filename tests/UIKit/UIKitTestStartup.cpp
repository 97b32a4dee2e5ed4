// The UI kit's tests start the areas they link, lowest first (the physics module for the UI camera's
// raycasts, the animation module for the animation player's legacy animations, the canvas module for
// rect transforms replacing a widget's transform), with the core's probe classes.

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/IMGUI/RegisterIMGUITypes.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/Mono/RegisterMonoTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Particles/Sprites/RegisterSpritesTypes.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/Text/RegisterTextTypes.h"
#include "Runtime/UICanvas/UIModule.h"
#include "tests/Support/EngineTestSupport.h"

void ovrintest::StartEngineForTests()
{
    StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                      &RegisterMeshTextureTypes, &AddAudioModule, &RegisterShadersTypes, &RegisterRenderingTypes,
                      &RegisterMeshRenderersTypes, &RegisterSpritesTypes, &AddAnimationModule, &RegisterTextTypes, &RegisterUIModule,
                      &RegisterIMGUITypes, &AddPhysicsModule, &RegisterMonoTypes,
                      &RegisterObjectModelTestProbes});
}
