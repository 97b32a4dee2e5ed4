// A dynamic batch of 100 small mesh renderers through the OpenGL ES 3.0 device against what a user
// would write in raw GL: the same vertices transformed on the CPU by a plain loop into one buffer,
// uploaded with glBufferData and drawn at once. Both frames end when the GPU is done.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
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
constexpr int kMeshes = 100;
constexpr uint32_t kGridSide = 6; // 36 vertices, 150 indices each

// Builds a flat grid in the z = 0 plane, 0.05 on a side, with every normal along +z. The caller
// deletes the mesh.
Mesh* MakeSmallGrid()
{
    std::vector<Vector3f> positions, normals;
    for (uint32_t y = 0; y < kGridSide; ++y)
        for (uint32_t x = 0; x < kGridSide; ++x)
        {
            positions.emplace_back(0.01f * float(x), 0.01f * float(y), 0.0f);
            normals.emplace_back(0.0f, 0.0f, 1.0f);
        }
    std::vector<uint32_t> triangles;
    for (uint32_t y = 0; y + 1 < kGridSide; ++y)
        for (uint32_t x = 0; x + 1 < kGridSide; ++x)
        {
            // c is the cell's corner with the lowest x and y. For x = 2, y = 1 it is 8, and the
            // triangles are 8, 14, 15 and 8, 15, 9. The 25 cells give the 150 indices.
            const uint32_t c = y * kGridSide + x;
            triangles.insert(triangles.end(), {c, c + kGridSide, c + kGridSide + 1, c, c + kGridSide + 1, c + 1});
        }
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    mesh->SetNormals(normals.data(), uint32_t(normals.size()));
    mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles);
    return mesh;
}

struct RawPeer
{
    // Position and normal are interleaved as three floats each, the normal at byte 12 of a 24-byte
    // vertex. RawFrame must append its six floats in this order. The normal is passed on to the
    // colour, which keeps attribute n active.
    RawGLBatchUpload upload{"#version 300 es\nin vec3 p;\nin vec3 n;\nout vec3 v;\n"
                            "void main() { v = n; gl_Position = vec4(p, 1.0); }\n",
                            "#version 300 es\nprecision mediump float;\nin vec3 v;\nout vec4 c;\n"
                            "void main() { c = vec4(v, 1.0); }\n",
                            {"p", "n"},
                            {{3, GL_FLOAT, GL_FALSE, 0}, {3, GL_FLOAT, GL_FALSE, 12}},
                            24};
    // Kept from frame to frame, so that the peer pays for growing its arrays in the first frame
    // and then reuses their capacity.
    std::vector<float> transformed;
    std::vector<uint16_t> joined;
};

// The user's frame: every mesh's positions and normals transformed into one array, its indices
// offset into another, both uploaded, one draw.
__attribute__((noinline)) void RawFrame(RawPeer& peer, const std::vector<BatchInstance>& instances, const Mesh& mesh)
{
    const VertexData& data = mesh.GetVertexData();
    const StrideIterator<Vector3f> positions = data.MakeStrideIterator<Vector3f>(kVertexChannelPosition);
    const StrideIterator<Vector3f> normals = data.MakeStrideIterator<Vector3f>(kVertexChannelNormal);
    const uint32_t count = mesh.GetVertexCount();
    // The index bytes are read as 16-bit values, which holds for the small mesh built above.
    const uint16_t* indices = reinterpret_cast<const uint16_t*>(mesh.GetIndexBuffer().data());
    const uint32_t indexCount = mesh.GetIndexCount();
    peer.transformed.clear();
    peer.joined.clear();
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const Matrix4x4f& m = instances[i].worldMatrix;
        // Fresh copies of the iterators for each instance, since the vertex loop advances them and
        // the next instance must start at the first vertex again.
        StrideIterator<Vector3f> p = positions, n = normals;
        for (uint32_t v = 0; v < count; ++v, ++p, ++n)
        {
            // Positions and normals need different calls: a translation moves a point but must
            // leave a direction as it is.
            const Vector3f wp = m.MultiplyPoint3(*p), wn = m.MultiplyVector3(*n);
            peer.transformed.insert(peer.transformed.end(), {wp.x, wp.y, wp.z, wn.x, wn.y, wn.z});
        }
        for (uint32_t k = 0; k < indexCount; ++k)
            peer.joined.push_back(uint16_t(indices[k] + i * count));
    }
    // The vertex size is passed in bytes, four per float: 3600 vertices * 6 * 4 = 86,400. The
    // indices are passed as a count, 15,000.
    peer.upload.UploadAndDraw(peer.transformed.data(), peer.transformed.size() * 4, peer.joined.data(),
                              peer.joined.size());
}

void BM_DynamicBatchOf100Meshes_VsRawGLUploads(benchmark::State& state)
{
    const HeadlessBatchBench bench(state, {&RegisterObjectModelTypes, &RegisterGameManagersTypes,
                                           &RegisterAssetFilesTypes, &RegisterMeshTextureTypes, &RegisterShadersTypes,
                                           &RegisterRenderingTypes, &RegisterMeshRenderersTypes});
    // Returns before any object is created, so there is nothing to clean up on this path.
    if (!bench.IsReady())
        return;
    BuildSettings* settings = CreateObjectFromCode<BuildSettings>();
    // The switch is set and the settings are placed in their slot before the first RenderBatch, so
    // that the batch is drawn with dynamic batching allowed.
    settings->enableDynamicBatching = true;
    SetGameManagerSlot(kBuildSettingsSlot, settings);
    Mesh* mesh = MakeSmallGrid();
    std::vector<MeshRenderer*> renderers;
    std::vector<BatchInstance> instances;
    for (int i = 0; i < kMeshes; ++i)
    {
        MeshRenderer* renderer = CreateObjectFromCode<MeshRenderer>();
        // All 100 renderers share the one mesh; they differ in their instance's matrix.
        renderer->SetCachedMesh(PPtr<Mesh>(mesh));
        renderers.push_back(renderer);
        BatchInstance instance{};
        // Spreads the instances in x and over three heights: instance 4 goes to x = -0.92, y = 0,
        // and the heights repeat as -0.5, 0, 0.5.
        instance.worldMatrix.SetTranslate(Vector3f(-1.0f + 0.02f * float(i), 0.5f * float(i % 3) - 0.5f, 0.0f));
        instance.renderer = renderer;
        instances.push_back(instance);
    }
    VertexChannelAssigns channels;
    // Position and normal are the two channels bound, the same data the raw side transforms and
    // uploads.
    channels.Bind(kVertexChannelPosition, 1);
    channels.Bind(kVertexChannelNormal, 2);
    RawPeer peer;
    PairedSideBySide(
        state, 10, double(kMeshes), 1.2,
        [&] {
            MeshRenderer::RenderBatch(instances.data(), int(instances.size()), channels);
            // Part of the timed work: without it the time could end while the GPU is still
            // drawing.
            bench.FinishFrame();
        },
        [&] { RawFrame(peer, instances, *mesh); });
    // The device's batch count goes into the output beside the times, so a reader can see how the
    // instances were grouped.
    state.counters["batches"] = bench.Device().GetFrameStats().batches;
    // The renderers go before the mesh they refer to, and the slot is cleared before its settings
    // object is deleted, so that it doesn't keep a pointer to a dead object.
    for (MeshRenderer* renderer : renderers)
        Object::DeleteObject(renderer);
    Object::DeleteObject(mesh);
    SetGameManagerSlot(kBuildSettingsSlot, nullptr);
    Object::DeleteObject(settings);
}
BENCHMARK(BM_DynamicBatchOf100Meshes_VsRawGLUploads)->Unit(benchmark::kMicrosecond);
}
