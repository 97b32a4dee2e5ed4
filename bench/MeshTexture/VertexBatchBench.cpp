// The batch transform of 300-vertex meshes (positions, normals, uvs interleaved) against the same
// work written as a GLM loop.

#include "Runtime/MeshTexture/Mesh/VertexData.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "bench/Support/BenchRatio.h"

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kVertices = 300;
constexpr uint32_t kStride = 32; // position, normal, uv

struct Source
{
    std::vector<float> vertices = std::vector<float>(kVertices * kStride / 4);
    Source()
    {
        for (size_t i = 0; i < vertices.size(); ++i)
            vertices[i] = float(i % 13) * 0.25f - 1.0f;
    }
    uint8_t* At(size_t offset) { return reinterpret_cast<uint8_t*>(vertices.data()) + offset; }
};

__attribute__((noinline)) void TransformWithGlm(const float* source, float* out, const glm::mat4& matrix, uint32_t count)
{
    const glm::mat3 turn(matrix);
    for (uint32_t v = 0; v < count; ++v, source += kStride / 4, out += kStride / 4)
    {
        const glm::vec4 p = matrix * glm::vec4(source[0], source[1], source[2], 1.0f);
        const glm::vec3 n = turn * glm::vec3(source[3], source[4], source[5]);
        out[0] = p.x;
        out[1] = p.y;
        out[2] = p.z;
        out[3] = n.x;
        out[4] = n.y;
        out[5] = n.z;
        out[6] = source[6];
        out[7] = source[7];
    }
}

void BM_TransformVerticesForBatch_VsGlmLoop(benchmark::State& state)
{
    Source source;
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.2f, 0.3f, -0.1f, 1)), Vector3f(1, 1, 1));
    const glm::mat4 glmMatrix = glm::make_mat4(matrix.GetPtr());
    std::vector<uint8_t> ours(kVertices * kStride + 64), peer(kVertices * kStride + 64);
    PairedSideBySide(
        state, 20, kVertices, 1.2,
        [&] {
            TransformVerticesForBatch(StrideIterator<Vector3f>(source.At(0), kStride),
                                      StrideIterator<Vector3f>(source.At(12), kStride), StrideIterator<uint32_t>(),
                                      StrideIterator<Vector2f>(source.At(24), kStride), StrideIterator<Vector2f>(),
                                      StrideIterator<Vector4f>(), ours.data(), matrix, kVertices, false);
            benchmark::DoNotOptimize(ours.data());
        },
        [&] {
            TransformWithGlm(source.vertices.data(), reinterpret_cast<float*>(peer.data()), glmMatrix, kVertices);
            benchmark::DoNotOptimize(peer.data());
        });
}
BENCHMARK(BM_TransformVerticesForBatch_VsGlmLoop);
}
