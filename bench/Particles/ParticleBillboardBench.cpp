// Building the billboards of 10,000 particles into a vertex buffer against a raw loop writing the same
// 52-byte vertices (view-space corners turned by the rotation, the bent normal, colour, uv and the repeated uv
// of the tangent channel) from the same arrays.

#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "bench/Support/BenchRatio.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Times two ways of turning the same particles into camera-facing quads, the renderer's quad
// generator and a hand-written loop, then compares what they wrote. One setup loop fills both
// particle stores with identical values, and both sides get the same matrices, normal terms and
// size limit. Each writes four vertices per particle into its own buffer. The closing comparison
// counts on the plain loop's 13 floats lining up field for field with ParticleQuadVertex.
constexpr uint32_t kCount = 10000;

struct PlainParticles
{
    std::vector<float> x, y, z, size, rotation;
    std::vector<uint32_t> color;
};

// The peer: what a user would write for camera-facing quads over plain arrays.
__attribute__((noinline)) void PlainBillboards(const PlainParticles& ps, const float view[16],
                                               const float inverseView[16], float normalFactor, const float bent[3],
                                               float maxSize, float* out)
{
    // Corners run top left, top right, bottom right, bottom left, and the uv tables below follow
    // the same order; changing one without the other would turn or mirror the image.
    const float dx[4] = {-1.0f, 1.0f, 1.0f, -1.0f}, dy[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f}, vs[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    const size_t count = ps.x.size();
    for (size_t i = 0; i < count; ++i)
    {
        const float px = view[0] * ps.x[i] + view[4] * ps.y[i] + view[8] * ps.z[i] + view[12];
        const float py = view[1] * ps.x[i] + view[5] * ps.y[i] + view[9] * ps.z[i] + view[13];
        const float pz = view[2] * ps.x[i] + view[6] * ps.y[i] + view[10] * ps.z[i] + view[14];
        // The limit applies to the full size, before halving: 6.5 under a limit of 4 gives h = 2,
        // a quad 4 wide.
        const float h = std::min(ps.size[i], maxSize) * 0.5f;
        const float c = std::cos(ps.rotation[i]), s = std::sin(ps.rotation[i]);
        for (int k = 0; k < 4; ++k, out += 13)
        {
            // A positive angle turns the quad clockwise: at a quarter turn c is 0 and s is 1, so
            // corner (-1, 1) moves to (1, 1).
            const float tx = dx[k] * c + dy[k] * s, ty = -dx[k] * s + dy[k] * c;
            out[0] = px + tx * h;
            out[1] = py + ty * h;
            out[2] = pz;
            // The corner's direction bent toward the viewer, in world space.
            const float nx = tx * normalFactor, ny = ty * normalFactor;
            // Only the first two columns of the inverse view are needed, as the corner direction
            // has no view-space z; the part along the view axis arrives already in world space in
            // bent.
            out[3] = inverseView[0] * nx + inverseView[4] * ny + bent[0];
            out[4] = inverseView[1] * nx + inverseView[5] * ny + bent[1];
            out[5] = inverseView[2] * nx + inverseView[6] * ny + bent[2];
            // Copies the packed colour's bits; assigning it to the float would convert the number
            // and change the bytes.
            std::memcpy(&out[6], &ps.color[i], 4);
            out[7] = out[9] = us[k];
            out[8] = out[10] = vs[k];
            out[11] = out[12] = 0.0f;
        }
    }
}

void BM_BuildTenThousandBillboards_VsRawVertexLoop(benchmark::State& state)
{
    ParticleSystemParticles ps;
    ps.Resize(kCount);
    PlainParticles plain;
    for (auto* array : {&plain.x, &plain.y, &plain.z, &plain.size, &plain.rotation})
        array->resize(kCount);
    plain.color.resize(kCount);
    std::vector<ColorRGBA32> colors(kCount);
    for (uint32_t i = 0; i < kCount; ++i)
    {
        ps.position[i] = Vector3f(plain.x[i] = float(i % 100), plain.y[i] = float(i / 100), plain.z[i] = -5.0f);
        ps.size[i] = plain.size[i] = 0.5f + float(i % 7);
        ps.rotation[i] = plain.rotation[i] = 0.01f * float(i % 628);
        colors[i] = ColorRGBA32::FromPacked(plain.color[i] = 0xFF000000u | i);
    }
    ParticleGeometryParams params;
    params.view.SetTranslate(Vector3f(-50.0f, -50.0f, -20.0f));
    params.view.InvertAffine(params.inverseView);
    params.cameraVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    params.cameraVelocityScale = params.velocityScale = params.lengthScale = 0.0f;
    params.orthoMaxSize = 4.0f; // some particles are limited
    params.perspectiveSizeFactor = 0.0f;
    params.tilesX = params.tilesY = 1;
    params.usesSheet = false;
    params.xSpan = params.ySpan = Vector3f(0.0f, 0.0f, 0.0f);
    // Normal direction 0.5: the corner's direction and the view's, half each.
    params.normalFactor = 0.70710677f * std::cos(0.7853982f);
    // With normalFactor at 0.5, a corner (1, 1) contributes (0.5, 0.5), and this z of about 0.7071
    // brings the squared length to 0.25 + 0.25 + 0.5 = 1.
    params.bentNormal = Vector3f(0.0f, 0.0f, std::sin(0.7853982f));
    const float bent[3] = {0.0f, 0.0f, params.bentNormal.z};
    std::vector<ParticleQuadVertex> ours(4 * kCount);
    std::vector<float> peer(13 * 4 * kCount);

    PairedSideBySide(
        state, 20, kCount, 1.5,
        [&] {
            ParticleSystemRenderer::GenerateParticleQuads(kParticleRenderBillboard, params, ps, colors.data(),
                                                          ps.size.Data(), nullptr, 0, kCount, ours.data());
            KeepValue(ours[4 * kCount - 1].position.x);
        },
        [&] {
            PlainBillboards(plain, params.view.GetPtr(), params.inverseView.GetPtr(), params.normalFactor, bent,
                            params.orthoMaxSize, peer.data());
            KeepValue(peer.back());
        });
    // The first particle has rotation 0, so its sine and cosine are exact and its quad can be
    // compared byte for byte. The last quad is turned, so one y is compared with a tolerance.
    if (std::memcmp(ours.data(), peer.data(), sizeof(ParticleQuadVertex) * 4) != 0 ||
        std::fabs(ours[4 * kCount - 2].position.y - peer[13 * (4 * kCount - 2) + 1]) > 1e-4f)
        state.SkipWithError("the two loops wrote different vertices");
}
BENCHMARK(BM_BuildTenThousandBillboards_VsRawVertexLoop)->Unit(benchmark::kMicrosecond);
} // namespace
