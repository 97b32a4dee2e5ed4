/*
 * Converts keyed animation curves into piecewise cubics and answers their values, their single and
 * double integrals and their ranges. A curve becomes either two cubics, when it has at most three
 * keys, or up to eight. MinMaxCurve pairs a max and a min side in one of these forms with its
 * scalar baked in, and falls back to the keyed curves when the two-cubic form does not hold.
 * Integration rewrites coefficients in place, so a polynomial curve must be built, integrated once
 * (singly or doubly), and then asked only for that integral.
 */
#include "Runtime/Particles/ParticleSystemCurves.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace
{
// Hermite coefficients of key segment left..left+1 in local time (u = t - time of the left key).
Polynomial KeySegment(const AnimationCurve& curve, int left)
{
    AnimationCurve::Cache cache;
    curve.CalculateCacheCoefficients(cache, left, left + 1, 0.0f);
    return {cache.coefficients[0], cache.coefficients[1], cache.coefficients[2], cache.coefficients[3]};
}

// The real roots of a x^2 + b x + c in single precision; a nearly 0 solves the line, b nearly 0 too gives none.
int SolveQuadratic(float a, float b, float c, float roots[2])
{
    // Nearly straight segments give a tiny a, and the divisions by a below would blow up on it.
    if (std::fabs(a) < 0.00001f)
    {
        if (std::fabs(b) > 0.00001f)
        {
            roots[0] = -c / b;
            return 1;
        }
        return 0;
    }
    float delta = b * b - 4.0f * a * c;
    if (delta < 0.0f)
        return 0;
    // When delta is 0 the same root comes out twice; callers that widen a range just see the same
    // value again.
    float sqrtDelta = std::sqrt(delta);
    roots[0] = (sqrtDelta - b) * 0.5f / a;
    roots[1] = (-b - sqrtDelta) * 0.5f / a;
    return 2;
}

void ScalePolynomial(Polynomial& p, float scale)
{
    p.a *= scale;
    p.b *= scale;
    p.c *= scale;
    p.d *= scale;
}

// Integrated segments hold the antiderivative divided by x; its derivative is the original cubic.
void IntegrateInPlace(Polynomial& p)
{
    // One factor x is left out so that four coefficients still suffice; EvaluateIntegrated
    // multiplies it back. d needs no division, as the integral of a constant d is already x * d.
    p.a /= 4.0f;
    p.b /= 3.0f;
    p.c /= 2.0f;
}

// Here x^2 is factored out: a x^3 integrates twice to a x^5 / 20. A constant 1 is stored as 0.5,
// and at x = 0.5 yields 0.25 * 0.5 = 0.125.
void DoubleIntegrateInPlace(Polynomial& p)
{
    p.a /= 20.0f;
    p.b /= 12.0f;
    p.c /= 6.0f;
    p.d /= 2.0f;
}

// The integral of p over [0, x].
float IntegralOver(const Polynomial& p, float x)
{
    // Expects the original coefficients. Run on an integrated segment, it would divide them a
    // second time.
    return x * (p.d + x * (p.c / 2.0f + x * (p.b / 3.0f + x * p.a / 4.0f)));
}

float Horner(const Polynomial& p, float x)
{
    return p.d + x * (p.c + x * (p.b + x * p.a));
}

// Widens range by an integrated curve's extremes inside [start, end) and its value at end; p is the segment in
// its integrated form, whose derivative 4a x^3 + 3b x^2 + 2c x + d is the original cubic.
template <class EvaluateAt>
void EncapsulateIntegratedSegment(FloatRange& range, const Polynomial& p, float start, float end,
                                  EvaluateAt evaluate)
{
    float roots[3];
    // The factors 4, 3 and 2 undo the divisions of IntegrateInPlace.
    int count = SolveCubic(4.0f * p.a, 3.0f * p.b, 2.0f * p.c, p.d, roots);
    for (int i = 0; i < count; ++i)
    {
        // Roots are in the segment's local time, while evaluate takes curve time.
        float t = start + roots[i];
        if (start <= t && t < end)
            EncapsulateRange(range, evaluate(t));
    }
    // The start needs no call of its own: it is the previous segment's end, or time 0, where the
    // integral is 0 and already in the range.
    EncapsulateRange(range, evaluate(end));
}

// The double integrals are bounded by sampling: 20 steps of 0.05, accumulated in single precision.
template <class EvaluateAt>
FloatRange SampleDoubleIntegrated(EvaluateAt evaluate)
{
    // Both integrals are 0 at time 0, so 0 belongs to the range before any sample.
    FloatRange range(0.0f, 0.0f);
    float t = 0.0f;
    for (int i = 0; i < 20; ++i)
    {
        t += 0.05f;
        EncapsulateRange(range, evaluate(t));
    }
    return range;
}

FloatRange Combine(FloatRange a, FloatRange b)
{
    return FloatRange(std::min(a.first, b.first), std::max(a.second, b.second));
}

// Keys at exactly 0 and 1 pass the end-key test of BuildOptimizedCurve.
void SetConstantTwoKeyCurve(AnimationCurve& curve, float value)
{
    Keyframe keys[2] = {Keyframe(0.0f, value), Keyframe(1.0f, value)};
    curve.Assign(keys, keys + 2);
    curve.InvalidateCache();
}
} // namespace

FloatRange InverseLerpParams(FloatRange range)
{
    // The ends must differ, since their distance is the divisor. For (2, 6) the result is (0.25,
    // -0.5): 2 maps to 0 and 6 to 1.
    float scale = 1.0f / (range.second - range.first);
    return FloatRange(scale, -range.first * scale);
}

int SolveCubic(float a, float b, float c, float d, float roots[3])
{
    if (std::fabs(a) >= 0.0001f)
    {
        // Substituting x = y - q removes the square term and leaves y^3 + 3g y + 2e = 0. The sign
        // of g^3 + e^2 then tells one real root from three.
        double p = double(c) / a;
        double q = double(b) / (3.0 * a);
        double g = p / 3.0 - q * q;
        double h = g * g * g;
        double e = double(d) / (2.0 * a) + q * q * q - p * q / 2.0;
        double discriminant = h + e * e;
        double x0;
        if (discriminant >= 0.0)
        {
            double u = std::cbrt(std::sqrt(discriminant) - e);
            // u is 0 only when g is 0 too (a triple root at -q); g / u would be 0 / 0.
            x0 = u - q - (u != 0.0 ? g / u : 0.0);
        }
        else
        {
            // Three real roots: h is negative here, so m is real, and the cosine form avoids
            // complex cube roots. The clamp keeps rounding from pushing acos outside its domain.
            // For x^3 - x, g = -1/3 and e = 0, theta is pi/2 and x0 = 1.1547 * cos(pi/6), about 1.
            double m = std::sqrt(-h);
            double theta = std::acos(std::clamp(-e / m, -1.0, 1.0));
            double mCbrt = std::cbrt(m);
            x0 = (mCbrt - g / mCbrt) * std::cos(theta / 3.0) - q;
        }
        roots[0] = float(x0);
        // Deflated by the root found: the quadratic a x^2 + (a x0 + b) x + (b x0 + c + a x0^2).
        float qb = a * roots[0] + b;
        float qc = b * roots[0] + c + a * roots[0] * roots[0];
        // a is at least 0.0001 in size here, above SolveQuadratic's cut-off, so the quadratic
        // never degrades to a line. For x^3 - x and root 1 it is x^2 + x, adding 0 and -1.
        return 1 + SolveQuadratic(a, qb, qc, roots + 1);
    }
    return SolveQuadratic(b, c, d, roots);
}

void CalculateCurveRange(const AnimationCurve& curve, FloatRange& range)
{
    int keyCount = curve.GetKeyCount();
    if (keyCount == 0)
        return;
    // The loop adds only inner extremes and segment ends, so the first key has to be put in here.
    // The caller's range is widened, not reset, and an empty curve leaves it as it was.
    EncapsulateRange(range, curve.GetKey(0).value);
    for (int j = 0; j + 1 < keyCount; ++j)
    {
        Polynomial p = KeySegment(curve, j);
        float length = curve.GetKey(j + 1).time - curve.GetKey(j).time;
        // Extremes where the derivative 3a x^2 + 2b x + c is 0.
        float roots[2];
        int count = SolveQuadratic(3.0f * p.a, 2.0f * p.b, p.c, roots);
        for (int i = 0; i < count; ++i)
            if (0.0f <= roots[i] && roots[i] < length)
                EncapsulateRange(range, Horner(p, roots[i]));
        EncapsulateRange(range, Horner(p, length));
    }
}

// --- OptimizedPolynomialCurve ---

bool OptimizedPolynomialCurve::BuildOptimizedCurve(const AnimationCurve& curve, float scale)
{
    int keyCount = curve.GetKeyCount();
    if (keyCount > 3)
        return false;
    // A single key skips this test, as it makes a constant whatever its time.
    if (keyCount >= 2 && (std::fabs(curve.GetKey(0).time) >= 0.0001f ||
                          std::fabs(curve.GetKey(keyCount - 1).time - 1.0f) >= 0.0001f))
        return false;

    splitTime = 1.0f;
    segment0 = segment1 = Polynomial{0.0f, 0.0f, 0.0f, 0.0f};
    segment0Integral = 0.0f;
    if (keyCount == 0)
        return true;
    if (keyCount == 1)
    {
        // Both segments get the value, so Evaluate returns it on either side of splitTime.
        segment0.d = segment1.d = scale * curve.GetKey(0).value;
        return true;
    }
    segment0 = KeySegment(curve, 0);
    if (keyCount == 3)
    {
        segment1 = KeySegment(curve, 1);
        splitTime = curve.GetKey(1).time;
    }
    else
    {
        // Two keys: segment 1 repeats segment 0, which so extrapolates beyond 1.
        segment1 = segment0;
    }
    ScalePolynomial(segment0, scale);
    ScalePolynomial(segment1, scale);
    return true;
}

void OptimizedPolynomialCurve::Integrate()
{
    IntegrateInPlace(segment0);
    IntegrateInPlace(segment1);
}

void OptimizedPolynomialCurve::DoubleIntegrate()
{
    // Must come before the divisions below, because IntegralOver needs the original cubic.
    segment0Integral = IntegralOver(segment0, splitTime);
    DoubleIntegrateInPlace(segment0);
    DoubleIntegrateInPlace(segment1);
}

float OptimizedPolynomialCurve::EvaluateIntegrated(float t) const
{
    // Up to splitTime s is 0 and the second term vanishes; beyond it u stays at splitTime, so the
    // first term is segment 0's whole integral. For a constant 2 split at 0.5, t = 0.75 gives 0.5
    // * 2 + 0.25 * 2 = 1.5.
    float u = std::min(t, splitTime);
    float s = std::max(0.0f, t - splitTime);
    return u * Horner(segment0, u) + s * Horner(segment1, s);
}

float OptimizedPolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    float u = std::min(t, splitTime);
    float s = std::max(0.0f, t - splitTime);
    // The middle term carries on the area reached at splitTime, which keeps growing the double
    // integral linearly through segment 1.
    return u * u * Horner(segment0, u) + segment0Integral * s + s * s * Horner(segment1, s);
}

FloatRange OptimizedPolynomialCurve::FindMinMaxIntegrated() const
{
    FloatRange range(0.0f, 0.0f);
    auto evaluate = [this](float t) { return EvaluateIntegrated(t); };
    EncapsulateIntegratedSegment(range, segment0, 0.0f, splitTime, evaluate);
    // With splitTime 1 the interval is empty and only the value at 1 is added again.
    EncapsulateIntegratedSegment(range, segment1, splitTime, 1.0f, evaluate);
    return range;
}

FloatRange OptimizedPolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegrated([this](float t) { return EvaluateDoubleIntegrated(t); });
}

// --- PolynomialCurve ---

bool PolynomialCurve::Fits(const AnimationCurve& curve)
{
    int keyCount = curve.GetKeyCount();
    if (keyCount == 0)
        return true;
    // Eight keys from 0.1 to 0.9 need 7 + 1 + 1 = 9 segments and do not fit; nine keys from
    // exactly 0 to exactly 1 need 8 and do.
    int segments = keyCount - 1 + (curve.GetKey(0).time != 0.0f ? 1 : 0) +
                   (curve.GetKey(keyCount - 1).time != 1.0f ? 1 : 0);
    return segments <= kMaxSegments;
}

bool PolynomialCurve::BuildCurve(const AnimationCurve& curve, float scale)
{
    segmentCount = 1;
    std::fill(std::begin(segments), std::end(segments), Polynomial{0.0f, 0.0f, 0.0f, 0.0f});
    std::fill(std::begin(integrationCache), std::end(integrationCache), 0.0f);
    std::fill(std::begin(doubleIntegrationCache), std::end(doubleIntegrationCache), 0.0f);
    std::fill(std::begin(times), std::end(times), 0.0f);
    // From here on the object is a valid one-segment zero curve, which is what the early returns
    // leave behind.
    times[0] = 1.01f;
    if (!Fits(curve))
        return false;

    int keyCount = curve.GetKeyCount();
    if (keyCount == 0)
        return true;
    if (keyCount == 1)
    {
        segments[0].d = scale * curve.GetKey(0).value;
        return true;
    }
    int k = 0;
    if (curve.GetKey(0).time != 0.0f)
    {
        // Flat lead-in up to the first key; k then shifts the keyed segments by one. Keys at 0.2,
        // 0.6 and 1 give ends 0.2, 0.6 and 1.01.
        segments[0].d = curve.GetKey(0).value;
        times[0] = curve.GetKey(0).time;
        k = 1;
    }
    for (int j = 0; j + 1 < keyCount; ++j)
    {
        segments[k + j] = KeySegment(curve, j);
        times[k + j] = curve.GetKey(j + 1).time;
    }
    segmentCount = keyCount - 1 + k;
    if (curve.GetKey(keyCount - 1).time != 1.0f)
    {
        segments[segmentCount].d = curve.GetKey(keyCount - 1).value;
        ++segmentCount;
    }
    // Overwrites the last end, so that times slightly above 1 still find a segment.
    times[segmentCount - 1] = 1.01f;
    for (int i = 0; i < segmentCount; ++i)
        ScalePolynomial(segments[i], scale);
    return true;
}

void PolynomialCurve::ComputeIntegrationCache()
{
    integrationCache[0] = 0.0f;
    for (int i = 1; i < segmentCount; ++i)
    {
        // Segments must still hold the original cubic, so both integrations call this before
        // dividing.
        float duration = times[i - 1] - SegmentStart(i - 1);
        integrationCache[i] = integrationCache[i - 1] + IntegralOver(segments[i - 1], duration);
    }
}

void PolynomialCurve::Integrate()
{
    ComputeIntegrationCache();
    for (int i = 0; i < segmentCount; ++i)
        IntegrateInPlace(segments[i]);
}

void PolynomialCurve::DoubleIntegrate()
{
    ComputeIntegrationCache();
    for (int i = 0; i < segmentCount; ++i)
        DoubleIntegrateInPlace(segments[i]);
    // Needs the divided segments: duration^2 * Horner is the double integral only in that form.
    // The cached single integral adds its share over the duration.
    doubleIntegrationCache[0] = 0.0f;
    for (int i = 1; i < segmentCount; ++i)
    {
        float duration = times[i - 1] - SegmentStart(i - 1);
        doubleIntegrationCache[i] = doubleIntegrationCache[i - 1] + integrationCache[i - 1] * duration +
                                    duration * duration * Horner(segments[i - 1], duration);
    }
}

int PolynomialCurve::FindSegment(float t) const
{
    // A time equal to an end belongs to the earlier segment, and negative times fall into segment
    // 0. NaN fails every comparison and gives -1.
    for (int i = 0; i < segmentCount; ++i)
        if (t <= times[i])
            return i;
    return -1;
}

float PolynomialCurve::EvaluateIntegrated(float t) const
{
    int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    float x = t - SegmentStart(i);
    return integrationCache[i] + x * Horner(segments[i], x);
}

float PolynomialCurve::EvaluateDoubleIntegrated(float t) const
{
    int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    float x = t - SegmentStart(i);
    return doubleIntegrationCache[i] + integrationCache[i] * x + x * x * Horner(segments[i], x);
}

FloatRange PolynomialCurve::FindMinMaxIntegrated() const
{
    FloatRange range(0.0f, 0.0f);
    auto evaluate = [this](float t) { return EvaluateIntegrated(t); };
    for (int i = 0; i < segmentCount; ++i)
        EncapsulateIntegratedSegment(range, segments[i], SegmentStart(i), times[i], evaluate);
    return range;
}

FloatRange PolynomialCurve::FindMinMaxDoubleIntegrated() const
{
    return SampleDoubleIntegrated([this](float t) { return EvaluateDoubleIntegrated(t); });
}

// --- MinMaxCurve ---

MinMaxCurve::MinMaxCurve() : scalar(1.0f), minMaxState(kMMCScalar), isOptimizedCurve(false)
{
    SetConstantTwoKeyCurve(maxCurve, 1.0f);
    SetConstantTwoKeyCurve(minCurve, 0.0f);
    polyCurves.max.BuildOptimizedCurve(maxCurve, 1.0f);
    polyCurves.min.BuildOptimizedCurve(minCurve, 1.0f);
}

bool MinMaxCurve::BuildOptimized()
{
    // scalar is baked into the coefficients, so changing it alone also calls for a rebuild. If the
    // min side fails, the max side has already been overwritten. The result is not stored here;
    // Transfer puts it in isOptimizedCurve.
    if (!polyCurves.max.BuildOptimizedCurve(maxCurve, scalar))
        return false;
    return polyCurves.min.BuildOptimizedCurve(GetMinSideCurve(), scalar);
}

float MinMaxCurve::EvaluateSlow(float t, float r) const
{
    if (minMaxState == kMMCTwoScalars)
    {
        // Two scalars live in the first keys of the curves, and t plays no part. With scalar 2,
        // keys 0.5 and 1.5 and r = 0.25, the result is 0.75 * 1 + 0.25 * 3 = 1.5.
        float mn = scalar * (minCurve.GetKeyCount() ? minCurve.GetKey(0).value : 0.0f);
        float mx = scalar * (maxCurve.GetKeyCount() ? maxCurve.GetKey(0).value : 0.0f);
        return (1.0f - r) * mn + r * mx;
    }
    // The keyed curves, when the fast form does not hold.
    if (minMaxState == kMMCTwoCurves)
        return r * (maxCurve.Evaluate(t) * scalar) + (1.0f - r) * (minCurve.Evaluate(t) * scalar);
    return maxCurve.Evaluate(t) * scalar;
}

FloatRange MinMaxCurve::GetScalarRange() const
{
    // Inverted infinities let the first key value set both ends; starting from 0 would force 0
    // into the range.
    FloatRange range(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
    CalculateCurveRange(maxCurve, range);
    if (UsesMinCurve())
        CalculateCurveRange(minCurve, range);
    return FloatRange(range.first * scalar, range.second * scalar);
}

namespace
{
// The range of both sides of a copy integrated once or twice.
template <class Curves>
FloatRange IntegratedRangeOf(Curves curves, bool twice)
{
    // curves is a by-value copy, so integrating it leaves the caller's polyCurves in the form
    // Evaluate needs.
    if (!twice)
    {
        curves.Integrate();
        return Combine(curves.max.FindMinMaxIntegrated(), curves.min.FindMinMaxIntegrated());
    }
    curves.DoubleIntegrate();
    return Combine(curves.max.FindMinMaxDoubleIntegrated(), curves.min.FindMinMaxDoubleIntegrated());
}
} // namespace

FloatRange MinMaxCurve::GetIntegratedRange(bool twice) const
{
    // polyCurves already contain scalar; the other path passes it to the build instead.
    if (isOptimizedCurve)
        return IntegratedRangeOf(polyCurves, twice);
    MinMaxPolyCurves curves;
    BuildPolynomialCurves(curves, scalar);
    return IntegratedRangeOf(curves, twice);
}

FloatRange MinMaxCurve::GetIntegratedRange() const
{
    return GetIntegratedRange(false);
}

FloatRange MinMaxCurve::GetDoubleIntegratedRange() const
{
    return GetIntegratedRange(true);
}

void MinMaxCurve::BuildPolynomialCurves(MinMaxPolyCurves& out, float scale) const
{
    out.max.BuildCurve(maxCurve, scale);
    out.min.BuildCurve(GetMinSideCurve(), scale);
}

bool MinMaxCurve::IsValidForPolynomialCurves() const
{
    // An unused minCurve is not tested, because the min side is then built from maxCurve.
    return PolynomialCurve::Fits(maxCurve) && (!UsesMinCurve() || PolynomialCurve::Fits(minCurve));
}
