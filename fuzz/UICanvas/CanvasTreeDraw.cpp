// Canvas trees built from arbitrary bytes (render modes, nesting and override sorting, renderers
// with any vertex count and any floats, NaN and infinities included, materials, masks, canvas
// groups with any alpha), drawn by the canvas manager on the recording device, changed (vertices
// set again, objects moved, disabled or destroyed) and drawn again. No input may crash, and every
// batched mesh stays under 65,536 vertices with no index past its vertices. Slow per input by
// nature (a few thousand a second): an input makes up to 24 objects and draws up to nine frames,
// each sorting and batching the whole tree again.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasGroup.h"
#include "Runtime/UICanvas/CanvasManager.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "Runtime/UICanvas/RectTransform.h"
#include "Runtime/UICanvas/UIModule.h"
#include "fuzz/Support/FuzzInput.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kMaxNodes = 24;
constexpr int kMaxVertices = 70000;

struct Node
{
    int32_t gameObject = 0;
    int32_t renderer = 0;
};

// Every batched mesh of the canvas and of those drawn inside it keeps its promises.
void CheckBatches(Canvas& canvas, int depth)
{
    fuzzinput::Require(depth < 64);
    for (const auto& [index, record] : canvas.GetBatches())
    {
        fuzzinput::Require(record.subMeshMaterials.size() == record.subMeshSkip.size());
        fuzzinput::Require(record.subMeshMaterials.size() == record.subMeshProperties.size());
        if (record.mesh.Get() == nullptr)
            continue;
        const Mesh& mesh = *record.mesh.Get();
        fuzzinput::Require(mesh.GetVertexCount() < 65536);
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(mesh.GetIndexBuffer().data());
        for (uint32_t i = 0; i < mesh.GetIndexCount(); ++i)
            fuzzinput::Require(indices[i] < mesh.GetVertexCount());
    }
    for (Canvas* nested : canvas.GetNestedCanvases())
        CheckBatches(*nested, depth + 1);
}

void DrawFrame()
{
    CanvasManager& manager = *GetCanvasManager();
    manager.UpdateCanvasRectTransforms();
    manager.UpdateCameraCanvasPlacement();
    manager.EmitWorldCanvases();
    manager.EmitCameraCanvases();
    manager.RenderOverlays();
    IntermediateRenderersClear();
    for (Canvas* canvas : manager.GetCanvases())
        CheckBatches(*canvas, 0);
}

float TakeFloat(const uint8_t*& data, size_t& size)
{
    // Small integers often, any bits (NaN and infinities among them) when asked.
    const uint8_t kind = fuzzinput::Take<uint8_t>(data, size);
    if ((kind & 0x80) != 0)
        return fuzzinput::Take<float>(data, size);
    return float(int(kind) - 64);
}

void SetVertices(CanvasRenderer& renderer, const uint8_t*& data, size_t& size)
{
    const uint8_t shape = fuzzinput::Take<uint8_t>(data, size);
    int count = fuzzinput::Take<uint8_t>(data, size);
    if (shape == 0xFF)
        count = int(fuzzinput::Take<uint16_t>(data, size)) * 2 % kMaxVertices; // past one mesh's limit
    static std::vector<UIVertex> vertices;
    vertices.assign(size_t(count), UIVertex{});
    const float left = TakeFloat(data, size), bottom = TakeFloat(data, size);
    const float width = TakeFloat(data, size), height = TakeFloat(data, size);
    const ColorRGBA32 color(fuzzinput::Take<uint8_t>(data, size), 200, 100, fuzzinput::Take<uint8_t>(data, size));
    for (int v = 0; v < count; ++v)
    {
        UIVertex& vertex = vertices[size_t(v)];
        vertex.position = Vector3f(left + ((v & 2) ? width : 0), bottom + (((v + 1) & 2) ? height : 0), 0);
        vertex.normal = Vector3f(0, 0, -1);
        vertex.color = color;
        vertex.tangent = Vector4f(1, 0, 0, -1);
    }
    renderer.SetVertices(vertices.data(), count);
}
template <class T> T* Add(GameObject& gameObject)
{
    std::string error;
    return static_cast<T*>(AddComponentChecked(gameObject, T::kClassID, nullptr, error));
}

ovrintest::FakeGfxDevice* s_Device = nullptr;
// A plain array: a vector freed at exit would leave the materials unreferenced for the leak check.
Material* s_Materials[3] = {};
} // namespace

// Before the first input, so that what lives for the whole run is not counted as an input's leak.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetPrintfHook(DiscardConsoleOutput);
    ovrintest::StartEngineAreas({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                                 &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                                 &RegisterUIModule});
    s_Device = new ovrintest::FakeGfxDevice();
    SetCurrentGfxDevice(s_Device);
    Fragmora::InitializeGlobals();
    for (Material*& material : s_Materials)
        material = Material::NewInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Material* const* materials = s_Materials;
    s_Device->log.clear();

    std::vector<Node> nodes;
    const int count = 1 + fuzzinput::Take<uint8_t>(data, size) % kMaxNodes;
    for (int i = 0; i < count; ++i)
    {
        const uint8_t kind = fuzzinput::Take<uint8_t>(data, size);
        const uint8_t parentChoice = fuzzinput::Take<uint8_t>(data, size);
        GameObject* gameObject = CreateGameObjectWithComponentList("ui", 0, 0, "RectTransform", nullptr);
        Node node{gameObject->GetInstanceID(), 0};
        if (i > 0 && parentChoice % 4 != 0)
        {
            GameObject* parent = ResolveInstanceIDAs<GameObject>(nodes[parentChoice % nodes.size()].gameObject);
            gameObject->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>(), kLocalPositionStays);
        }
        if ((kind & 1) != 0)
            if (Canvas* canvas = Add<Canvas>(*gameObject))
            {
                canvas->SetRenderMode(RenderMode((kind >> 1) % 3));
                canvas->SetOverrideSorting((kind & 0x8) != 0);
                canvas->SetSortingOrder(int16_t(int8_t(fuzzinput::Take<uint8_t>(data, size))));
                canvas->SetScaleFactor(TakeFloat(data, size));
            }
        if ((kind & 0x10) != 0)
            if (CanvasGroup* group = Add<CanvasGroup>(*gameObject))
                group->SetAlpha(TakeFloat(data, size) / 32.0f);
        if ((kind & 0x20) != 0)
            if (CanvasRenderer* renderer = Add<CanvasRenderer>(*gameObject))
            {
                node.renderer = renderer->GetInstanceID();
                SetVertices(*renderer, data, size);
                const uint8_t material = fuzzinput::Take<uint8_t>(data, size);
                renderer->SetMaterial(material % 4 != 0 ? materials[material % 4 - 1] : nullptr, nullptr);
                renderer->SetIsMask((kind & 0x40) != 0);
                renderer->SetColor(ColorRGBAf(TakeFloat(data, size), 1, 1, TakeFloat(data, size) / 64.0f));
            }
        gameObject->Activate();
        nodes.push_back(node);
    }
    DrawFrame();

    // Changes between frames, each followed by a frame; every object is looked up again.
    const int changes = fuzzinput::Take<uint8_t>(data, size) % 8;
    for (int c = 0; c < changes; ++c)
    {
        const uint8_t what = fuzzinput::Take<uint8_t>(data, size);
        Node& node = nodes[fuzzinput::Take<uint8_t>(data, size) % nodes.size()];
        GameObject* gameObject = ResolveInstanceIDAs<GameObject>(node.gameObject);
        if (gameObject == nullptr)
            continue;
        switch (what % 5)
        {
        case 0:
            if (auto* renderer = ResolveInstanceIDAs<CanvasRenderer>(node.renderer))
            {
                gameObject->SetActive((what & 0x10) != 0);
                SetVertices(*renderer, data, size);
            }
            break;
        case 1:
        {
            GameObject* other =
                ResolveInstanceIDAs<GameObject>(nodes[fuzzinput::Take<uint8_t>(data, size) % nodes.size()].gameObject);
            if (other != nullptr && other != gameObject)
                gameObject->QueryComponent<Transform>()->SetParent(other->QueryComponent<Transform>(), kLocalPositionStays);
            break;
        }
        case 2:
            if (Canvas* canvas = gameObject->QueryComponent<Canvas>())
                canvas->SetEnabled(!canvas->GetEnabled());
            break;
        case 3:
            if (Canvas* canvas = gameObject->QueryComponent<Canvas>())
                DestroyObjectImmediate(canvas);
            break;
        default:
            DestroyObjectImmediate(gameObject);
            break;
        }
        DrawFrame();
    }
    for (const Node& node : nodes)
        if (GameObject* gameObject = ResolveInstanceIDAs<GameObject>(node.gameObject))
            DestroyObjectImmediate(gameObject);
    DrawFrame();
    return 0;
}
