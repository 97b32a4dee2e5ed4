// The tween kit's tests start the areas they link, lowest first, with the core's probe classes.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/IMGUI/RegisterIMGUITypes.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/Mono/RegisterMonoTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/Text/RegisterTextTypes.h"
#include "Runtime/UICanvas/UIModule.h"
#include "tests/Support/EngineTestSupport.h"

// StartKitOnce calls this before it starts the script runtime and creates the managers. Its static
// flag lets this happen once in a process.
void ovrintest::StartEngineForTests()
{
    // The order of the list matters: the object model leads, and the test probes follow the
    // engine's own areas. A further area belongs after those it builds on.
    StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                      &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                      &RegisterMeshRenderersTypes, &RegisterTextTypes, &RegisterUIModule, &RegisterIMGUITypes, &RegisterMonoTypes,
                      &RegisterObjectModelTestProbes});
}
