// A dynamic batch of 1,000 sprites through the OpenGL ES 3.0 device against what a user would write
// in raw GL: each sprite's corners transformed on the CPU by a plain loop into one array of the same
// vertex bytes (position, packed colour, UV), the indices offset into another, both uploaded with
// glBufferData and drawn at once. Both frames end when the GPU is done.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/MeshTexture/Mesh/VertexData.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Particles/Sprites/RegisterSpritesTypes.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/Particles/Sprites/SpriteRenderer.h"
#include "Runtime/Rendering/BatchInstance.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/RawGLBatchBench.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kSprites = 1000;

// One quad of 0.02 units, as a sprite's tight mesh of a small rectangle.
Sprite* MakeQuadSprite()
{
    Sprite* sprite = CreateObjectFromCode<Sprite>();
    SpriteRenderData& data = sprite->GetRenderDataForEdit();
    for (int corner = 0; corner < 4; ++corner)
        data.vertices.push_back({Vector3f(0.02f * float(corner & 1), 0.02f * float(corner >> 1), 0.0f),
                                 Vector2f(float(corner & 1), float(corner >> 1))});
    data.indices = {0, 1, 2, 2, 1, 3};
    return sprite;
}

struct RawPeer
{
    struct Vertex
    {
        float position[3];
        uint32_t color;
        float uv[2];
    };
    RawGLBatchUpload upload{"#version 300 es\nin vec3 p;\nin vec4 c;\nin vec2 t;\nout vec4 v;\n"
                            "void main() { v = c * vec4(t, 1.0, 1.0); gl_Position = vec4(p, 1.0); }\n",
                            "#version 300 es\nprecision mediump float;\nin vec4 v;\nout vec4 o;\n"
                            "void main() { o = v; }\n",
                            {"p", "c", "t"},
                            {{3, GL_FLOAT, GL_FALSE, 0}, {4, GL_UNSIGNED_BYTE, GL_TRUE, 12}, {2, GL_FLOAT, GL_FALSE, 16}},
                            sizeof(Vertex)};
    std::vector<Vertex> written;
    std::vector<uint16_t> joined;
};

// The user's frame: every sprite's corners transformed and packed with its colour into one array,
// its indices offset into another, both uploaded, one draw.
__attribute__((noinline)) void RawFrame(RawPeer& peer, const std::vector<BatchInstance>& instances, const Sprite& sprite,
                                        uint32_t color)
{
    const SpriteRenderData& data = sprite.GetRenderData();
    peer.written.clear();
    peer.joined.clear();
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const Matrix4x4f& m = instances[i].worldMatrix;
        const uint16_t base = uint16_t(peer.written.size());
        for (const SpriteVertex& vertex : data.vertices)
        {
            const Vector3f p = m.MultiplyPoint3(vertex.pos);
            peer.written.push_back({{p.x, p.y, p.z}, color, {vertex.uv.x, vertex.uv.y}});
        }
        for (uint16_t index : data.indices)
            peer.joined.push_back(uint16_t(base + index));
    }
    peer.upload.UploadAndDraw(peer.written.data(), peer.written.size() * sizeof(RawPeer::Vertex), peer.joined.data(),
                              peer.joined.size());
}

void BM_DynamicBatchOf1000Sprites_VsRawGLUpload(benchmark::State& state)
{
    const HeadlessBatchBench bench(state, {&RegisterObjectModelTypes, &RegisterGameManagersTypes,
                                           &RegisterAssetFilesTypes, &RegisterMeshTextureTypes, &RegisterShadersTypes,
                                           &RegisterRenderingTypes, &RegisterSpritesTypes});
    if (!bench.IsReady())
        return;
    Sprite* sprite = MakeQuadSprite();
    std::vector<SpriteRenderer*> renderers;
    std::vector<BatchInstance> instances;
    for (int i = 0; i < kSprites; ++i)
    {
        SpriteRenderer* renderer = CreateObjectFromCode<SpriteRenderer>();
        renderer->SetSprite(PPtr<Sprite>(sprite));
        renderers.push_back(renderer);
        BatchInstance instance{};
        instance.worldMatrix.SetTranslate(Vector3f(-1.0f + 0.002f * float(i), 0.05f * float(i % 20) - 0.5f, 0.0f));
        instance.renderer = renderer;
        instances.push_back(instance);
    }
    VertexChannelAssigns channels;
    channels.Bind(kVertexChannelPosition, 1);
    channels.Bind(kVertexChannelColor, 2);
    channels.Bind(kVertexChannelUV, 3);
    RawPeer peer;
    const uint32_t color = renderers[0]->GetPackedColor();
    PairedSideBySide(
        state, 10, double(kSprites), 1.2,
        [&] {
            SpriteRenderer::RenderBatch(instances.data(), int(instances.size()), channels);
            bench.FinishFrame();
        },
        [&] { RawFrame(peer, instances, *sprite, color); });
    state.counters["batches"] = bench.Device().GetFrameStats().batches;
    for (SpriteRenderer* renderer : renderers)
        Object::DeleteObject(renderer);
    Object::DeleteObject(sprite);
}
BENCHMARK(BM_DynamicBatchOf1000Sprites_VsRawGLUpload)->Unit(benchmark::kMicrosecond);
}
