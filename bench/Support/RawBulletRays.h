#pragma once
// The raw peer of the engine's ray casts: one closest-hit rayTest on a Bullet collision world, as
// its documentation shows, and 10,000 such casts along a list of rays side by side with ours.

#include "Runtime/ObjectModel/Math/Ray.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "bench/Support/BenchRatio.h"

#include <btBulletCollisionCommon.h>

#include <vector>

// Out of line, so the loop cannot be folded into the caller.
__attribute__((noinline)) inline bool RawClosest(btCollisionWorld& world, const btVector3& from, const btVector3& to)
{
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    world.rayTest(from, to, callback);
    return callback.hasHit();
}

inline btVector3 Bt(const Vector3f& v)
{
    return btVector3(v.x, v.y, v.z);
}

// Each ray cast through ours (a closest-hit cast answering whether it hit) and through the raw world,
// side by side against the goal; the hit counts come back for the caller to report.
template <class Ours>
void RaysSideBySide(benchmark::State& state, double goal, const std::vector<Ray>& rays, float distance,
                    btCollisionWorld& raw, Ours ours, int& hits, int& rawHits)
{
    SideBySide(
        state, 1, goal,
        [&] {
            for (const Ray& ray : rays)
                hits += ours(ray, distance) ? 1 : 0;
        },
        [&] {
            for (const Ray& ray : rays)
                rawHits += RawClosest(raw, Bt(ray.origin), Bt(ray.origin + ray.direction * distance)) ? 1 : 0;
        });
    KeepValue(hits);
    KeepValue(rawHits);
    state.SetItemsProcessed(state.iterations() * int64_t(rays.size()));
}
