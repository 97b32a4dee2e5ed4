// CPU skinning of 10,000 four-bone vertices with normals and tangents (the skinning job as the
// device runs it) against the same work written as a plain GLM loop over the same bytes; the bytes
// moved per second are reported beside memcpy's.

#include "Runtime/MeshTexture/Mesh/MeshSkinning.h"
#include "bench/Support/BenchRatio.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int kVertices = 10000;
constexpr int kBones = 32;
constexpr int kStride = 40; // position, normal, tangent

struct Influence
{
    float weight[4];
    int32_t bone[4];
};

struct SkinData
{
    std::vector<float> vertices = std::vector<float>(size_t(kVertices) * kStride / 4);
    std::vector<Influence> influences = std::vector<Influence>(kVertices);
    alignas(64) float matrices[kBones * 16];
    SkinData()
    {
        for (size_t i = 0; i < vertices.size(); ++i)
            vertices[i] = float(i % 17) * 0.125f - 1.0f;
        for (int v = 0; v < kVertices; ++v)
            influences[size_t(v)] = {{0.4f, 0.3f, 0.2f, 0.1f}, {v % kBones, (v * 7) % kBones, (v * 13) % kBones, 3}};
        for (int b = 0; b < kBones; ++b)
        {
            const glm::mat4 m = glm::rotate(glm::mat4(1.0f), 0.1f * float(b), glm::vec3(0.3f, 1.0f, 0.2f));
            std::memcpy(matrices + b * 16, glm::value_ptr(m), 64);
        }
    }
};

// What a user would write: blend the four glm matrices, transform position, normal and tangent.
__attribute__((noinline)) void SkinWithGlm(const float* source, const Influence* influences, const glm::mat4* bones,
                                           float* out, int count)
{
    for (int v = 0; v < count; ++v, source += kStride / 4, out += kStride / 4)
    {
        const Influence& in = influences[v];
        const glm::mat4 m = bones[in.bone[0]] * in.weight[0] + bones[in.bone[1]] * in.weight[1] +
                            bones[in.bone[2]] * in.weight[2] + bones[in.bone[3]] * in.weight[3];
        const glm::vec4 p = m * glm::vec4(source[0], source[1], source[2], 1.0f);
        const glm::vec4 n = m * glm::vec4(source[3], source[4], source[5], 0.0f);
        const glm::vec4 t = m * glm::vec4(source[6], source[7], source[8], 0.0f);
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
        out[3] = n.x, out[4] = n.y, out[5] = n.z;
        out[6] = t.x, out[7] = t.y, out[8] = t.z, out[9] = source[9];
    }
}

void BM_SkinFourBonesPosNormalTangent_VsGlmLoop(benchmark::State& state)
{
    SkinData data;
    std::vector<uint8_t> ours(size_t(kVertices) * kStride), peer(ours.size());
    glm::mat4 bones[kBones];
    std::memcpy(bones, data.matrices, sizeof data.matrices);
    SkinMeshInfo job;
    job.bonesPerVertex = 4;
    job.influences = data.influences.data();
    job.boneCount = kBones;
    job.inVertices = reinterpret_cast<const uint8_t*>(data.vertices.data());
    job.outVertices = ours.data();
    job.inStride = job.outStride = kStride;
    job.normalOffset = 12;
    job.tangentOffset = 24;
    job.skinNormals = job.skinTangents = true;
    job.vertexCount = kVertices;
    job.boneMatrices = data.matrices;
    // The job goes through the function pointer the device calls, as on a worker.
    JobFunction volatile run = &DeformSkinnedMeshJob;
    PairedSideBySide(
        state, 20, kVertices, 1.2,
        [&] {
            run(&job);
            benchmark::DoNotOptimize(ours.data());
        },
        [&] {
            SkinWithGlm(data.vertices.data(), data.influences.data(), bones, reinterpret_cast<float*>(peer.data()),
                        kVertices);
            benchmark::DoNotOptimize(peer.data());
        });
    // Bytes read and written per vertex, against memcpy of the same vertex bytes.
    const double bytesPerVertex = 2.0 * kStride + sizeof(Influence);
    const double memcpySeconds = SecondsOf([&] {
        for (int i = 0; i < 20; ++i)
        {
            std::memcpy(peer.data(), data.vertices.data(), ours.size());
            benchmark::DoNotOptimize(peer.data());
        }
    }) / 20;
    state.counters["ours_GBps"] = state.counters["ours_ns"] > 0 ? bytesPerVertex / state.counters["ours_ns"] : 0;
    state.counters["memcpy_GBps"] = memcpySeconds > 0 ? 2.0 * double(ours.size()) / memcpySeconds / 1e9 : 0;
}
BENCHMARK(BM_SkinFourBonesPosNormalTangent_VsGlmLoop);
}
