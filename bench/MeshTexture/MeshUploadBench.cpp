// The first upload of a 65,000-vertex mesh of all six channels through its shared device buffer on
// the OpenGL ES 3.0 device (llvmpipe) against raw GL putting the same bytes into a new vertex and
// index buffer with glBufferData (goal 1.2). Each run starts without a buffer: the mesh's is deleted
// after it (its indices emptied and set again), the peer's buffers likewise, untimed; the device's
// pool may hand the mesh a GL name it recycled, whose storage glBufferData replaces all the same.
// The device keeps no CPU copy of the vertices (after a lost context the mesh uploads them again),
// so both sides move the vertex bytes once; ours also keeps a copy of the indices, from which quads
// are expanded and a lost context rebuilds them.

#include "Platform/Graphics/GLESPlatform.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
constexpr uint32_t kUploadVertices = 65000;
constexpr uint32_t kUploadTriangles = kUploadVertices - 2;

void StartMeshAreas()
{
    StartEngineAreasForBench(
        {&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes, &RegisterMeshTextureTypes});
}

bool AcceptUploadSurface(int)
{
    return true;
}

// A strip of triangles as a list over a fan of positions, every channel filled.
Mesh* MakeUploadMesh(std::vector<uint32_t>& triangles)
{
    std::vector<Vector3f> positions(kUploadVertices), normals(kUploadVertices, Vector3f(0, 0, 1));
    std::vector<Vector4f> tangents(kUploadVertices, Vector4f(1, 0, 0, 1));
    std::vector<Vector2f> uvs(kUploadVertices);
    std::vector<ColorRGBA32> colors(kUploadVertices);
    for (uint32_t v = 0; v < kUploadVertices; ++v)
    {
        positions[v] = Vector3f(float(v % 256) / 128 - 1, float(v / 256) / 128 - 1, 0);
        uvs[v] = Vector2f(float(v % 256) / 256, float(v / 256) / 256);
        colors[v] = ColorRGBA32(uint8_t(v), uint8_t(v >> 8), 0, 255);
    }
    for (uint32_t t = 0; t < kUploadTriangles; ++t)
        triangles.insert(triangles.end(), {t, t + 1, t + 2});
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetVertices(positions.data(), kUploadVertices);
    mesh->SetNormals(normals.data(), kUploadVertices);
    mesh->SetTangents(tangents.data(), kUploadVertices);
    mesh->SetUV(0, uvs.data(), kUploadVertices);
    mesh->SetUV(1, uvs.data(), kUploadVertices);
    mesh->SetColors32(colors.data(), kUploadVertices);
    mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles);
    return mesh;
}

// What a user would write instead: two new buffers, filled once. Not inlined into the loop.
__attribute__((noinline)) void UploadWithGL(const uint8_t* vertices, size_t vertexBytes, const uint8_t* indices,
                                            size_t indexBytes, GLuint names[2])
{
    glGenBuffers(2, names);
    glBindBuffer(GL_ARRAY_BUFFER, names[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes), vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, names[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexBytes), indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void BM_MeshFirstUpload_VsGlBufferData(benchmark::State& state)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    StartMeshAreas();
    GLESContext* context = nullptr;
    if (!InitializeGLESPlatform(kGLESPlatformHeadless, GLESWindowConfig{"", 0, 0}) ||
        (context = GLESContext::Create(kGLESAPI3, nullptr)) == nullptr || !SetCurrentGLESContext(context))
    {
        state.SkipWithError("no OpenGL ES 3.0 context");
        return;
    }
    SetGfxDevicePlatformHooks({AcceptUploadSurface, nullptr, nullptr, nullptr, nullptr});
    if (!CreateGfxDeviceForPlayer(3))
    {
        state.SkipWithError("no OpenGL ES 3.0 device");
        return;
    }
    std::vector<uint32_t> triangles;
    Mesh* mesh = MakeUploadMesh(triangles);
    const VertexData& data = mesh->GetVertexData();
    const std::vector<uint8_t> indices = mesh->GetIndexBuffer();
    const uint32_t none[1] = {};
    GLuint peerNames[2] = {};
    bool peerMade = false;
    PairedSideBySide(
        state, 10, double(kUploadVertices), 1.2,
        [&] { benchmark::DoNotOptimize(mesh->GetSharedVBO(kAllVertexChannelsMask)); },
        [&] {
            UploadWithGL(data.GetDataPointer(), data.GetDataSize(), indices.data(), indices.size(), peerNames);
            peerMade = true;
        },
        [&] {
            glFinish();
            if (peerMade)
            {
                glDeleteBuffers(2, peerNames);
                peerMade = false;
            }
            else
            {
                // No indices delete the buffer; the next request makes a new one.
                mesh->SetTriangles(none, 0, 0, kPrimitiveTriangles);
                mesh->GetSharedVBO(kAllVertexChannelsMask);
                mesh->SetTriangles(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles);
            }
        });
    Object::DeleteObject(mesh);
    DestroyGfxDevice();
    SetGfxDevicePlatformHooks({});
    SetCurrentGLESContext(nullptr);
    GLESContext::Destroy(context);
}
BENCHMARK(BM_MeshFirstUpload_VsGlBufferData)->Unit(benchmark::kMillisecond);
}
