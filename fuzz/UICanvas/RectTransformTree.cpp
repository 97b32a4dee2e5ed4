// A tree of rect transforms and canvas groups read from arbitrary bytes as loading reads them, then
// driven with input-chosen values (NaN and infinities included): setters, size changes, outside
// moves, re-parenting with and without the world placement, the screen-point test, pixel snapping
// and the group alphas. No input may crash, leak or leave an alpha outside [0, 1].
// Slow per input by nature (about ten thousand a second): up to eight game objects with their rect
// transforms and canvas groups are made, read, woken and destroyed, and each of up to 32 steps lays
// out again the subtree below the rect it changes, telling every component of the change.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Particles/Sprites/RegisterSpritesTypes.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/UICanvas/CanvasGroup.h"
#include "Runtime/UICanvas/RectTransform.h"
#include "Runtime/UICanvas/RectTransformUtility.h"
#include "Runtime/UICanvas/UIModule.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"
#include "tests/Support/EngineTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int kMaxElements = 8;

// Mostly small values, with the edges a loaded file can hold.
float TakeValue(const uint8_t*& data, size_t& size)
{
    const uint8_t kind = fuzzinput::Take<uint8_t>(data, size);
    switch (kind % 8)
    {
    case 0:
        return std::numeric_limits<float>::quiet_NaN();
    case 1:
        return std::numeric_limits<float>::infinity() * (kind & 0x80 ? -1.0f : 1.0f);
    case 2:
        return fuzzinput::Take<float>(data, size);
    default:
        return float(int(fuzzinput::Take<int8_t>(data, size))) * 0.25f;
    }
}
Vector2f TakeVector(const uint8_t*& data, size_t& size)
{
    const float x = TakeValue(data, size);
    return Vector2f(x, TakeValue(data, size));
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = []
    {
        SetPrintfHook(DiscardConsoleOutput);
        ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes,
                                     &RegisterAssetFilesTypes, &RegisterMeshTextureTypes, &RegisterShadersTypes,
                                     &RegisterRenderingTypes, &RegisterMeshRenderersTypes, &RegisterSpritesTypes,
                                     &RegisterUIModule});
        return true;
    }();
    (void)started;

    // The elements: each under one made before it (or a root), its rect transform read from the input,
    // and a canvas group on some.
    const int count = 1 + fuzzinput::Take<uint8_t>(data, size) % kMaxElements;
    GameObject* objects[kMaxElements] = {};
    RectTransform* rects[kMaxElements] = {};
    for (int i = 0; i < count; ++i)
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        RectTransform& rect = fuzzscene::AddTo<RectTransform>(*gameObject);
        const uint8_t shape = fuzzinput::Take<uint8_t>(data, size);
        if (i > 0)
            rect.SetParent(rects[shape % i], (shape & 0x80) != 0 ? kWorldPositionStays : kLocalPositionStays);
        fuzzscene::ReadPiece(rect, data, size);
        if ((shape & 0x40) != 0)
            fuzzscene::ReadPiece(fuzzscene::AddTo<CanvasGroup>(*gameObject), data, size);
        gameObject->Activate();
        objects[i] = gameObject;
        rects[i] = &rect;
    }

    // Steps chosen by the input. Every element lives to the end: nothing here destroys one.
    for (int step = 0; step < 32 && size > 0; ++step)
    {
        const uint8_t op = fuzzinput::Take<uint8_t>(data, size);
        RectTransform& rect = *rects[(op >> 4) % count];
        switch (op % 10)
        {
        case 0:
            rect.SetAnchorMin(TakeVector(data, size));
            break;
        case 1:
            rect.SetAnchorMax(TakeVector(data, size));
            break;
        case 2:
            rect.SetSizeDelta(TakeVector(data, size));
            break;
        case 3:
            rect.SetPivot(TakeVector(data, size));
            break;
        case 4:
            rect.SetAnchoredPosition(TakeVector(data, size));
            break;
        case 5:
        {
            const Vector2f moved = TakeVector(data, size);
            rect.SetLocalPosition(Vector3f(moved.x, moved.y, TakeValue(data, size)));
            break;
        }
        case 6:
        {
            const uint8_t target = fuzzinput::Take<uint8_t>(data, size);
            Transform* parent = target % (count + 1) == 0 ? nullptr : rects[target % (count + 1) - 1];
            rect.SetParent(parent, (target & 0x80) != 0 ? kWorldPositionStays : kLocalPositionStays);
            break;
        }
        case 7:
        {
            const Vector2f point = TakeVector(data, size);
            (void)RectangleContainsScreenPoint(&rect, point, nullptr);
            break;
        }
        case 8:
        {
            const CanvasPixelGrid grid{false, TakeValue(data, size), rects[0]};
            const Vector2f point = TakeVector(data, size);
            (void)PixelAdjustPoint(point, &rect, &grid);
            (void)PixelAdjustRect(&rect, &grid);
            break;
        }
        default:
        {
            const float alpha = MultiplyCanvasGroupAlphas(&rect, nullptr);
            fuzzinput::Require(alpha >= 0.0f && alpha <= 1.0f);
            break;
        }
        }
    }
    for (int i = 0; i < count; ++i)
        if (CanvasGroup* group = objects[i]->QueryComponent<CanvasGroup>())
            fuzzinput::Require(group->GetAlpha() >= 0.0f && group->GetAlpha() <= 1.0f);
    // Destroying one takes its subtree along, whatever the steps made of the tree.
    int32_t ids[kMaxElements];
    for (int i = 0; i < count; ++i)
        ids[i] = objects[i]->GetInstanceID();
    for (int i = 0; i < count; ++i)
        if (GameObject* gameObject = StillAlive<GameObject>(ids[i]))
            DestroyObjectImmediate(gameObject);
    return 0;
}
