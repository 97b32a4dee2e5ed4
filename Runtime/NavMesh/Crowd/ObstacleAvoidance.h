#pragma once
// Sampled obstacle avoidance: candidate velocities around the desired one are scored against the
// circles of an agent's neighbours and its nearby walls, refined over a few passes.

#include <cstdint>

static constexpr int DT_AVOIDANCE_MAX_CIRCLES = 8;
static constexpr int DT_AVOIDANCE_MAX_SEGMENTS = 8;

// One quality preset; the crowd keeps five.
struct dtAvoidanceParams
{
    float velBias;
    float weightDesVel;
    float weightCurVel;
    float weightSide;
    float weightToi;
    float horizTime;
    uint8_t gridSize;     // divisions: samples per ring
    uint8_t adaptiveRings;
    uint8_t adaptiveDepth;
};

// The defaults every preset starts from.
dtAvoidanceParams dtDefaultAvoidanceParams();

// The share of the avoidance an agent of priority own takes on against another agent: half against an
// equal, all against a more important one (a larger priority), none against a less important one.
// Crowd obstacles always count as more important.
inline float dtAvoidanceWeight(int32_t own, int32_t other)
{
    return other == own ? 0.5f : (other > own ? 1.0f : 0.0f);
}

class dtAvoidanceQuery
{
public:
    dtAvoidanceQuery() { reset(); }
    void reset();
    // Ignored once 8 are stored.
    void addCircle(const float* position, float radius, float weight, const float* velocity,
                   const float* desiredVelocity);
    void addSegment(const float* start, const float* end);
    // The best candidate into newVelocity; returns the number of candidates scored. With nothing to
    // avoid the desired velocity is kept as it is.
    int sampleVelocityAdaptive(const float* position, float radius, float maxSpeed, const float* velocity,
                               const float* desiredVelocity, const dtAvoidanceParams& params, float* newVelocity);

    int getCircleCount() const { return m_circleCount; }
    int getSegmentCount() const { return m_segmentCount; }
    // The penalty of one candidate; prepare must have run for this position and preset.
    float processSample(const float* candidate, float radius, const float* position, const float* velocity,
                        const float* desiredVelocity) const;
    void prepare(const float* position, const float* desiredVelocity, float maxSpeed, const dtAvoidanceParams& params);

private:
    struct Circle
    {
        float position[3];
        float velocity[3];
        float radius;
        float weight;
        float desiredVelocity[3];
        float direction[3];
        float sideNormal[3];
    };
    struct Segment
    {
        float start[3];
        float end[3];
        uint8_t touch;
    };

    dtAvoidanceParams m_params = {};
    float m_inverseHorizonTime = 0.0f;
    float m_inverseMaxSpeed = 0.0f;
    Circle m_circles[DT_AVOIDANCE_MAX_CIRCLES];
    Segment m_segments[DT_AVOIDANCE_MAX_SEGMENTS];
    int m_circleCount = 0;
    int m_segmentCount = 0;
};
