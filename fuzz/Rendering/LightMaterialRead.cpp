// A light (on a game object) and a material (its property sheet and texture environments) read
// from arbitrary bytes as a downloaded bundle's file brings them, woken, then used: the light
// culled for a frame of a camera and asked what it renders, the material's sheet built and every
// stored property read back, its passes, queue and tags asked. No input may crash.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "fuzz/Support/FuzzCull.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"
#include "tests/Support/EngineTestSupport.h"

namespace
{
using fuzzscene::AddTo;
using fuzzscene::MakeActive;
using fuzzscene::ReadPiece;

struct Objects
{
    Camera* camera;
    Light* light;
};

const Objects& StartOnce()
{
    static const Objects objects = [] {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                                     &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes});
        Objects made;
        made.camera = &AddTo<Camera>(MakeActive("camera"));
        made.light = &AddTo<Light>(MakeActive("light"));
        return made;
    }();
    return objects;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Objects& objects = StartOnce();
    Light& light = *objects.light;
    ReadPiece(light, data, size, 0);
    light.IsValidToRender();
    light.GetShadowResolution();
    fuzzscene::Cull(*objects.camera, kCullLightsAndShadows);

    Material* material = CreateObjectFromCode<Material>();
    ReadPiece(*material, data, size, 0);
    material->GetProperties();
    // Copies of the ids: reading a property may add it to the sheet.
    std::vector<int32_t> ids;
    const OvrinPropertySheet& saved = material->GetSavedProperties();
    for (const auto& entry : saved.m_TexEnvs)
        ids.push_back(entry.first);
    for (const auto& entry : saved.m_Floats)
        ids.push_back(entry.first);
    for (const auto& entry : saved.m_Colors)
        ids.push_back(entry.first);
    for (int32_t id : ids)
    {
        material->HasProperty(id);
        material->GetFloat(id);
        material->GetColor(id);
        material->GetTexture(id);
        material->GetTextureOffset(id);
        material->GetTextureScale(id);
    }
    material->GetPassCount();
    material->GetRenderQueue();
    material->GetTag("RenderType", false, "");
    DestroyObjectImmediate(material);
    return 0;
}
