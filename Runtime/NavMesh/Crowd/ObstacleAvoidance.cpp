// dtAvoidanceQuery: an adaptive ring pattern of candidates, each scored by how far it strays from the
// desired and current velocities, which side it passes on and how soon it would hit something.

#include "Runtime/NavMesh/Crowd/ObstacleAvoidance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/NavMesh/Core/NavGeometry.h"

namespace
{
// Picks a velocity by scoring candidates and keeping the one with the lowest penalty. The expected
// order is reset, then addCircle and addSegment, then sampleVelocityAdaptive, which runs prepare,
// builds a pattern of points and scores them through processSample. Each further pass centres the
// pattern on the previous winner at half the size. processSample reads the directions, touch flags
// and inverse factors that prepare stored, so shapes added or positions changed later need prepare
// again. Speeds and times to contact are measured in the x,z plane.
const int kAvoidanceMaxDivisions = 32;
const int kAvoidanceMaxRings = 4;
const float kAvoidancePi = 3.14159265f;

float avoidanceDot2D(const float* a, const float* b)
{
    return a[0] * b[0] + a[2] * b[2];
}

float avoidanceLength2D(float x, float z)
{
    return std::sqrt(x * x + z * z);
}

// The times along vab at which circle s (relative to the agent) of combined radius r is entered and left.
bool avoidanceSweepCircle(const float* s, float r, const float* vab, float* tmin, float* tmax)
{
    const float a = avoidanceDot2D(vab, vab);
    // A relative speed below 0.01 counts as no contact, which also keeps the divisions by a away
    // from zero.
    if (a < 0.0001f)
        return false;
    // Solves |vab * t - s| = r for t. With s 5 ahead, r 1 and vab 2 towards it, a is 4, b is 10
    // and disc is 100 - 4 * 24 = 4, so the circle is entered at 2 and left at 3.
    const float b = avoidanceDot2D(vab, s);
    const float disc = b * b - a * (avoidanceDot2D(s, s) - r * r);
    if (disc < 0.0f)
        return false;
    const float root = std::sqrt(disc);
    *tmin = (b - root) / a;
    *tmax = (b + root) / a;
    return true;
}

// Where the ray from p along c meets segment start..end, as a multiple of c.
bool avoidanceRaySegment(const float* p, const float* c, const float* start, const float* end, float* t)
{
    const float e[3] = {end[0] - start[0], 0, end[2] - start[2]};
    const float den = e[0] * c[2] - e[2] * c[0];
    // Parallel lines, a zero c and a segment without length have no single crossing.
    if (std::fabs(den) < 0.000001f)
        return false;
    // With p at (0, 0), c (2, 0) and a segment from (3, -1) to (3, 1), den is -4, t is 1.5 and s
    // is 0.5: a hit halfway along the segment.
    const float q[3] = {p[0] - start[0], 0, p[2] - start[2]};
    *t = (e[2] * q[0] - e[0] * q[2]) / den;
    const float s = (c[2] * q[0] - c[0] * q[2]) / den;
    return *t >= 0.0f && s >= 0.0f && s <= 1.0f;
}
} // namespace

dtAvoidanceParams dtDefaultAvoidanceParams()
{
    // The values follow the field order of the struct. One pass has 1 + 7 * 3 = 22 points, so the
    // three passes score at most 66 candidates.
    return {0.7f, 0.2f, 0.1f, 0.8f, 1.0f, 2.0f, 7, 3, 3};
}

void dtAvoidanceQuery::reset()
{
    m_circleCount = 0;
    m_segmentCount = 0;
}

// direction and sideNormal stay unset here; prepare fills them in once the agent's position is
// known.
void dtAvoidanceQuery::addCircle(const float* position, float radius, float weight, const float* velocity,
                                 const float* desiredVelocity)
{
    if (m_circleCount >= DT_AVOIDANCE_MAX_CIRCLES)
        return;
    Circle& circle = m_circles[m_circleCount++];
    dtVcopy(circle.position, position);
    circle.radius = radius;
    circle.weight = weight;
    dtVcopy(circle.velocity, velocity);
    dtVcopy(circle.desiredVelocity, desiredVelocity);
}

void dtAvoidanceQuery::addSegment(const float* start, const float* end)
{
    if (m_segmentCount >= DT_AVOIDANCE_MAX_SEGMENTS)
        return;
    Segment& segment = m_segments[m_segmentCount++];
    dtVcopy(segment.start, start);
    dtVcopy(segment.end, end);
    segment.touch = 0;
}

void dtAvoidanceQuery::prepare(const float* position, const float* desiredVelocity, float maxSpeed,
                               const dtAvoidanceParams& params)
{
    for (int i = 0; i < m_circleCount; ++i)
    {
        Circle& circle = m_circles[i];
        float* dir = circle.direction;
        dtVsub(dir, circle.position, position);
        // Two centres on the same spot give no direction, so x is taken to keep the division below
        // valid.
        if (dtVdot(dir, dir) < 0.00001f)
            dir[0] = 1.0f;
        const float length = std::sqrt(dtVdot(dir, dir));
        if (length > 0.0f)
            for (int k = 0; k < 3; ++k)
                dir[k] /= length;
        const float w[3] = {circle.desiredVelocity[0] - desiredVelocity[0], 0,
                            circle.desiredVelocity[2] - desiredVelocity[2]};
        // The 0.01 makes an exact head-on meeting count as left for both agents. Their directions
        // (1, 0) and (-1, 0) then give the normals (0, 1) and (0, -1), so they are penalised on
        // opposite sides and do not dodge the same way.
        const bool left = w[0] * dir[2] - dir[0] * w[2] < 0.01f;
        circle.sideNormal[0] = left ? -dir[2] : dir[2];
        circle.sideNormal[1] = 0.0f;
        circle.sideNormal[2] = left ? dir[0] : -dir[0];
    }
    for (int i = 0; i < m_segmentCount; ++i)
    {
        float t = 0.0f;
        // Touching means within 0.01 of the wall, as the distance is squared.
        m_segments[i].touch = dtDistancePtSegSqr2D(position, m_segments[i].start, m_segments[i].end, t) < 0.0001f;
    }
    m_params = params;
    // Neither divisor may be zero; sampleVelocityAdaptive checks maxSpeed before it calls.
    m_inverseHorizonTime = 1.0f / params.horizTime;
    m_inverseMaxSpeed = 1.0f / maxSpeed;
}

float dtAvoidanceQuery::processSample(const float* candidate, float radius, const float* position,
                                      const float* velocity, const float* desiredVelocity) const
{
    const float* c = candidate;
    float side = 0.0f;
    float timeCircle = m_params.horizTime;
    for (int i = 0; i < m_circleCount; ++i)
    {
        // Weight 1 measures the candidate against the other's velocity, weight 0.5 against the
        // mean of both velocities.
        const Circle& circle = m_circles[i];
        // The other takes (1 - weight) of the avoidance on itself.
        const float vab[3] = {c[0] - (velocity[0] + circle.weight * (circle.velocity[0] - velocity[0])), 0,
                              c[2] - (velocity[2] + circle.weight * (circle.velocity[2] - velocity[2]))};
        // Charges relative motion along sideNormal, less so when it leads away from the circle.
        // Heading straight at it gives 0; a speed of 1 purely along the normal gives min(0.5, 2) =
        // 0.5.
        side += dtClamp(std::min(0.5f * avoidanceDot2D(circle.direction, vab) + 0.5f,
                                 2.0f * avoidanceDot2D(circle.sideNormal, vab)),
                        0.0f, 1.0f);
        const float s[3] = {circle.position[0] - position[0], 0, circle.position[2] - position[2]};
        float tmin = 0.0f, tmax = 0.0f;
        if (!avoidanceSweepCircle(s, radius + circle.radius, vab, &tmin, &tmax))
            continue;
        // Already overlapping: a softer time, so that moving out is still preferred.
        if (tmin < 0.0f && tmax > 0.0f)
            tmin = -tmin * 0.5f;
        // Inside a combined radius of 1 with the centre 0.5 away, leaving at speed 1 has tmin -1.5
        // and arrives here as 0.75, while pushing in has -0.5 and arrives as 0.25. A circle
        // already left behind still has a negative tmin and is passed over.
        if (tmin >= 0.0f && tmin < timeCircle)
            timeCircle = tmin;
    }
    // The mean keeps the side cost from growing with the number of neighbours.
    if (m_circleCount > 0)
        side /= static_cast<float>(m_circleCount);

    float timeSegment = m_params.horizTime;
    for (int i = 0; i < m_segmentCount; ++i)
    {
        const Segment& segment = m_segments[i];
        float t = 0.0f;
        if (segment.touch)
        {
            const float ex = segment.end[0] - segment.start[0], ez = segment.end[2] - segment.start[2];
            // The start-to-end direction decides the wall's open side: for a wall running along
            // +x, moving towards -z is free. Sliding along it or standing still counts as an
            // immediate hit, and no later segment can be sooner.
            if (ez * c[0] - ex * c[2] > 0.0f)
                continue;
            timeSegment = 0.0f;
            break;
        }
        if (avoidanceRaySegment(position, c, segment.start, segment.end, &t) && t < timeSegment)
            timeSegment = t;
    }
    // Walls are further off than they look: only half the urgency of an agent.
    timeSegment *= 2.0f;
    // With no wall hit timeSegment is twice the horizon, but timeCircle never exceeds the horizon,
    // so tmin stays within it.
    const float tmin = std::min(timeCircle, timeSegment);

    const float desiredPenalty =
        m_params.weightDesVel * avoidanceLength2D(desiredVelocity[0] - c[0], desiredVelocity[2] - c[2]) *
        m_inverseMaxSpeed;
    const float currentPenalty =
        m_params.weightCurVel * avoidanceLength2D(velocity[0] - c[0], velocity[2] - c[2]) * m_inverseMaxSpeed;
    const float sidePenalty = m_params.weightSide * side;
    // The 0.1 bounds the cost: with the default preset an immediate hit costs 10, one after 1
    // second about 1.67 and a clear path about 0.91.
    const float impactPenalty = m_params.weightToi / (0.1f + tmin * m_inverseHorizonTime);
    return desiredPenalty + currentPenalty + sidePenalty + impactPenalty;
}

int dtAvoidanceQuery::sampleVelocityAdaptive(const float* position, float radius, float maxSpeed,
                                             const float* velocity, const float* desiredVelocity,
                                             const dtAvoidanceParams& params, float* newVelocity)
{
    if (m_circleCount == 0 && m_segmentCount == 0)
    {
        dtVcopy(newVelocity, desiredVelocity);
        return 0;
    }
    newVelocity[0] = newVelocity[1] = newVelocity[2] = 0.0f;
    // NaN fails this too: no speed to share out.
    if (!(maxSpeed >= 0.00001f))
        return 0;
    prepare(position, desiredVelocity, maxSpeed, params);

    // The caps keep the points inside the fixed pattern array; a setting of 0 is treated as 1.
    const int divisions = params.gridSize == 0 ? 1 : std::min<int>(params.gridSize, kAvoidanceMaxDivisions);
    const int rings = params.adaptiveRings == 0 ? 1 : std::min<int>(params.adaptiveRings, kAvoidanceMaxRings);
    float pattern[(1 + kAvoidanceMaxDivisions * kAvoidanceMaxRings) * 2];
    int points = 0;
    // The centre is itself a sample, so a later pass scores the previous winner again and cannot
    // end with a worse one.
    pattern[points * 2] = 0.0f;
    pattern[points * 2 + 1] = 0.0f;
    ++points;
    const float da = 2.0f * kAvoidancePi / static_cast<float>(divisions);
    const float heading = std::atan2(desiredVelocity[2], desiredVelocity[0]);
    for (int i = 0; i < rings; ++i)
    {
        // The outer ring comes first: 3 rings get the radii 1, 2/3 and 1/3. Odd rings are turned
        // by half a step so that their samples fall between those of their neighbours.
        const float ringRadius = static_cast<float>(rings - i) / static_cast<float>(rings);
        const float offset = (i & 1) != 0 ? 0.5f * da : 0.0f;
        for (int j = 0; j < divisions; ++j)
        {
            const float a = heading + offset + static_cast<float>(j) * da;
            pattern[points * 2] = ringRadius * std::cos(a);
            pattern[points * 2 + 1] = ringRadius * std::sin(a);
            ++points;
        }
    }

    // With a bias of 0.7, a maximum speed of 2 and a desired velocity of (2, 0), the centre is at
    // 1.4 and the spread is 0.6, so the first outer sample lands on the desired velocity. The
    // small margin in limit keeps rounding from rejecting it.
    float centre[3] = {params.velBias * desiredVelocity[0], 0.0f, params.velBias * desiredVelocity[2]};
    float spread = maxSpeed * (1.0f - params.velBias);
    const float limit = (maxSpeed + 0.001f) * (maxSpeed + 0.001f);
    int samples = 0;
    for (int pass = 0; pass < params.adaptiveDepth; ++pass)
    {
        float bestPenalty = FLT_MAX;
        float best[3] = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < points; ++k)
        {
            const float candidate[3] = {centre[0] + spread * pattern[k * 2], 0.0f,
                                        centre[2] + spread * pattern[k * 2 + 1]};
            if (candidate[0] * candidate[0] + candidate[2] * candidate[2] > limit)
                continue;
            const float penalty = processSample(candidate, radius, position, velocity, desiredVelocity);
            ++samples;
            if (penalty < bestPenalty)
            {
                bestPenalty = penalty;
                dtVcopy(best, candidate);
            }
        }
        // If every candidate was over the speed limit, best is still zero and the next pass
        // searches around standstill.
        dtVcopy(centre, best);
        spread *= 0.5f;
    }
    dtVcopy(newVelocity, centre);
    return samples;
}
