// Quaternion and matrix products of the math layer against the same products in GLM.

#include "Runtime/ObjectModel/Math/BatchTransforms.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Times matrix and quaternion products by running one templated loop over either engine or GLM
// values. The GLM inputs are converted from the engine's own arrays before the loop starts, so
// both sides multiply the same numbers. A further benchmark times the batch routine that takes a
// root and two matrix arrays in one call.
constexpr int kCount = 256;

std::vector<Matrix4x4f> MakeMatrices()
{
    std::vector<Matrix4x4f> matrices(kCount);
    // The quaternion's last part stays 1 before normalising, so its length is never zero.
    for (int i = 0; i < kCount; ++i)
        matrices[i].SetTRS(Vector3f(float(i), 1, 2), Normalize(Quaternionf(0.1f * i, 0.3f, -0.2f, 1)),
                           Vector3f(1, 2, 0.5f));
    return matrices;
}

std::vector<Quaternionf> MakeRotations()
{
    std::vector<Quaternionf> rotations(kCount);
    for (int i = 0; i < kCount; ++i)
        rotations[i] = Normalize(Quaternionf(0.1f * i, 0.3f, -0.2f, 1));
    return rotations;
}

// kCount products of a[i] with a[kCount - 1 - i] per iteration.
template <class Value>
void RunProducts(benchmark::State& state, const std::vector<Value>& a)
{
    std::vector<Value> out(kCount);
    for (auto _ : state)
    {
        // Pairs run from opposite ends, 0 with 255 and 1 with 254. Results go to a separate array,
        // so every iteration multiplies unchanged inputs.
        for (int i = 0; i < kCount; ++i)
            out[i] = a[i] * a[kCount - 1 - i];
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the stored products as read, so it cannot drop the writes.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void MatrixProduct(benchmark::State& state)
{
    RunProducts(state, MakeMatrices());
}
BENCHMARK(MatrixProduct);

void MatrixProductGlm(benchmark::State& state)
{
    std::vector<glm::mat4> matrices;
    for (const Matrix4x4f& m : MakeMatrices())
        matrices.push_back(glm::make_mat4(m.GetPtr()));
    RunProducts(state, matrices);
}
BENCHMARK(MatrixProductGlm);

void QuaternionProduct(benchmark::State& state)
{
    RunProducts(state, MakeRotations());
}
BENCHMARK(QuaternionProduct);

void QuaternionProductGlm(benchmark::State& state)
{
    std::vector<glm::quat> rotations;
    // GLM's constructor takes w first, so the parts are passed by name.
    for (const Quaternionf& q : MakeRotations())
        rotations.push_back(glm::quat(q.w, q.x, q.y, q.z));
    RunProducts(state, rotations);
}
BENCHMARK(QuaternionProductGlm);

void MatrixArraySkinning(benchmark::State& state)
{
    std::vector<Matrix4x4f> bones = MakeMatrices(), bindPoses = MakeMatrices(), out(kCount);
    // A copy, so the root does not alias an element of the bones array passed beside it.
    Matrix4x4f root = bones[3];
    for (auto _ : state)
    {
        MultiplyMatrixArray4x4(root, bones.data(), bindPoses.data(), out.data(), kCount);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(MatrixArraySkinning);
}
