// A camera, a renderer, an LOD group, the scene settings (with whatever occlusion data the bytes
// hold) and an occlusion portal read from arbitrary bytes through the asset reader, woken, and a
// frame culled with and without occlusion. No input may crash, read outside the tome or leave
// more behind than the next input replaces.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/LODGroup.h"
#include "Runtime/Rendering/LightProbes.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/OcclusionPortal.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/SceneSettings.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "fuzz/Support/FuzzCull.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"
#include "tests/Support/EngineTestSupport.h"

#include <cstdlib>

namespace
{
using fuzzscene::AddTo;
using fuzzscene::Cull;
using fuzzscene::MakeActive;
using fuzzscene::ReadPiece;

struct Objects
{
    Camera* camera;
    MeshRenderer* renderer;
    LODGroup* group;
    OcclusionPortal* portal;
    SceneSettings* settings;
    LightmapSettings* lightmaps;
    LightProbes* probes;
};

const Objects& StartOnce()
{
    static const Objects objects = [] {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                                     &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                                     &RegisterMeshRenderersTypes});
        Objects made;
        made.camera = &AddTo<Camera>(MakeActive("camera"));
        GameObject& drawn = MakeActive("drawn");
        drawn.FindTransform()->SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
        made.renderer = &AddTo<MeshRenderer>(drawn);
        made.group = &AddTo<LODGroup>(MakeActive("group"));
        made.portal = &AddTo<OcclusionPortal>(MakeActive("portal"));
        made.settings = CreateObjectFromCode<SceneSettings>();
        SetGameManagerSlot(kSceneSettingsSlot, made.settings);
        made.lightmaps = CreateObjectFromCode<LightmapSettings>();
        SetGameManagerSlot(kLightmapSettingsSlot, made.lightmaps);
        made.probes = CreateObjectFromCode<LightProbes>();
        return made;
    }();
    return objects;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Objects& objects = StartOnce();
    ReadPiece(*objects.camera, data, size);
    ReadPiece(*objects.renderer, data, size);
    ReadPiece(*objects.group, data, size);
    ReadPiece(*objects.settings, data, size);
    ReadPiece(*objects.portal, data, size);
    UpdateAllRenderers();
    RendererSceneApplyPendingChanges();
    Cull(*objects.camera, kCullLightsAndShadows | kCullWithOcclusion);
    Cull(*objects.camera, kCullLightsAndShadows | kCullEvenWhenDisabled);
    // Whatever the camera and renderer read, the renderer stays listed at most once.
    fuzzinput::Require(GetRendererScene().GetNodeCount() <= 1 + GetRendererScene().GetCoveredCount());

    // Stored probes with any cells and neighbours: the walk ends, on a cell whose probes exist.
    ReadPiece(*objects.lightmaps, data, size);
    ReadPiece(*objects.probes, data, size);
    float coefficients[27], weights[4], extrusion = 0.0f;
    int cell = fuzzinput::Take<int8_t>(data, size);
    const Vector3f position(fuzzinput::Take<float>(data, size), fuzzinput::Take<float>(data, size),
                            fuzzinput::Take<float>(data, size));
    objects.probes->GetInterpolatedProbe(position, objects.renderer, coefficients, cell, weights, extrusion);
    return 0;
}
