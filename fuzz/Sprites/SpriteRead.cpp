// A sprite read from arbitrary bytes through the asset reader and woken, over a texture of input-chosen size
// and pixels, then asked for its UVs and bounds and traced into outlines with input-chosen settings. No input
// may crash, read outside the texture or loop without end.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Particles/Sprites/Polygon2D.h"
#include "Runtime/Particles/Sprites/RegisterSpritesTypes.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"
#include "tests/Support/EngineTestSupport.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = []
    {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes,
                                     &RegisterAssetFilesTypes, &RegisterMeshTextureTypes,
                                     &RegisterShadersTypes, &RegisterRenderingTypes, &RegisterSpritesTypes});
        return true;
    }();
    (void)started;
    // A texture of up to 64 × 64 pixels from the input.
    const int width = 1 + fuzzinput::Take<uint8_t>(data, size) % 64;
    const int height = 1 + fuzzinput::Take<uint8_t>(data, size) % 64;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0);
    const size_t bytes = size_t(width) * size_t(height) * 4;
    const size_t taken = bytes < size ? bytes : size;
    std::memcpy(texture->GetRawImageData(), data, taken);
    data += taken;
    size -= taken;

    Sprite* sprite = CreateObjectFromCode<Sprite>();
    fuzzscene::ReadPiece(*sprite, data, size);
    sprite->GetRenderDataForEdit().texture = PPtr<Texture2D>(texture);
    sprite->GetRenderDataForEdit().uvDirty = true;
    sprite->AfterLoad(0);
    sprite->GetOuterUV();
    sprite->GetInnerUV();
    sprite->ComputeBounds();

    Polygon2D polygon;
    const float detail = float(int(fuzzinput::Take<uint8_t>(data, size)) - 32) / 128.0f;
    const uint8_t tolerance = fuzzinput::Take<uint8_t>(data, size);
    const bool holes = (fuzzinput::Take<uint8_t>(data, size) & 1) != 0;
    const int extrude = int(fuzzinput::Take<uint8_t>(data, size)) - 16;
    sprite->GenerateOutline(detail, tolerance, holes, polygon, extrude);
    for (int i = 0; i < polygon.GetPathCount(); ++i)
        fuzzinput::Require(polygon.GetPath(i).Size() <= uint32_t(4 * (width + 2) * (height + 2)));
    DestroyObjectImmediate(sprite);
    DestroyObjectImmediate(texture);
    return 0;
}
