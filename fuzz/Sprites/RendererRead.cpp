// A sprite renderer (on a game object) read from arbitrary bytes as a downloaded bundle's file
// brings it, with a sprite read from the same input over a small texture, woken, then measured and
// drawn on the recording device, alone and in a batch of two: its sprite is the one read with it
// or whatever its stored reference names. No input may crash.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Particles/Sprites/RegisterSpritesTypes.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/Particles/Sprites/SpriteRenderer.h"
#include "Runtime/Rendering/BatchInstance.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"

namespace
{
struct Objects
{
    Texture2D* texture;
    SpriteRenderer* renderer;
};

const Objects& StartOnce()
{
    static ovrintest::FakeGfxDevice device;
    static const Objects objects = [] {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                                     &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                                     &RegisterSpritesTypes});
        SetCurrentGfxDevice(&device);
        Objects made;
        made.texture = CreateObjectFromCode<Texture2D>();
        made.texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 0);
        made.renderer = &fuzzscene::AddTo<SpriteRenderer>(fuzzscene::MakeActive("sprite"));
        return made;
    }();
    device.log.clear();
    return objects;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Objects& objects = StartOnce();
    const uint8_t links = fuzzinput::Take<uint8_t>(data, size);
    Sprite* sprite = CreateObjectFromCode<Sprite>();
    fuzzscene::ReadPiece(*sprite, data, size, 0);
    sprite->GetRenderDataForEdit().texture = PPtr<Texture2D>(objects.texture);
    sprite->GetRenderDataForEdit().uvDirty = true;
    sprite->AfterLoad(0);

    SpriteRenderer& renderer = *objects.renderer;
    fuzzscene::ReadPiece(renderer, data, size, 0);
    if ((links & 1) != 0)
        renderer.SetSprite(PPtr<Sprite>(sprite));
    renderer.UpdateMaterialProperties();
    renderer.UpdateLocalAABB();
    renderer.UpdateTransformInfo();
    uint32_t indices = 0, vertices = 0;
    renderer.GetGeometryCounts(indices, vertices);
    renderer.GetPackedColor((links & 2) != 0);
    VertexChannelAssigns channels;
    channels.sourceMask = channels.targetMask = 1u | (links & 0x1Cu);
    renderer.Render(0, channels);
    BatchInstance instances[2] = {};
    for (BatchInstance& instance : instances)
    {
        instance.worldMatrix.SetIdentity();
        instance.renderer = &renderer;
    }
    SpriteRenderer::RenderBatch(instances, 2, channels);
    renderer.SetSprite(PPtr<Sprite>());
    DestroyObjectImmediate(sprite);
    return 0;
}
