// The particle system's curves against independent references: the core's Hermite evaluation, integrals of the
// same cubics by adaptive quadrature in double precision, and cubics built from known roots.

#include "Runtime/Particles/ParticleSystemCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Aggregate-initialised in the tables as {time, value, inSlope, outSlope}, so the field order is
// part of every table row. The two slopes are separate because a key may have a kink: {0, 1, 0, 2}
// arrives flat and leaves rising by 2 per unit of time.
struct KeyParams
{
    float time, value, inSlope, outSlope;
};

// Keys are handed over in the order given. They have to be in ascending time, since ReferenceValue
// walks them from the front and PiecewiseIntegral cuts at them in order. An empty vector is
// allowed and gives the curve without keys that the qualification test uses.
AnimationCurve MakeCurve(const std::vector<KeyParams>& params)
{
    std::vector<Keyframe> keys;
    for (const KeyParams& s : params)
    {
        Keyframe k(s.time, s.value);
        k.inSlope = s.inSlope;
        k.outSlope = s.outSlope;
        keys.push_back(k);
    }
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.InvalidateCache();
    return curve;
}

struct CurveCase
{
    const char* name;
    std::vector<KeyParams> keys;
};

// Curves spanning 0..1, so that the core's evaluation inside [0, 1] is the piecewise Hermite cubic.
const std::vector<CurveCase>& CurveTable()
{
    // Built once and returned by reference, so the tests can hold a pointer to the table while
    // they loop over it.
    static const std::vector<CurveCase> table = {
        {"constant", {{0, 2.5f, 0, 0}, {1, 2.5f, 0, 0}}},
        {"ramp", {{0, 0, 1, 1}, {1, 1, 1, 1}}},
        {"ease", {{0, -1, 0, 0}, {1, 3, 0, 0}}},
        {"steep slopes", {{0, 0, 5, 5}, {1, 0, -7, -7}}},
        {"three keys", {{0, 1, 0, 2}, {0.3f, 2, -1, -1}, {1, -0.5f, 4, 4}}},
        {"three keys late split", {{0, 0, 0, 0}, {0.85f, 1, 0, 0}, {1, 0, 0, 0}}},
    };
    return table;
}

// Four to eight keys: fit a PolynomialCurve but not the optimized form.
const std::vector<CurveCase>& LongCurveTable()
{
    // The order matters: the qualification test picks rows 0 and 1 by index. "inner keys" starts
    // at 0.2 and stops at 0.8, so it exercises the flat pieces at both ends, and "eight segments"
    // uses up all the room a PolynomialCurve has.
    static const std::vector<CurveCase> table = {
        {"four keys", {{0, 0, 1, 1}, {0.25f, 1, 0, 0}, {0.5f, -1, 2, 2}, {1, 0.5f, -1, -1}}},
        {"inner keys", {{0.2f, 1, 0, 1}, {0.5f, 2, 3, 3}, {0.8f, 0, -2, -2}}},
        {"eight segments",
         {{0, 0, 0, 0},
          {0.125f, 1, 0, 0},
          {0.25f, 0, 0, 0},
          {0.375f, 1, 0, 0},
          {0.5f, 0, 0, 0},
          {0.625f, 1, 0, 0},
          {0.75f, 0, 0, 0},
          {0.875f, 1, 0, 0},
          {1, 0, 0, 0}}},
    };
    return table;
}

// The curve's value at t in double precision: flat before the first and after the last key (the flat segments a
// PolynomialCurve adds), the Hermite cubic between, as an independent formula.
double ReferenceValue(const AnimationCurve& curve, double t)
{
    // Needs at least one key. With exactly one, the two range checks below cover every t, and the
    // segment search, which reads a following key, is not reached.
    int n = curve.GetKeyCount();
    if (t <= curve.GetKey(0).time)
        return curve.GetKey(0).value;
    if (t >= curve.GetKey(n - 1).time)
        return curve.GetKey(n - 1).value;
    // The last key's time is above t here, so the walk stops before running off the end. A t
    // exactly on an inner key stays in the segment to its left, which gives the same value as the
    // right one because both pass through the key.
    int j = 0;
    while (t > curve.GetKey(j + 1).time)
        ++j;
    const Keyframe& l = curve.GetKey(j);
    const Keyframe& r = curve.GetKey(j + 1);
    // Widening one operand makes the whole subtraction double, so the reference does not inherit
    // float rounding from the segment length.
    double dx = double(r.time) - l.time;
    // s runs from 0 to 1 within the segment while the slopes are per unit of time, which is why
    // the slope terms in the result are multiplied by dx.
    double s = (t - l.time) / dx;
    // At s = 0 just h00 is 1 and at s = 1 just h01 is 1, so the cubic meets both keys. For "steep
    // slopes" at t = 0.5, h10 is 0.125 and h11 is -0.125, giving 0.125 * 5 + 0.125 * 7 = 1.5.
    double h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
    double h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
    return h00 * l.value + h10 * dx * l.outSlope + h01 * r.value + h11 * dx * r.inSlope;
}

// Adaptive Simpson quadrature of f over [a, b].
double Integrate(const std::function<double(double)>& f, double a, double b, int depth = 14)
{
    double m = 0.5 * (a + b);
    // Simpson's rule is exact for cubics, so a single Hermite piece passes the first comparison up
    // to rounding. The (t - x) weighted integrand is of degree four and has to be halved until the
    // two estimates agree.
    double whole = (b - a) / 6 * (f(a) + 4 * f(m) + f(b));
    double left = (m - a) / 6 * (f(a) + 4 * f(0.5 * (a + m)) + f(m));
    double right = (b - m) / 6 * (f(m) + 4 * f(0.5 * (m + b)) + f(b));
    // The depth limit bounds the work at 2^14 leaves when the estimates never agree, as with a NaN
    // integrand. The tolerance is absolute and is not tightened for the halves. An empty interval
    // gives 0 at once.
    if (depth == 0 || std::fabs(left + right - whole) < 1e-12)
        return left + right;
    return Integrate(f, a, m, depth - 1) + Integrate(f, m, b, depth - 1);
}

// Does not cut at the keys, so it suits a curve that is one cubic over [0, t]. The ranges test
// calls it with keys at 0 and 1; for curves with inner keys use PiecewiseSingle.
double ReferenceIntegral(const AnimationCurve& curve, double scale, double t)
{
    return Integrate([&](double x) { return scale * ReferenceValue(curve, x); }, 0.0, t);
}

// Splits [0, t] at key times so that quadrature sees smooth pieces only.
double PiecewiseIntegral(const AnimationCurve& curve, double t, const std::function<double(double, double)>& over)
{
    // Both comparisons are strict so that a key at 0 or at t does not add an empty piece. For
    // "inner keys" and t = 0.5 the cuts are 0, 0.2 and 0.5.
    std::vector<double> cuts = {0.0};
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        if (curve.GetKey(i).time > 0 && curve.GetKey(i).time < t)
            cuts.push_back(curve.GetKey(i).time);
    // With t = 0 the list is {0, 0}: one empty piece, and a sum of 0.
    cuts.push_back(t);
    double sum = 0;
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
        sum += over(cuts[i], cuts[i + 1]);
    return sum;
}

// The pieces are simply added, as the integral over [0, t] is the sum over its parts.
double PiecewiseSingle(const AnimationCurve& curve, double scale, double t)
{
    return PiecewiseIntegral(curve, t, [&](double a, double b) {
        return Integrate([&](double x) { return scale * ReferenceValue(curve, x); }, a, b);
    });
}

// The integral of the integral from 0 to t equals one integral weighted by (t - x), so no nested
// quadrature is needed. The weight uses the outer t and not the piece's end b; otherwise early
// pieces would lose what they contribute during the later ones. A constant 2.5 with scale 1.5 at t
// = 1 gives 3.75 / 2 = 1.875.
double PiecewiseDouble(const AnimationCurve& curve, double scale, double t)
{
    return PiecewiseIntegral(curve, t, [&](double a, double b) {
        return Integrate([&](double x) { return (t - x) * scale * ReferenceValue(curve, x); }, a, b);
    });
}

// The tolerance is absolute up to a magnitude of 1 and relative above it. With 1e-5, an expected
// 0.01 may be off by 1e-5 and an expected 3 by 3e-5.
void ExpectNear(double expected, double actual, double tolerance, const std::string& where)
{
    EXPECT_NEAR(expected, actual, tolerance * std::max(1.0, std::fabs(expected))) << where;
}
} // namespace

TEST(ParticleCurves, PolynomialFormsEqualHermiteEvaluationAtAThousandTimes)
{
    for (const CurveCase& c : CurveTable())
    {
        AnimationCurve curve = MakeCurve(c.keys);
        OptimizedPolynomialCurve optimized;
        ASSERT_TRUE(optimized.BuildOptimizedCurve(curve, 1.0f)) << c.name;
        // Dividing by 999 puts the first sample at exactly 0 and the last at exactly 1, so both
        // end keys are covered.
        for (int i = 0; i < 1000; ++i)
        {
            float t = float(i) / 999.0f;
            ExpectNear(curve.Evaluate(t), optimized.Evaluate(t), 1e-5, std::string(c.name) + " t " + std::to_string(t));
        }
    }
    // The list holds pointers, so neither table is copied.
    for (const auto* table : {&CurveTable(), &LongCurveTable()})
        for (const CurveCase& c : *table)
        {
            AnimationCurve curve = MakeCurve(c.keys);
            ASSERT_TRUE(PolynomialCurve::Fits(curve)) << c.name;
            PolynomialCurve polynomial;
            ASSERT_TRUE(polynomial.BuildCurve(curve, 1.0f)) << c.name;
            // Each segment evaluated in its local time against the Hermite reference.
            for (int i = 0; i < 1000; ++i)
            {
                float t = float(i) / 999.0f;
                // times[s] is the end of segment s. The search terminates because the last segment
                // ends at 1.01, past the largest t of 1. For "four keys" at t = 0.3 it stops at s
                // = 1, as times[0] is 0.25.
                int s = 0;
                while (t > polynomial.times[s])
                    ++s;
                // The coefficients are relative to the segment's start and in unscaled time, so x
                // is 0.05 in that example and not a 0..1 fraction.
                float x = t - (s == 0 ? 0.0f : polynomial.times[s - 1]);
                const Polynomial& p = polynomial.segments[s];
                // Horner form: a is the cubic coefficient and d the value at the segment's start.
                float value = p.d + x * (p.c + x * (p.b + x * p.a));
                ExpectNear(ReferenceValue(curve, t), value, 1e-5, std::string(c.name) + " t " + std::to_string(t));
            }
        }
}

TEST(ParticleCurves, IntegralsEqualQuadratureOfTheSameCubics)
{
    // Anything but 1, so that a scale which is dropped or applied twice changes the result.
    const float scale = 1.5f;
    for (const CurveCase& c : CurveTable())
    {
        AnimationCurve curve = MakeCurve(c.keys);
        OptimizedPolynomialCurve once, twice;
        ASSERT_TRUE(once.BuildOptimizedCurve(curve, scale));
        // Integrate and DoubleIntegrate rewrite the coefficients in place, so the copy has to be
        // taken before either runs. Each result is then read through the evaluator that matches
        // it.
        twice = once;
        once.Integrate();
        twice.DoubleIntegrate();
        // Includes 0, where both integrals vanish, and 0.3 and 0.85, the split times of the
        // three-key cases.
        for (float t : {0.0f, 0.1f, 0.3f, 0.5f, 0.77f, 0.85f, 1.0f})
        {
            std::string where = std::string(c.name) + " t " + std::to_string(t);
            ExpectNear(PiecewiseSingle(curve, scale, t), once.EvaluateIntegrated(t), 1e-5, where);
            ExpectNear(PiecewiseDouble(curve, scale, t), twice.EvaluateDoubleIntegrated(t), 1e-5, where);
        }
    }
    for (const auto* table : {&CurveTable(), &LongCurveTable()})
        for (const CurveCase& c : *table)
        {
            AnimationCurve curve = MakeCurve(c.keys);
            PolynomialCurve once, twice;
            ASSERT_TRUE(once.BuildCurve(curve, scale));
            twice = once;
            once.Integrate();
            twice.DoubleIntegrate();
            // 0.2 and 0.5 fall on keys of "inner keys", and 0.9 lies in its flat tail after the
            // last key at 0.8, so the sums carried across segment borders are tested too.
            for (float t : {0.0f, 0.1f, 0.2f, 0.3f, 0.5f, 0.77f, 0.9f, 1.0f})
            {
                std::string where = std::string(c.name) + " t " + std::to_string(t);
                ExpectNear(PiecewiseSingle(curve, scale, t), once.EvaluateIntegrated(t), 1e-5, where);
                ExpectNear(PiecewiseDouble(curve, scale, t), twice.EvaluateDoubleIntegrated(t), 1e-5, where);
            }
        }
}

TEST(ParticleCurves, SolveCubicFindsTheRootsOfCubicsBuiltFromThem)
{
    struct RootCase
    {
        double a;
        std::vector<double> roots; // real roots; the rest of the cubic is a x^2 + 1 factor when only one is given
    };
    // Covers both signs of the leading coefficient, distinct, double and triple roots, and cubics
    // with a single real root. Repeated roots are listed, and so expected, once per multiplicity.
    const std::vector<RootCase> cases = {
        {1, {1, 2, 3}},     {2, {-1, 0.5, 4}},     {-0.5, {0.25, 0.75, 0.8}}, {1, {0, 0, 0}},
        {3, {-2, -2, 1}},   {1, {0.1, 0.2, -0.3}}, {1, {2}},                  {-4, {-0.7}},
    };
    for (const RootCase& rc : cases)
    {
        double a = rc.a, b, c, d;
        if (rc.roots.size() == 3)
        {
            double r1 = rc.roots[0], r2 = rc.roots[1], r3 = rc.roots[2];
            // Coefficients by expanding a (x - r1)(x - r2)(x - r3). Roots 1, 2, 3 with a = 1 give
            // b = -6, c = 11, d = -6.
            b = -a * (r1 + r2 + r3);
            c = a * (r1 * r2 + r1 * r3 + r2 * r3);
            d = -a * r1 * r2 * r3;
        }
        else
        {
            // a (x - r)(x^2 + 1)
            double r = rc.roots[0];
            // The factor x^2 + 1 has no real root, so r is the one real solution. For r = 2 and a
            // = 1 the coefficients are 1, -2, 1, -2.
            b = -a * r;
            c = a;
            d = -a * r;
        }
        float roots[3];
        int count = SolveCubic(float(a), float(b), float(c), float(d), roots);
        // Has to stop the test on a mismatch, since count is used below to index the expected
        // roots.
        ASSERT_EQ(int(rc.roots.size()), count) << rc.a << " " << rc.roots[0];
        std::vector<double> found(roots, roots + count);
        std::vector<double> expected = rc.roots;
        // SolveCubic's order is not relied on, so both lists are sorted before they are paired up.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        // Near a double root a coefficient error e moves the root by about the square root of e.
        // Float rounding near 1e-7 thus becomes some 3e-4, which needs the wider tolerance.
        // Sorting comes first, so comparing the two smallest finds the repeated pairs in this
        // table.
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(expected[i], found[i], rc.roots.size() == 3 && expected[0] == expected[1] ? 2e-3 : 1e-5)
                << "root " << i << " of case with first root " << rc.roots[0];
    }
}

TEST(ParticleCurves, SolveCubicFallsBackToTheQuadraticAndLine)
{
    float roots[3];
    // x^2 - 3x + 2 has the roots 1 and 2; max and min make the checks independent of their order.
    ASSERT_EQ(2, SolveCubic(0.0f, 1.0f, -3.0f, 2.0f, roots));
    EXPECT_FLOAT_EQ(2.0f, std::max(roots[0], roots[1]));
    EXPECT_FLOAT_EQ(1.0f, std::min(roots[0], roots[1]));
    // x^2 + 1 has no real root.
    EXPECT_EQ(0, SolveCubic(0.0f, 1.0f, 0.0f, 1.0f, roots));
    ASSERT_EQ(1, SolveCubic(0.0f, 0.0f, 2.0f, -1.0f, roots));
    EXPECT_FLOAT_EQ(0.5f, roots[0]);
    EXPECT_EQ(0, SolveCubic(0.0f, 0.0f, 0.0f, 1.0f, roots));
    // A triple root at 0: the closed form's g / u is 0 / 0 and must not leak a NaN.
    ASSERT_GE(SolveCubic(1.0f, 0.0f, 0.0f, 0.0f, roots), 1);
    // A NaN compares unequal to 0, so this check also fails on one.
    EXPECT_EQ(0.0f, roots[0]);
}

TEST(ParticleCurves, WhichCurvesQualifyForEachForm)
{
    struct FitCase
    {
        const char* name;
        std::vector<KeyParams> keys;
        bool optimizable;
        bool fitsPolynomial;
        int segments; // of the PolynomialCurve when it fits
    };
    // Ten keys from 0 to 1 make nine segments, one more than a PolynomialCurve holds.
    std::vector<KeyParams> tenKeys;
    for (int i = 0; i < 10; ++i)
        tenKeys.push_back({i / 9.0f, float(i % 2), 0, 0});
    tenKeys.back().time = 1.0f;
    // Flat ends count as segments: three keys from 0.2 to 0.8 make two cubics plus a lead-in and a
    // tail, 4 in all. A last key at 0.99995 is close enough to 1 for the optimized form, yet the
    // polynomial still adds a tail after it.
    const std::vector<FitCase> cases = {
        {"empty", {}, true, true, 1},
        {"one key", {{0.5f, 3, 0, 0}}, true, true, 1},
        {"two keys 0..1", {{0, 0, 0, 0}, {1, 1, 0, 0}}, true, true, 1},
        {"last key at 0.99995", {{0, 0, 0, 0}, {0.99995f, 1, 0, 0}}, true, true, 2},
        {"last key at 0.999", {{0, 0, 0, 0}, {0.999f, 1, 0, 0}}, false, true, 2},
        {"four keys", LongCurveTable()[0].keys, false, true, 3},
        {"keys from 0.2 to 0.8", LongCurveTable()[1].keys, false, true, 4},
        {"ten keys", tenKeys, false, false, 0},
    };
    for (const FitCase& fc : cases)
    {
        AnimationCurve curve = MakeCurve(fc.keys);
        OptimizedPolynomialCurve optimized;
        EXPECT_EQ(fc.optimizable, optimized.BuildOptimizedCurve(curve, 1.0f)) << fc.name;
        EXPECT_EQ(fc.fitsPolynomial, PolynomialCurve::Fits(curve)) << fc.name;
        PolynomialCurve polynomial;
        EXPECT_EQ(fc.fitsPolynomial, polynomial.BuildCurve(curve, 1.0f)) << fc.name;
        if (fc.fitsPolynomial)
        {
            EXPECT_EQ(fc.segments, polynomial.segmentCount) << fc.name;
            // The last segment ends at 1.01 whatever the keys are, which gives lookups at t = 1
            // some margin.
            EXPECT_FLOAT_EQ(1.01f, polynomial.times[polynomial.segmentCount - 1]) << fc.name;
        }
        else
        {
            // A curve that does not fit builds the zero curve instead of writing past the eight segments.
            EXPECT_EQ(1, polynomial.segmentCount) << fc.name;
        }
    }
}

TEST(ParticleCurves, TwoKeyOptimizedCurveExtrapolatesSegmentZeroBeyondOne)
{
    AnimationCurve curve = MakeCurve({{0, 0, 1, 1}, {1, 2, 3, 3}});
    OptimizedPolynomialCurve optimized;
    ASSERT_TRUE(optimized.BuildOptimizedCurve(curve, 1.0f));
    // Two keys leave no inner key to split at, so the split sits at 1.
    EXPECT_EQ(1.0f, optimized.splitTime);
    const Polynomial& p = optimized.segment0;
    // Beyond the split the copy runs in s = t - 1.
    EXPECT_FLOAT_EQ(p.d + 0.5f * (p.c + 0.5f * (p.b + 0.5f * p.a)), optimized.Evaluate(1.5f));
}

TEST(ParticleCurves, PolynomialIntegralsEndAtOnePointZeroOne)
{
    AnimationCurve curve = MakeCurve({{0, 2, 0, 0}, {1, 2, 0, 0}});
    PolynomialCurve polynomial;
    ASSERT_TRUE(polynomial.BuildCurve(curve, 1.0f));
    // Copied before the first Integrate call, as integration changes the polynomial itself.
    PolynomialCurve twice = polynomial;
    polynomial.Integrate();
    twice.DoubleIntegrate();
    EXPECT_NEAR(2.0f * 1.005f, polynomial.EvaluateIntegrated(1.005f), 1e-5);
    // Past 1.01 no segment contains the time and both evaluators return 1, not the running
    // integral, which would be about 2.04 here.
    EXPECT_EQ(1.0f, polynomial.EvaluateIntegrated(1.02f));
    EXPECT_EQ(1.0f, twice.EvaluateDoubleIntegrated(1.02f));
}

TEST(ParticleCurves, MinMaxCurveEvaluatesEachState)
{
    MinMaxCurve curve;
    // A default curve gives 1 whatever the time (first argument) and the blend factor (second).
    EXPECT_EQ(1.0f, curve.Evaluate(0.3f, 0.7f));

    curve.minMaxState = kMMCTwoScalars;
    curve.scalar = 0.5f;
    curve.minCurve = MakeCurve({{0, 2, 0, 0}, {1, 2, 0, 0}});
    curve.maxCurve = MakeCurve({{0, 4, 0, 0}, {1, 4, 0, 0}});
    curve.isOptimizedCurve = curve.BuildOptimized();
    // Blends the two constants by r and then applies the scalar: 0.5 * (2 + 0.25 * (4 - 2)) =
    // 1.25.
    EXPECT_FLOAT_EQ(1.25f, curve.Evaluate(0.5f, 0.25f));

    curve.minMaxState = kMMCTwoCurves;
    curve.maxCurve = MakeCurve({{0, 0, 2, 2}, {1, 2, 2, 2}});
    curve.minCurve = MakeCurve({{0, -1, 0, 0}, {1, -1, 0, 0}});
    // Rebuilt after each change of state or curves, because the flag and the polynomials describe
    // the curves as they were at the last build.
    curve.isOptimizedCurve = curve.BuildOptimized();
    ASSERT_TRUE(curve.isOptimizedCurve);
    float optimized = curve.Evaluate(0.5f, 0.25f);
    // Clearing the flag sends the same curves through key evaluation, so the two paths can be
    // compared.
    curve.isOptimizedCurve = false;
    float keyed = curve.Evaluate(0.5f, 0.25f);
    // At t = 0.5 the max curve gives 1 * 0.5 and the min curve -1 * 0.5, so the blend is 0.125 -
    // 0.375 = -0.25.
    EXPECT_NEAR(0.25f * 1.0f * 0.5f + 0.75f * -0.5f, keyed, 1e-6);
    EXPECT_NEAR(keyed, optimized, 1e-6);

    // The state Curve uses the max side for both, whatever r is.
    curve.minMaxState = kMMCCurve;
    curve.isOptimizedCurve = curve.BuildOptimized();
    EXPECT_NEAR(0.5f, curve.Evaluate(0.5f, 0.0f), 1e-6);
    EXPECT_NEAR(0.5f, curve.Evaluate(0.5f, 1.0f), 1e-6);
}

TEST(ParticleCurves, MinMaxCurveRanges)
{
    // One value of each sign: the integral starts at 0, so 0 is the lower bound for 3 and the
    // upper bound for -2.
    for (float v : {3.0f, -2.0f})
    {
        MinMaxCurve curve;
        curve.minMaxState = kMMCCurve;
        curve.maxCurve = MakeCurve({{0, v, 0, 0}, {1, v, 0, 0}});
        curve.isOptimizedCurve = curve.BuildOptimized();
        FloatRange integrated = curve.GetIntegratedRange();
        EXPECT_NEAR(std::min(0.0f, v), integrated.first, 1e-6) << v;
        EXPECT_NEAR(std::max(0.0f, v), integrated.second, 1e-6) << v;
        // The general form's last segment runs on to 1.01.
        curve.isOptimizedCurve = false;
        FloatRange general = curve.GetIntegratedRange();
        EXPECT_NEAR(std::min(0.0f, 1.01f * v), general.first, 1e-5) << v;
        EXPECT_NEAR(std::max(0.0f, 1.01f * v), general.second, 1e-5) << v;
        FloatRange twice = curve.GetDoubleIntegratedRange();
        // Unlike the single integral, the double one is ranged up to time 1: for 3 that is 1.5,
        // where running on to 1.01 would give about 1.53.
        EXPECT_NEAR(std::min(0.0f, v / 2), twice.first, 1e-5) << v;
        EXPECT_NEAR(std::max(0.0f, v / 2), twice.second, 1e-5) << v;
    }

    // An overshooting curve: its scalar range includes the extreme between the keys.
    MinMaxCurve curve;
    curve.minMaxState = kMMCCurve;
    curve.scalar = 2.0f;
    curve.maxCurve = MakeCurve({{0, 0, 4, 4}, {1, 0, 4, 4}});
    FloatRange scalarRange = curve.GetScalarRange();
    // Starting at 0 is harmless because the curve itself is 0 at both keys.
    double peak = 0, trough = 0;
    for (int i = 0; i <= 10000; ++i)
    {
        double value = ReferenceValue(curve.maxCurve, i / 10000.0);
        peak = std::max(peak, value);
        trough = std::min(trough, value);
    }
    // The factor 2 is the curve's scalar, which the range includes.
    EXPECT_NEAR(2 * trough, scalarRange.first, 1e-4);
    EXPECT_NEAR(2 * peak, scalarRange.second, 1e-4);

    // The integrated range of the same curve: its integral rises then falls back to 0 at 1.
    curve.isOptimizedCurve = curve.BuildOptimized();
    FloatRange integrated = curve.GetIntegratedRange();
    // By symmetry the integral peaks at t = 0.5, at about 0.25 with the scalar of 2.
    double best = 0;
    for (int i = 0; i <= 1000; ++i)
        best = std::max(best, ReferenceIntegral(curve.maxCurve, 2.0, i / 1000.0));
    EXPECT_NEAR(best, integrated.second, 1e-4);
    EXPECT_NEAR(0.0f, integrated.first, 1e-5);

    // A scalar state keeps the default curve's range times scalar; a negative scalar does not reorder.
    MinMaxCurve negative;
    negative.scalar = -3.0f;
    FloatRange range = negative.GetScalarRange();
    EXPECT_EQ(-3.0f, range.first);
    EXPECT_EQ(-3.0f, range.second);
}

TEST(ParticleCurves, InverseLerpParamsMapTheRangeOntoZeroToOne)
{
    // Returns a factor and an offset to be used as first * x + second. For 2..6 they come to 0.25
    // and -0.5, so 3 maps to 0.25.
    FloatRange params = InverseLerpParams(FloatRange(2.0f, 6.0f));
    EXPECT_FLOAT_EQ(0.0f, params.first * 2.0f + params.second);
    EXPECT_FLOAT_EQ(1.0f, params.first * 6.0f + params.second);
    EXPECT_FLOAT_EQ(0.25f, params.first * 3.0f + params.second);
}
