// Caster culling per cascade against what a user would write by hand: for 1,000 casters and a
// directional light with two cascades, our cascade masks (which build each cascade's caster volume
// first) against a plain loop testing the same boxes against the same, already built, planes.

#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Rendering/ShadowCasterCulling.h"
#include "bench/Support/BenchRatio.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <random>
#include <vector>

namespace
{
// Sizes the boxes, casters and masks alike, so one index refers to the same caster in all three.
constexpr int kCasters = 1000;

// The peer: each box against each cascade's planes, the cascade's bit cleared when a plane has the
// box wholly behind it.
__attribute__((noinline)) uint32_t MasksWithPlainLoop(const std::vector<AABB>& boxes, const CasterCullPlanes planes[2],
                                                      std::vector<uint32_t>& masks)
{
    // Collects the bits of every mask. Returning it gives the caller a result to keep, so the
    // loop's work stays observable.
    uint32_t any = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        // Both cascades' bits start set (binary 11), and a box loses a bit once a plane of that
        // cascade rejects it.
        uint32_t mask = 3;
        for (int c = 0; c < 2; ++c)
            for (int p = 0; p < planes[c].count; ++p)
            {
                const Plane& plane = planes[c].planes[p];
                const Vector3f& centre = boxes[i].GetCenter();
                const Vector3f& extent = boxes[i].GetExtent();
                // The reach is how far the box extends along the plane's normal. With normal (0,
                // 1, 0), a y extent of 2 and a centre 3 behind the plane, -3 + 2 is negative and
                // the box is out. With the centre 1 behind, the sum is 1 and it stays.
                const float reach = std::fabs(plane.normal.x) * extent.x + std::fabs(plane.normal.y) * extent.y +
                                    std::fabs(plane.normal.z) * extent.z;
                if (plane.GetDistanceToPoint(centre) + reach < 0.0f)
                {
                    mask &= ~(1u << c);
                    // Leaves the plane loop alone; the next cascade is still tested.
                    break;
                }
            }
        masks[i] = mask;
        any |= mask;
    }
    return any;
}

void BM_CascadeMasksOfThousandCasters_VsPlainPlaneLoop(benchmark::State& state)
{
    GetRenderingHooks().qualityShadowProjection = [] { return 0; }; // close fit: the planes alone
    const glm::mat4 clip = glm::perspective(glm::radians(60.0f), 1.5f, 0.5f, 100.0f) *
                           glm::lookAt(glm::vec3(0, 2, 0), glm::vec3(0, 0, 30), glm::vec3(0, 1, 0));
    Matrix4x4f worldToClip, clipToWorld;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            worldToClip[c * 4 + r] = clip[c][r];
    // The matrix is copied element by element in column-major order, and its inverse is needed by
    // both sides to build the caster volumes.
    worldToClip.InvertGeneral(clipToWorld);
    ShadowCullData data;
    data.clipToWorld = clipToWorld;
    data.cameraPosition = Vector3f(0, 2, 0);
    data.projNear = 0.5f;
    data.projFar = 100.0f;
    data.shadowDistance = 40.0f;
    ExtractProjectionPlanes(worldToClip, data.shadowPlanes);
    const Vector3f forward = Normalize(Vector3f(0, -2, 30));
    // Must follow the extraction, which fills the array this line overwrites. The new far plane
    // faces the camera and lies 40 units along the view direction, so the shadow distance ends the
    // volume instead of the projection's 100.
    data.shadowPlanes[kPlaneFrustumFar] = Plane(-forward, Dot(forward, data.cameraPosition) + data.shadowDistance);

    CascadeCullInfo cascades[2];
    // The last two numbers are the near and far distances. The cascades meet at 13.8 and together
    // cover 0.5 to 40.
    cascades[0] = {true, Vector3f(0, 0, 0), -1e9f, 0.5f, 13.8f};
    cascades[1] = {true, Vector3f(0, 0, 0), -1e9f, 13.8f, 40.0f};
    const Quaternionf rotation(0.6532815f, 0.2705981f, -0.2705981f, 0.6532815f);
    const Vector3f direction = RotateVectorByQuat(rotation, Vector3f(0, 0, 1));

    // The fixed seed repeats the same random sequence on each run, so timings can be compared
    // between runs.
    std::mt19937 random(130);
    std::uniform_real_distribution<float> across(-30.0f, 30.0f), along(-5.0f, 60.0f), size(0.2f, 2.0f);
    std::vector<AABB> boxes(kCasters);
    std::vector<ShadowCasterData> casters(kCasters);
    for (int i = 0; i < kCasters; ++i)
    {
        boxes[size_t(i)] = AABB(Vector3f(across(random), size(random) * 3.0f, along(random)),
                                Vector3f(size(random), size(random), size(random)));
        // The caster points into the vector, so boxes must not be resized after this. Both sides
        // thereby test the very same boxes.
        casters[size_t(i)].bounds = &boxes[size_t(i)];
    }
    // The same planes CullCastersPerCascade builds.
    CasterCullPlanes planes[2];
    for (int c = 0; c < 2; ++c)
    {
        // The flags differ between the cascades in the last two entries: the first cascade sets
        // index 4, the second index 5.
        const bool skip[6] = {true, true, true, true, c == 0, c == 1};
        Plane slice[kPlaneFrustumCount];
        std::copy(data.shadowPlanes, data.shadowPlanes + kPlaneFrustumCount, slice);
        // The planes slide from the whole range to the cascade's slice. For cascade 1 the near
        // plane moves in by 13.8 - 0.5 = 13.3 and the far one stays; for cascade 0 the near one
        // stays and the far one moves by 13.8 - 40 = -26.2.
        slice[kPlaneFrustumNear].distance -= cascades[c].nearDistance - data.projNear;
        slice[kPlaneFrustumFar].distance += cascades[c].farDistance - data.shadowDistance;
        BuildCasterCullPlanes(slice, clipToWorld, data.cameraPosition, cascades[c].nearDistance / data.projNear,
                              cascades[c].farDistance / data.projFar, kLightDirectional, direction, planes[c], skip);
    }
    std::vector<uint32_t> peerMasks(kCasters);
    PairedSideBySide(
        state, 20, kCasters, 1.5,
        [&] {
            CullCastersPerCascade(casters, cascades, 2, rotation, direction, data);
            KeepValue(casters[0].visibleInMask);
        },
        [&] { KeepValue(MasksWithPlainLoop(boxes, planes, peerMasks)); });
    // Runs after the timing on the masks both sides left behind. One differing caster marks the
    // run as failed, since the two loops would then not have done the same work.
    for (int i = 0; i < kCasters; ++i)
        if (casters[size_t(i)].visibleInMask != peerMasks[size_t(i)])
        {
            state.SkipWithError("the two loops gave different masks");
            break;
        }
    // The hooks are shared by the process, so the override is removed before other benchmarks run.
    GetRenderingHooks().qualityShadowProjection = nullptr;
}
BENCHMARK(BM_CascadeMasksOfThousandCasters_VsPlainPlaneLoop)->Unit(benchmark::kMicrosecond);
}
