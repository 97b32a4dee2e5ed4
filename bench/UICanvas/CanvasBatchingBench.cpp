// The canvas batcher building 1,000 widgets of three materials against a plain loop writing the
// same vertex and index bytes (grouped by material, transformed, tinted, copied); and a canvas's
// update after one colour change against the update after all 1,000 changed.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/UICanvas/Canvas.h"
#include "Runtime/UICanvas/CanvasBatching.h"
#include "Runtime/UICanvas/CanvasManager.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "Runtime/UICanvas/UIModule.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The indices are 16 bits wide. 1,000 quads use vertices 0 to 3,999, and the format would end at
// 16,384 quads.
constexpr int kWidgets = 1000;
constexpr int kMaterials = 3;

// Only native areas are registered: neither benchmark here runs managed code.
void StartCanvasEngine()
{
    StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                              &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes, &RegisterUIModule});
}

// The quad is stored in the widget itself, and the render entries point straight at it, so the
// vector of widgets must neither grow nor go away while they are in use.
struct Widget
{
    UIVertex quad[4];
    Matrix4x4f matrix;
    ColorRGBAf color;
    // Runs from 1 to kMaterials. The plain loop would pass over a widget with any other number and
    // leave the end of its buffers unwritten.
    int32_t material;
};

std::vector<Widget> MakeWidgets()
{
    std::vector<Widget> widgets(kWidgets);
    for (int i = 0; i < kWidgets; ++i)
    {
        Widget& w = widgets[size_t(i)];
        const Vector2f corners[4] = {{0, 0}, {0, 8}, {8, 8}, {8, 0}};
        // The red byte wraps, so widget 300 has red 44. The uvs are only copied by the plain loop,
        // so they need not follow the corners: k of 2 gives (0, 1).
        for (int k = 0; k < 4; ++k)
            w.quad[k] = UIVertex{Vector3f(corners[k].x, corners[k].y, 0), Vector3f(0, 0, -1),
                                 ColorRGBA32(uint8_t(i), 128, 255, 255), Vector2f(float(k & 1), float(k >> 1)),
                                 Vector2f(0, 0), Vector4f(1, 0, 0, -1)};
        w.matrix = Matrix4x4f::identity;
        // Widget 41 stands at (10, 10). Quads of 8 units at steps of 10 never overlap, so drawing
        // them grouped by material gives the same picture as drawing them in order.
        w.matrix.SetTranslate(Vector3f(float(i % 40) * 10.0f, float(i / 40) * 10.0f, 0));
        // The half green makes the tint a real multiplication: a vertex green of 128 becomes about
        // 64.
        w.color = ColorRGBAf(1, 0.5f, 1, 1);
        w.material = 1 + i % kMaterials;
    }
    return widgets;
}

// The peer: what a user would write to batch widgets by material into one vertex and index buffer.
__attribute__((noinline)) void PlainBatch(const std::vector<Widget>& widgets, UIVertex* vertices, uint16_t* indices)
{
    uint32_t written = 0;
    // One pass over all widgets for each material. Within a material the widgets keep their order,
    // 0, 3, 6 and so on, then 1, 4, 7, and the batcher's bytes are held to that order.
    for (int material = 1; material <= kMaterials; ++material)
        for (const Widget& w : widgets)
        {
            if (w.material != material)
                continue;
            const Matrix4x4f& m = w.matrix;
            // The length of the matrix's first column is its scale along x, and dividing by it
            // keeps normals and tangents at unit length when the scale is uniform. At a scale of
            // 2, n is 0.5. A scale near zero takes 1 so as not to divide by it.
            const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
            const float n = length > 0.000001f ? 1.0f / length : 1.0f;
            for (const UIVertex& in : w.quad)
            {
                UIVertex& o = vertices[written];
                o.position = m.MultiplyPoint3(in.position);
                // Directions use only the rotation and scale part of the matrix; its translation,
                // in elements 12 to 14, must not move them.
                o.normal = Vector3f((m[0] * in.normal.x + m[4] * in.normal.y + m[8] * in.normal.z) * n,
                                    (m[1] * in.normal.x + m[5] * in.normal.y + m[9] * in.normal.z) * n,
                                    (m[2] * in.normal.x + m[6] * in.normal.y + m[10] * in.normal.z) * n);
                // Each channel goes to the range 0 to 1, is multiplied by the widget's colour and
                // returns to a byte through the builder's own function, so the rounding cannot
                // differ from it.
                o.color = ColorRGBA32(CanvasBatchBuilder::ColorChannelToByte(in.color.r / 255.0f * w.color.r),
                                      CanvasBatchBuilder::ColorChannelToByte(in.color.g / 255.0f * w.color.g),
                                      CanvasBatchBuilder::ColorChannelToByte(in.color.b / 255.0f * w.color.b),
                                      CanvasBatchBuilder::ColorChannelToByte(in.color.a / 255.0f * w.color.a));
                o.uv0 = in.uv0;
                o.uv1 = in.uv1;
                const Vector3f t((m[0] * in.tangent.x + m[4] * in.tangent.y + m[8] * in.tangent.z) * n,
                                 (m[1] * in.tangent.x + m[5] * in.tangent.y + m[9] * in.tangent.z) * n,
                                 (m[2] * in.tangent.x + m[6] * in.tangent.y + m[10] * in.tangent.z) * n);
                // The tangent's w is a sign and not a direction, so it is carried over as it is.
                o.tangent = Vector4f(t.x, t.y, t.z, in.tangent.w);
                ++written;
            }
            // The four vertices are already counted, so the quad starts at written - 4. The first
            // widget gives 0, 1, 2, 2, 3, 0 and the second 4, 5, 6, 6, 7, 4.
            const uint16_t v = uint16_t(written - 4);
            const uint16_t six[6] = {v, uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 2), uint16_t(v + 3), v};
            std::memcpy(indices, six, sizeof(six));
            indices += 6;
        }
}

void BM_BatchThousandWidgetsOfThreeMaterials_VsPlainLoop(benchmark::State& state)
{
    StartCanvasEngine();
    const std::vector<Widget> widgets = MakeWidgets();
    std::vector<CanvasRenderEntry> entries(kWidgets);
    for (int i = 0; i < kWidgets; ++i)
    {
        const Widget& w = widgets[size_t(i)];
        CanvasRenderEntry& e = entries[size_t(i)];
        // The defaults go in first, since the assignments below set only some of the members.
        InitRenderEntry(e);
        e.material = w.material;
        e.orderIndex = i;
        e.canvasMatrix = w.matrix;
        e.vertices = w.quad;
        e.vertexCount = 4;
        e.color = w.color;
        // The matrix only translates, so the widget's bounds in the canvas are its offset and the
        // quad's 8 by 8 units: (10, 10, 8, 8) for widget 41.
        e.canvasRect = Rectf(w.matrix[12], w.matrix[13], 8, 8);
    }
    // The map lives across the timed calls, so its meshes stay available to each rebuild and are
    // released once at the end.
    CanvasBatchMeshMap map;
    std::vector<UIVertex> plainVertices(4 * kWidgets);
    std::vector<uint16_t> plainIndices(6 * kWidgets);
    PairedSideBySide(
        state, 20, kWidgets, 1.5,
        [&] {
            CanvasBatchBuilder::Rebuild(entries.data(), kWidgets, 1.0f, map);
            KeepValue(map[0].mesh.Get()->GetVertexCount());
        },
        [&] {
            PlainBatch(widgets, plainVertices.data(), plainIndices.data());
            KeepValue(plainVertices.back().position.x);
        });
    const Mesh& mesh = *map[0].mesh.Get();
    const void* batched = mesh.GetVertexData().MakeStrideIterator<UIVertex>(0).GetPointer();
    // The vertex count is tested first because the comparisons after it read that much of the
    // mesh. The factor 2 is the size of a 16-bit index.
    if (mesh.GetVertexCount() != plainVertices.size() ||
        std::memcmp(batched, plainVertices.data(), plainVertices.size() * sizeof(UIVertex)) != 0 ||
        std::memcmp(mesh.GetIndexBuffer().data(), plainIndices.data(), plainIndices.size() * 2) != 0)
        state.SkipWithError("the batcher and the plain loop wrote different bytes");
    // The check above still reads the mesh through a reference, so the meshes are cleared only
    // now.
    CanvasBatchBuilder::ClearBatchMeshes(map);
}
BENCHMARK(BM_BatchThousandWidgetsOfThreeMaterials_VsPlainLoop)->Unit(benchmark::kMicrosecond);

void BM_UpdateAfterOneSetColor_VsAfterAll(benchmark::State& state)
{
    StartCanvasEngine();
    // The list of component names ends with the null pointer.
    GameObject* root = CreateGameObjectWithComponentList("canvas", 0, 0, "RectTransform", "Canvas", nullptr);
    root->Activate();
    Canvas& canvas = *root->QueryComponent<Canvas>();
    Material* material = Material::NewInstance();
    const std::vector<Widget> widgets = MakeWidgets();
    std::vector<CanvasRenderer*> renderers;
    for (const Widget& w : widgets)
    {
        GameObject* element = CreateGameObjectWithComponentList("element", 0, 0, "RectTransform", "CanvasRenderer", nullptr);
        element->QueryComponent<Transform>()->SetParent(root->QueryComponent<Transform>(), kLocalPositionStays);
        // The renderer is given no matrix here, so the widget's place reaches the canvas through
        // its transform.
        element->QueryComponent<Transform>()->SetLocalPosition(w.matrix.GetPosition());
        element->Activate();
        CanvasRenderer* renderer = element->QueryComponent<CanvasRenderer>();
        renderer->SetVertices(w.quad, 4);
        renderer->SetMaterial(material, nullptr);
        renderers.push_back(renderer);
    }
    // The first update takes in all the new renderers, so the timed ones start with nothing
    // pending.
    canvas.Prepare();
    CanvasManager& manager = *GetCanvasManager();
    size_t syncedOne = 0, syncedAll = 0;
    float shade = 0.0f;
    PairedSideBySide(
        state, 20, 1, 0.4,
        [&] {
            shade = shade > 0.5f ? 0.0f : shade + 0.01f;
            renderers[kWidgets / 2]->SetColor(ColorRGBAf(shade, 1, 1, 1));
            // The count is taken between the colour change and Prepare, while the change is still
            // pending. Both sides pay for the count.
            syncedOne = manager.CountDirtyRenderers(&canvas);
            canvas.Prepare();
        },
        [&] {
            shade = shade > 0.5f ? 0.0f : shade + 0.01f;
            for (CanvasRenderer* renderer : renderers)
                renderer->SetColor(ColorRGBAf(shade, 1, 1, 1));
            syncedAll = manager.CountDirtyRenderers(&canvas);
            canvas.Prepare();
        });
    state.counters["synced_after_one"] = double(syncedOne);
    state.counters["synced_after_all"] = double(syncedAll);
    // One change must leave exactly one renderer dirty and a change of all exactly 1,000, or the
    // two timings would not compare what the name says.
    if (syncedOne != 1 || syncedAll != size_t(kWidgets))
        state.SkipWithError("the updates synced other renderers than those changed");
    // The renderers use the material, so they are destroyed with the root before it is deleted.
    DestroyObjectImmediate(root);
    Object::DeleteObject(material);
}
BENCHMARK(BM_UpdateAfterOneSetColor_VsAfterAll)->Unit(benchmark::kMicrosecond);
} // namespace
