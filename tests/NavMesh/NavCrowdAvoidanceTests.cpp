// Sampled obstacle avoidance: what is kept with nothing to avoid, how many candidates each preset
// scores, the speed limit, the weights, touching walls and the horizon.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/NavMesh/Crowd/ObstacleAvoidance.h"

namespace
{
// Tests the velocity sampler at two levels, on obstacles added to a dtAvoidanceQuery beforehand.
// sampleVelocityAdaptive runs the whole search and returns how many candidates it scored, so the
// pattern and the speed limit are tested by counting. For the score itself, prepare comes first
// and processSample then returns one candidate's penalty, which grows as contact gets nearer.
// Obstacles stay in the query between calls, so cases that need another set build a new query.
const float kOrigin[3] = {0, 0, 0};
const float kZero[3] = {0, 0, 0};

dtAvoidanceParams preset(uint8_t divisions, uint8_t rings, uint8_t depth)
{
    dtAvoidanceParams params = dtDefaultAvoidanceParams();
    params.gridSize = divisions;
    params.adaptiveRings = rings;
    params.adaptiveDepth = depth;
    return params;
}

// Only the time-of-impact term counts.
dtAvoidanceParams impactOnly()
{
    dtAvoidanceParams params = dtDefaultAvoidanceParams();
    // With these at zero the penalty is 1 / (0.1 + t * 0.5), where t is the time to contact, cut
    // at the horizon of 2. It runs from 10 when touching to 1 / 1.1, about 0.91, when nothing is
    // met in time.
    params.weightDesVel = params.weightCurVel = params.weightSide = 0.0f;
    return params;
}

TEST(NavAvoidance, NothingToAvoidKeepsTheDesiredVelocity)
{
    dtAvoidanceQuery query;
    const float desired[3] = {1.25f, 0.5f, -0.75f};
    float result[3];
    EXPECT_EQ(query.sampleVelocityAdaptive(kOrigin, 0.5f, 2.0f, kZero, desired, preset(7, 3, 3), result), 0);
    EXPECT_EQ(result[0], desired[0]);
    EXPECT_EQ(result[1], desired[1]);
    EXPECT_EQ(result[2], desired[2]);
}

TEST(NavAvoidance, NoSpeedGivesZero)
{
    dtAvoidanceQuery query;
    const float other[3] = {1, 0, 0};
    // With an obstacle present, the zero comes from the speed limit and not from the shortcut for
    // an empty query.
    query.addCircle(other, 0.5f, 0.5f, kZero, kZero);
    const float desired[3] = {1, 0, 0};
    float result[3] = {9, 9, 9};
    EXPECT_EQ(query.sampleVelocityAdaptive(kOrigin, 0.5f, 0.0f, kZero, desired, preset(7, 3, 3), result), 0);
    EXPECT_EQ(result[0], 0.0f);
    EXPECT_EQ(result[2], 0.0f);
}

struct CountCase
{
    uint8_t divisions, rings, depth;
    // Divisions x rings plus the centre: 5 x 2 + 1 = 11. Zeros count as 1 x 1 (2 candidates), and
    // 40 x 9 is cut to 32 x 4 (129).
    int firstPass;
    // firstPass times depth, as in 22 x 3 = 66. A later pass may add fewer, since candidates over
    // the speed limit are not scored.
    int atMost;
};

TEST(NavAvoidance, PresetsBoundTheSamples)
{
    // Desired at full speed: the first pass's candidates all lie within reach.
    const CountCase cases[] = {{5, 2, 1, 11, 11}, {5, 2, 2, 11, 22}, {7, 2, 3, 15, 45}, {7, 3, 3, 22, 66},
                               {0, 0, 1, 2, 2}, {40, 9, 1, 129, 129}, {7, 3, 0, 0, 0}};
    for (const CountCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.divisions) << "," << int(c.rings) << "," << int(c.depth));
        dtAvoidanceQuery query;
        const float other[3] = {30, 0, 0};
        query.addCircle(other, 0.5f, 0.5f, kZero, kZero);
        const float desired[3] = {2, 0, 0};
        float result[3];
        const int once = query.sampleVelocityAdaptive(kOrigin, 0.5f, 2.0f, desired, desired,
                                                      preset(c.divisions, c.rings, c.depth > 0 ? 1 : 0), result);
        EXPECT_EQ(once, c.firstPass);
        const int all =
            query.sampleVelocityAdaptive(kOrigin, 0.5f, 2.0f, desired, desired, preset(c.divisions, c.rings, c.depth), result);
        EXPECT_LE(all, c.atMost);
        EXPECT_GE(all, c.firstPass);
    }
}

TEST(NavAvoidance, CandidateAtMaxSpeedPlusAMillimetreIsScored)
{
    // Bias 0.5 and four divisions: the candidate straight ahead is 0.5 d + 0.5 max speed.
    dtAvoidanceParams params = preset(4, 1, 1);
    params.velBias = 0.5f;
    const float limit = 1.0f + 0.001f;
    const float exact = 2.0f * limit - 1.0f;
    // exact is 1.002, which puts the candidate ahead at 0.501 + 0.5 = 1.001, right on the limit,
    // so 4 + 1 candidates count. The next float up pushes it over and leaves 4.
    const float cases[][2] = {{exact, 5}, {std::nextafter(exact, 2.0f), 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c[0]);
        dtAvoidanceQuery query;
        const float other[3] = {-30, 0, 0};
        query.addCircle(other, 0.5f, 0.5f, kZero, kZero);
        const float desired[3] = {c[0], 0, 0};
        float result[3];
        EXPECT_EQ(query.sampleVelocityAdaptive(kOrigin, 0.5f, 1.0f, kZero, desired, params, result), int(c[1]));
    }
}

TEST(NavAvoidance, WeightsByPriority)
{
    struct
    {
        int own, other;
        // The share of the avoidance that the agent takes itself. The lower number takes it whole
        // and the higher takes none, so the two sides of a pair add up to 1.
        float weight;
    } const cases[] = {{50, 50, 0.5f}, {50, 60, 1.0f}, {60, 50, 0.0f}, {99, 255, 1.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(dtAvoidanceWeight(c.own, c.other), c.weight) << c.own << " against " << c.other;
}

TEST(NavAvoidance, WeightSharesTheRelativeVelocity)
{
    // Head on at 1 unit/s each, 2 apart, keeping on: the agent expects the other to take 1 - weight of
    // the avoidance, so the closing speed it reckons with is 2 x weight.
    const float other[3] = {2, 0, 0}, otherVelocity[3] = {-1, 0, 0}, velocity[3] = {1, 0, 0};
    const float weights[3] = {0.0f, 0.5f, 1.0f};
    // The gap is 2 - (0.5 + 0.5) = 1, which takes 1 second to close at speed 1 and 0.5 at speed 2.
    const float contact[3] = {2.0f /* never: the horizon */, 1.0f, 0.5f};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(weights[i]);
        dtAvoidanceQuery query;
        query.addCircle(other, 0.5f, weights[i], otherVelocity, otherVelocity);
        query.prepare(kOrigin, velocity, 1.0f, impactOnly());
        EXPECT_FLOAT_EQ(query.processSample(velocity, 0.5f, kOrigin, velocity, velocity),
                        1.0f / (0.1f + contact[i] * 0.5f));
    }
}

TEST(NavAvoidance, TouchingWallStopsCandidatesIntoIt)
{
    dtAvoidanceQuery query;
    // The wall runs through the agent's own position, so contact is at time 0.
    const float a[3] = {-1, 0, 0}, b[3] = {1, 0, 0};
    query.addSegment(a, b);
    const float desired[3] = {0, 0, 1};
    query.prepare(kOrigin, desired, 1.0f, impactOnly());
    const float into[3] = {0, 0, 1}, away[3] = {0, 0, -1};
    EXPECT_FLOAT_EQ(query.processSample(into, 0.5f, kOrigin, kZero, desired), 1.0f / 0.1f);
    // Pointing away the wall is ignored: twice the horizon, cut to the circles' horizon.
    EXPECT_FLOAT_EQ(query.processSample(away, 0.5f, kOrigin, kZero, desired), 1.0f / (0.1f + 2.0f * 0.5f));
}

TEST(NavAvoidance, CircleBeyondTheHorizonLeavesTheImpactTermFlat)
{
    dtAvoidanceQuery query;
    const float far[3] = {50, 0, 0};
    query.addCircle(far, 0.5f, 0.5f, kZero, kZero);
    const float desired[3] = {1, 0, 0};
    query.prepare(kOrigin, desired, 1.0f, impactOnly());
    const float candidates[][3] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0.5f, 0, 0.5f}, {0, 0, 0}};
    for (const auto& c : candidates)
        EXPECT_FLOAT_EQ(query.processSample(c, 0.5f, kOrigin, kZero, desired), 1.0f / (0.1f + 2.0f * 0.5f));
}

TEST(NavAvoidance, SteersAroundAnAgentAhead)
{
    dtAvoidanceQuery query;
    const float ahead[3] = {1.5f, 0, 0};
    // Contact is 0.5 ahead (1.5 less both radii), and weight 1 leaves the whole avoidance to this
    // agent.
    query.addCircle(ahead, 0.5f, 1.0f, kZero, kZero);
    const float desired[3] = {1, 0, 0};
    float result[3];
    EXPECT_GT(query.sampleVelocityAdaptive(kOrigin, 0.5f, 1.0f, desired, desired, preset(7, 3, 3), result), 0);
    EXPECT_LE(result[0] * result[0] + result[2] * result[2], 1.001f * 1.001f);
    EXPECT_GT(std::fabs(result[2]), 0.1f) << "it turns aside";
    // Full circles and segments ignore more.
    for (int i = 0; i < 10; ++i)
    {
        // With the circle added above, 11 circles and 10 segments are offered for 8 places of each
        // kind.
        query.addCircle(ahead, 0.5f, 1.0f, kZero, kZero);
        query.addSegment(ahead, desired);
    }
    EXPECT_EQ(query.getCircleCount(), 8);
    EXPECT_EQ(query.getSegmentCount(), 8);
}
} // namespace
