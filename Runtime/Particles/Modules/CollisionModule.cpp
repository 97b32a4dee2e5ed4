/*
 * Finds at most one plane per particle for the step, then bounces the particles that reach theirs.
 * Update fills an array of candidates, parallel to the particle arrays, from either the cached
 * transform planes or world raycasts and the voxel cache, and ApplyCollisions consumes it.
 * AllocateAndCache must have filled the state's planes beforehand, and the particles must already
 * have moved by dt, since the start of the step is rebuilt from the velocity. The state's query
 * budget and cursor carry the raycast window from one update to the next.
 */
#include "Runtime/Particles/Modules/CollisionModule.h"

#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Particles/ParticleSystem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// The plane a particle may hit this step; no candidate while d is the largest float.
struct CollisionModule::Candidate
{
    // Plane in simulation space: a point p lies on it when Dot(normal, p) + d is 0.
    Vector3f normal;
    float d = FLT_MAX;
    bool exact = false; // from this step's own raycast
    int32_t colliderInstanceID = 0;
    int32_t hitID = 0;
};

// Work tallies for one update: raycasts is charged to the budget, and all three at zero lets the
// response be skipped.
struct CollisionModule::Counts
{
    uint32_t raycasts = 0;
    uint32_t cacheAnswers = 0;
    uint32_t planeHits = 0;
};

namespace
{
// In [lo, hi]; NaN gives lo.
float ClampOrLow(float v, float lo, float hi)
{
    return v > lo ? (v < hi ? v : hi) : lo;
}

// Mirrors x across the plane through the origin with normal n, which must have unit length: (2,
// -4) against (0, 1) gives (2, 4).
Vector3f Reflect(const Vector3f& x, const Vector3f& n)
{
    return x - n * (2.0f * Dot(x, n));
}
} // namespace

void CollisionModule::CheckConsistency()
{
    dampen = ClampOrLow(dampen, 0.0f, 1.0f);
    bounce = ClampOrLow(bounce, 0.0f, 2.0f);
    energyLossOnCollision = ClampOrLow(energyLossOnCollision, 0.0f, 1.0f);
    particleRadius = particleRadius > 0.01f ? particleRadius : 0.01f;
    type = std::clamp(type, int32_t(kCollisionPlanes), int32_t(kCollisionWorld));
    quality = std::clamp(quality, int32_t(kCollisionQualityHigh), int32_t(kCollisionQualityLow));
    voxelSize = voxelSize > 0.0001f ? voxelSize : 0.0001f;
}

void CollisionModule::AllocateAndCache(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state) const
{
    // The list is rebuilt from empty and unresolved transforms are skipped, so an index into it
    // need not match the slot in planes.
    state.collisionPlanes.Resize(0);
    for (const PPtr<Transform>& reference : planes)
    {
        Transform* transform = reference;
        if (transform == nullptr)
            continue;
        // The transform's rotated up axis is the plane normal and its position a point on the
        // plane.
        Vector3f normal = RotateVectorByQuat(transform->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
        Vector3f point = transform->GetPosition();
        if (roState.moveWithTransform)
        {
            normal = state.emitterMatrixInverse.MultiplyVector3(normal);
            point = state.emitterMatrixInverse.MultiplyPoint3(point);
        }
        // An upward normal through height 2 gives a distance of -2. The inverse emitter matrix can
        // scale the normal, hence the normalization; a nearly zero one is left alone rather than
        // divided by its length.
        Plane plane(normal, -Dot(normal, point));
        if (Magnitude(plane.normal) > 1e-6f)
            plane.Normalize();
        state.collisionPlanes.PushBack(plane);
    }
}

void CollisionModule::Update(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                             ParticleSystemState& state, ParticleSystemParticles& ps, uint32_t first, float dt)
{
    ps.SetUsesCollisionEvents(collisionMessages);
    const uint32_t count = ps.Size();
    if (first >= count)
        return;
    // The cursor resumes where the last window ended, and goes back to first once it is at or past
    // the particle count.
    const uint32_t next = uint32_t(std::max(state.nextCollisionQuery, 0));
    const uint32_t start = next < count ? std::max(next, first) : first;
    DynamicArray<Candidate> candidates(kMemParticles);
    candidates.Resize(count);
    for (Candidate& candidate : candidates)
        candidate = Candidate();
    Counts counts;
    // World collision without a raycast interface leaves every candidate empty, so nothing is hit.
    if (type == kCollisionPlanes)
        CollidePlanes(state, ps, first, candidates.Data(), counts);
    else if (GetIRaycast() != nullptr)
        CollideWorld(roState, state, ps, first, start, dt, candidates.Data(), counts);

    const int32_t budget = state.collisionQueryBudget;
    // The sum is taken in 64 bits so that a large budget cannot overflow the cursor. With start 40
    // and budget 30 the next window begins at 70.
    state.nextCollisionQuery = int32_t(std::min<int64_t>(int64_t(budget) + start, INT32_MAX));
    // High quality ignores the budget and can cast more rays than it holds, so the remainder stops
    // at 0.
    const int64_t left = int64_t(budget) - counts.raycasts;
    state.collisionQueryBudget = left > 0 ? int32_t(left) : 0;
    if (counts.raycasts + counts.cacheAnswers + counts.planeHits != 0)
        ApplyCollisions(system, roState, state, ps, first, dt, candidates.Data());
    if (ps.usesCollisionEvents)
        ps.collisionEvents.SortCurrent();
}

void CollisionModule::CollidePlanes(const ParticleSystemState& state, const ParticleSystemParticles& ps,
                                    uint32_t first, Candidate* candidates, Counts& counts) const
{
    for (uint32_t i = first; i < ps.Size(); ++i)
    {
        for (const Plane& plane : state.collisionPlanes)
        {
            // The distance is signed, so a particle behind the plane qualifies too. The first
            // plane in list order wins, even if a later one is nearer.
            if (plane.GetDistanceToPoint(ps.position[i]) <= particleRadius)
            {
                candidates[i].normal = plane.normal;
                candidates[i].d = plane.distance;
                ++counts.planeHits;
                break;
            }
        }
    }
}

void CollisionModule::CollideWorld(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                   const ParticleSystemParticles& ps, uint32_t first, uint32_t start, float dt,
                                   Candidate* candidates, Counts& counts)
{
    const uint32_t count = ps.Size();
    const bool useCache = quality > kCollisionQualityHigh;
    const bool local = roState.moveWithTransform;
    const Matrix4x4f& toWorld = state.emitterMatrix;
    const Matrix4x4f& toLocal = state.emitterMatrixInverse;
    uint32_t rangeStart = first, rangeEnd = count;
    if (useCache)
    {
        // With first 0, count 100, start 40 and budget 30, particles 40 to 69 are raycast and the
        // other 70 ask the cache.
        rangeStart = start;
        rangeEnd = uint32_t(std::min<int64_t>(int64_t(start) + std::max(state.collisionQueryBudget, 0), count));
    }
    counts.raycasts = rangeEnd - rangeStart;
    counts.cacheAnswers = (count - first) - counts.raycasts;
    // Where the particle was before this step's move, from the same total velocity that the
    // response uses.
    auto previous = [&](uint32_t i) { return ps.position[i] - (ps.velocity[i] + ps.animatedVelocity[i]) * dt; };

    DynamicArray<BatchedRaycast> requests(kMemParticles);
    requests.Resize(counts.raycasts);
    for (uint32_t i = rangeStart; i < rangeEnd; ++i)
    {
        Vector3f from = previous(i);
        Vector3f to = ps.position[i];
        if (useCache)
        {
            // Reaching past the particle, so that the hit serves the whole cell.
            Vector3f travel = to - from;
            float length = Magnitude(travel);
            Vector3f direction = length > 0.0f ? travel / length : travel;
            // As voxelSize is kept positive, the ray is four voxels long, 2 units at size 0.5. A
            // particle that did not move has a zero direction and so a ray of no length.
            to = from + direction * std::max(voxelSize, 4.0f * voxelSize);
        }
        if (local)
        {
            from = toWorld.MultiplyPoint3(from);
            to = toWorld.MultiplyPoint3(to);
        }
        // Hits name a request by its index, and the request carries the particle index, which
        // leads back to the candidate.
        requests[i - rangeStart] = {int32_t(i), from, to};
        // Without the cache the ray spans just the particle's own travel, so its hit needs no
        // further range test. A longer cache ray may hit beyond this step, so that hit is tested
        // in ApplyCollisions.
        candidates[i].exact = !useCache;
        candidates[i].colliderInstanceID = candidates[i].hitID = -1;
    }
    if (counts.raycasts > 0)
    {
        DynamicArray<BatchedRaycastHit> hits(kMemParticles);
        hits.Resize(counts.raycasts);
        int reported = GetIRaycast()->BatchRaycast(requests.Data(), int(counts.raycasts), hits.Data(),
                                                   collidesWith.m_Bits, useCache);
        // The reported count is held to the buffer size, and hits with an index outside the
        // requests are passed over.
        uint32_t hitCount = uint32_t(std::clamp(reported, 0, int(counts.raycasts)));
        for (uint32_t h = 0; h < hitCount; ++h)
        {
            BatchedRaycastHit& hit = hits[h];
            if (hit.requestIndex < 0 || uint32_t(hit.requestIndex) >= counts.raycasts)
                continue;
            const BatchedRaycast& request = requests[uint32_t(hit.requestIndex)];
            // Rays are cast in world space, so hits return to simulation space before the plane is
            // built.
            Vector3f point = local ? toLocal.MultiplyPoint3(hit.point) : hit.point;
            Vector3f normal = local ? toLocal.MultiplyVector3(hit.normal) : hit.normal;
            Candidate& candidate = candidates[uint32_t(request.userIndex)];
            candidate.normal = normal;
            candidate.d = -Dot(point, normal);
            candidate.colliderInstanceID = hit.colliderInstanceID;
            candidate.hitID = hit.hitID;
            if (useCache)
            {
                const float plane[4] = {normal.x, normal.y, normal.z, candidate.d};
                // The ray handed to the cache is in world space while the stored plane is in
                // simulation space; the lookup below therefore converts its ray but uses the plane
                // as found.
                m_VoxelCache.Insert(request.from, request.to - request.from, plane, hit.colliderInstanceID,
                                    hit.hitID, voxelSize);
            }
        }
    }
    if (!useCache)
        return;
    for (uint32_t i = first; i < count; ++i)
    {
        // Jumps over the window that was just raycast. It may be empty, in which case i stays put,
        // or reach the end, which finishes the loop.
        if (i == rangeStart)
        {
            i = rangeEnd;
            if (i >= count)
                break;
        }
        Candidate& candidate = candidates[i];
        candidate.colliderInstanceID = candidate.hitID = -1;
        Vector3f from = previous(i);
        Vector3f to = ps.position[i];
        if (local)
        {
            from = toWorld.MultiplyPoint3(from);
            to = toWorld.MultiplyPoint3(to);
        }
        float plane[4];
        int32_t collider, hitID;
        // A miss leaves d at the largest float, so the particle passes through this step
        // untouched.
        if (m_VoxelCache.Find(from, to - from, plane, collider, hitID, voxelSize))
        {
            candidate.normal = Vector3f(plane[0], plane[1], plane[2]);
            candidate.d = plane[3];
            candidate.colliderInstanceID = collider;
            candidate.hitID = hitID;
        }
    }
}

void CollisionModule::ApplyCollisions(ParticleSystem& system, const ParticleSystemReadOnlyState& roState,
                                      const ParticleSystemState& state, ParticleSystemParticles& ps,
                                      uint32_t first, float dt, Candidate* candidates) const
{
    const bool world = type != kCollisionPlanes;
    // World hits treat the particle as a point and lift it just off the surface; plane hits keep
    // it a full radius away.
    const float r = world ? 1e-5f : particleRadius;
    const float keep = 1.0f - dampen;
    const float unbounce = 1.0f - bounce;
    const float minKillSpeedSquared = minKillSpeed * minKillSpeed;
    const DynamicArray<SubEmitterData>& subEmitters = state.subEmitters[kSubEmitterCollision];
    uint32_t count = ps.Size();
    for (uint32_t i = first; i < count;)
    {
        const Candidate candidate = candidates[i];
        if (candidate.d == FLT_MAX)
        {
            ++i;
            continue;
        }
        const Vector3f n = candidate.normal;
        const Vector3f v = ps.velocity[i] + ps.animatedVelocity[i];
        Vector3f hitPoint;
        bool hit = false;
        if (world)
        {
            // Negative when the particle moves against the normal. Cached planes count just for
            // such particles, while an exact hit is accepted either way.
            float a = Dot(n, v * dt);
            if (a < 0.0f || candidate.exact)
            {
                Vector3f prev = ps.position[i] - v * dt;
                // The fraction of the step at which the path meets the plane: from height 1 to -1
                // over a floor at 0, a is -2 and t is 0.5.
                float t = -(Dot(n, prev) + candidate.d) / a;
                // A hit along a ray the particle did not travel (a = 0) has no place on it.
                if (std::isfinite(t) && (candidate.exact || (t >= 0.0f && t <= 1.0f)))
                {
                    hitPoint = prev + v * dt * t + n * r;
                    hit = true;
                }
            }
        }
        else
        {
            float distance = Dot(n, ps.position[i]) + candidate.d;
            float b = Dot(n, v);
            if (distance <= r && b != 0.0f)
            {
                // Slides along the velocity to where the distance equals r. With r 0.5, distance
                // 0.2 and b -3, that is 0.1 seconds back. The test on b avoids dividing by zero
                // for motion parallel to the plane.
                hitPoint = ps.position[i] + v * ((r - distance) / b);
                hit = true;
            }
        }
        if (!hit)
        {
            ++i;
            continue;
        }

        // The part along the normal is scaled by bounce x (1 - dampen), the part along the surface by
        // 1 - dampen.
        Vector3f e = Reflect(ps.position[i] - hitPoint, n) * keep;
        ps.position[i] = hitPoint + e - n * (unbounce * Dot(e, n));
        // With dampen and bounce both 0.5 and an upward normal, (2, -4) reflects to (2, 4), is
        // halved to (1, 2) and ends as (1, 1).
        Vector3f w = Reflect(v, n) * keep;
        ps.velocity[i] = w - n * (unbounce * Dot(w, n)) - ps.animatedVelocity[i];
        for (uint32_t k = 0; k < subEmitters.Size(); ++k)
        {
            // Each collision starts from a new emission state, so no fraction of a particle
            // carries over from an earlier one. This runs before the kill below, while slot i
            // still holds the colliding particle.
            ParticleSystemEmissionState fresh;
            system.SubEmit(fresh, subEmitters[k], ps, kSubEmitterCollision, int(k), i, 0.0f,
                           SubModule::kEventEmissionStep, SubModule::kEventCycleLength);
        }
        // The loss is a share of the starting lifetime, not of what remains: 0.25 of a 4 second
        // life costs 1 second per hit.
        ps.lifetime[i] -= energyLossOnCollision * ps.startLifetime[i];
        // Candidates from transform planes keep the ID 0, so they record no event.
        if (ps.usesCollisionEvents && candidate.colliderInstanceID != 0)
        {
            // Carries the velocity from before the bounce, and is converted to world space when
            // the simulation is local.
            ParticleCollisionEvent event = {hitPoint, n, v, candidate.colliderInstanceID, candidate.hitID};
            if (roState.moveWithTransform)
            {
                event.intersection = state.emitterMatrix.MultiplyPoint3(event.intersection);
                event.normal = state.emitterMatrix.MultiplyVector3(event.normal);
                event.velocity = state.emitterMatrix.MultiplyVector3(event.velocity);
            }
            ps.collisionEvents.Add(event);
        }
        const Vector3f after = ps.velocity[i] + ps.animatedVelocity[i];
        if (ps.lifetime[i] < 0.0f || SqrMagnitude(after) < minKillSpeedSquared)
        {
            // The last particle's candidate moves to slot i first, to stay in step with the kill
            // filling the slot from the end. i does not advance, so the particle now there is
            // handled next.
            candidates[i] = candidates[count - 1];
            system.KillParticle(ps, i, count);
            continue;
        }
        ++i;
    }
    // Kills in the loop lower just the local count; the arrays shrink here.
    ps.Resize(count);
}
