#pragma once
// How the modules evaluate their curves per particle: at the normalized age or at the speed mapped through a
// range, with the particle's fixed random values; one curve, or three axis curves carried into the simulation
// space.

#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/Particles/ParticleSystemCurves.h"
#include "Runtime/Particles/ParticleSystemParticles.h"
#include "Runtime/Particles/ParticleSystemRandom.h"

// The normalized age of each particle (0 at birth), read through pointers taken once: stores into byte arrays
// (colours) may alias anything and would otherwise reload the arrays' addresses per particle.
struct AgeInput
{
    explicit AgeInput(const ParticleSystemParticles& ps)
        : start(ps.startLifetime.Data()), left(ps.lifetime.Data())
    {
    }
    float operator()(uint32_t i) const { return (start[i] - left[i]) / start[i]; }
    const float* start;
    const float* left;
};

// The normalized age kept at least 0; NaN gives 0.
struct AgeOrZeroInput : AgeInput
{
    using AgeInput::AgeInput;
    float operator()(uint32_t i) const
    {
        float age = AgeInput::operator()(i);
        return age > 0.0f ? age : 0.0f;
    }
};

// The length of velocity + animatedVelocity mapped through range into [0, 1]; NaN gives 0.
struct SpeedInput
{
    SpeedInput(const ParticleSystemParticles& ps, const Vector2f& range)
        : velocity(ps.velocity.Data()), animatedVelocity(ps.animatedVelocity.Data())
    {
        FloatRange params = InverseLerpParams(FloatRange(range.x, range.y));
        scale = params.first;
        offset = params.second;
    }
    float operator()(uint32_t i) const
    {
        float x = Magnitude(velocity[i] + animatedVelocity[i]) * scale + offset;
        return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
    }
    const Vector3f* velocity;
    const Vector3f* animatedVelocity;
    float scale, offset;
};

// Whether a curve evaluates through its fast form (MinMaxCurve::Evaluate's choice).
inline bool UsesFastForm(const MinMaxCurve& curve)
{
    return curve.isOptimizedCurve && curve.minMaxState != kMMCScalar && curve.minMaxState != kMMCTwoScalars;
}

// A curve's fast form copied into the loop's own locals: the loops store floats and colour bytes, which may
// alias the curve's coefficients and would otherwise reload them for every particle.
struct FastCurveCopy
{
    explicit FastCurveCopy(const MinMaxCurve& curve)
        : curves(curve.polyCurves), twoCurves(curve.minMaxState == kMMCTwoCurves)
    {
    }
    float operator()(float t, float r) const { return BlendOptimizedCurves(curves, twoCurves, t, r); }

    MinMaxOptimizedPolyCurves curves;
    bool twoCurves;
};

// Calls apply(i, value) for particles [first, end) with the curve at inputOf(i) and the particle's random
// value at randomOffset. The curve's state picks the loop once; a constant skips the input and the draw.
template <class InputOf, class Apply>
void ForEachCurveValue(const MinMaxCurve& curve, uint32_t randomOffset, const ParticleSystemParticles& ps,
                       uint32_t first, uint32_t end, InputOf inputOf, Apply&& apply)
{
    if (curve.minMaxState == kMMCScalar)
    {
        const float scalar = curve.scalar;
        for (uint32_t i = first; i < end; ++i)
            apply(i, scalar);
        return;
    }
    const uint32_t* seeds = ps.randomSeed.Data();
    if (UsesFastForm(curve))
    {
        const FastCurveCopy fast(curve);
        for (uint32_t i = first; i < end; ++i)
            apply(i, fast(inputOf(i), ParticleRandom01(seeds[i], randomOffset)));
        return;
    }
    for (uint32_t i = first; i < end; ++i)
        apply(i, curve.Evaluate(inputOf(i), ParticleRandom01(seeds[i], randomOffset)));
}

// The first three floats of a generator seeded with seed + offset.
inline void ParticleRandom3(uint32_t seed, uint32_t offset, float r[3])
{
    Rand rand(seed + offset);
    r[0] = rand.GetFloat();
    r[1] = rand.GetFloat();
    r[2] = rand.GetFloat();
}

inline Vector3f EvaluateAxes(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, float age,
                             const float r[3])
{
    return Vector3f(x.Evaluate(age, r[0]), y.Evaluate(age, r[1]), z.Evaluate(age, r[2]));
}

// Whether all three curves evaluate through their fast form.
inline bool AxesUseFastForm(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
{
    return UsesFastForm(x) && UsesFastForm(y) && UsesFastForm(z);
}

// Calls apply(i, value) for particles [first, end) with the three curves at the particle's age, choosing the
// loop once: the fast forms directly when all three have one, else the general evaluation. draw fills the
// three random values of particle i.
template <class Draw, class Apply>
void ForEachAxesValue(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z,
                      const ParticleSystemParticles& ps, uint32_t first, uint32_t end, Draw&& draw, Apply&& apply)
{
    float r[3];
    AgeInput ageOf(ps);
    if (AxesUseFastForm(x, y, z))
    {
        const FastCurveCopy fastX(x), fastY(y), fastZ(z);
        for (uint32_t i = first; i < end; ++i)
        {
            draw(i, r);
            float age = ageOf(i);
            apply(i, Vector3f(fastX(age, r[0]), fastY(age, r[1]), fastZ(age, r[2])));
        }
        return;
    }
    for (uint32_t i = first; i < end; ++i)
    {
        draw(i, r);
        apply(i, EvaluateAxes(x, y, z, ageOf(i), r));
    }
}

// A curve's integrals over normalized age for the closed-form updates, built once per call: the integrated
// copies of its fast form when it has one, else of its general polynomial form. Constants integrate exactly.
class IntegratedCurve
{
public:
    explicit IntegratedCurve(const MinMaxCurve& curve);
    // (1 - r) x the min side's integral from 0 to a + r x the max side's; once and twice.
    float Integral(float a, float r) const;
    float DoubleIntegral(float a, float r) const;

private:
    // The constant each side takes in the states that ignore the curves' shapes.
    bool m_Constant;
    float m_Min, m_Max;
    bool m_Fast;
    MinMaxOptimizedPolyCurves m_FastOnce, m_FastTwice;
    MinMaxPolyCurves m_GeneralOnce, m_GeneralTwice;
};

// Three axis curves integrated, evaluated with a particle's three random values.
struct IntegratedAxes
{
    IntegratedAxes(const MinMaxCurve& inX, const MinMaxCurve& inY, const MinMaxCurve& inZ) : x(inX), y(inY), z(inZ)
    {
    }
    Vector3f Integral(float a, const float r[3]) const
    {
        return Vector3f(x.Integral(a, r[0]), y.Integral(a, r[1]), z.Integral(a, r[2]));
    }
    Vector3f DoubleIntegral(float a, const float r[3]) const
    {
        return Vector3f(x.DoubleIntegral(a, r[0]), y.DoubleIntegral(a, r[1]), z.DoubleIntegral(a, r[2]));
    }

    IntegratedCurve x, y, z;
};

// Calls apply(i, integrated, age, r) for every particle of the set with the three axes integrated once for
// the call, the particle's normalized age and its three random values.
template <class Apply>
void ForEachIntegratedAxes(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, uint32_t randomOffset,
                           const ParticleSystemParticles& ps, Apply&& apply)
{
    IntegratedAxes integrated(x, y, z);
    AgeInput ageOf(ps);
    for (uint32_t i = 0; i < ps.Size(); ++i)
    {
        float r[3];
        ParticleRandom3(ps.randomSeed[i], randomOffset, r);
        apply(i, integrated, ageOf(i), r);
    }
}

// A displacement box given in world axes brought into the emitter's local ones through the inverse of the
// emitter's matrix; unchanged when it is in local axes already.
void BoxIntoEmitterSpace(Vector3f& lo, Vector3f& hi, bool inWorldSpace, const Matrix4x4f& emitterMatrix);

// The box of the three axes' ranges (rangeOf each curve) times scale, in the emitter's axes.
template <class RangeOf>
void AxesRangeBox(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, RangeOf rangeOf, float scale,
                  bool inWorldSpace, const Matrix4x4f& emitterMatrix, Vector3f& lo, Vector3f& hi)
{
    const MinMaxCurve* axes[3] = {&x, &y, &z};
    for (int axis = 0; axis < 3; ++axis)
    {
        FloatRange range = rangeOf(*axes[axis]);
        lo[axis] = range.first * scale;
        hi[axis] = range.second * scale;
    }
    BoxIntoEmitterSpace(lo, hi, inWorldSpace, emitterMatrix);
}
