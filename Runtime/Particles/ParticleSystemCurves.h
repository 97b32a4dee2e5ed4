#pragma once
// The particle system's float settings: a scalar, a curve or a random blend of two, over a particle's life or the
// system's cycle (MinMaxCurve), with the polynomial copies that evaluate fast and integrate in closed form.

#include "Runtime/ObjectModel/Math/AnimationCurve.h"

#include <cstdint>
#include <utility>

using FloatRange = std::pair<float, float>; // (min, max)

// min = min(min, v), max = max(max, v).
inline void EncapsulateRange(FloatRange& range, float v)
{
    range.first = range.first < v ? range.first : v;
    range.second = range.second > v ? range.second : v;
}

// (scale, offset) with scale * lo + offset = 0 and scale * hi + offset = 1.
FloatRange InverseLerpParams(FloatRange range);

// The real roots of a x^3 + b x^2 + c x + d (a nearly 0 solves the quadratic); returns how many of roots are set.
// Duplicates are possible.
int SolveCubic(float a, float b, float c, float d, float roots[3]);

// Widens range by the values a key-framed curve takes between its first and last key.
void CalculateCurveRange(const AnimationCurve& curve, FloatRange& range);

// The cubic a t^3 + b t^2 + c t + d of one segment in its local time.
struct Polynomial
{
    float a, b, c, d;
};

// A curve of up to three keys spanning 0..1 as two cubics: segment 0 on [0, splitTime], segment 1 beyond, in
// s = t - splitTime. After Integrate or DoubleIntegrate it answers only the matching Evaluate* call.
struct OptimizedPolynomialCurve
{
    // False (target unchanged) for more than three keys or end keys not within 0.0001 of 0 and 1.
    bool BuildOptimizedCurve(const AnimationCurve& curve, float scale);
    float Evaluate(float t) const
    {
        if (t <= splitTime)
            return segment0.d + t * (segment0.c + t * (segment0.b + t * segment0.a));
        float s = t - splitTime;
        return segment1.d + s * (segment1.c + s * (segment1.b + s * segment1.a));
    }

    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    FloatRange FindMinMaxIntegrated() const;
    FloatRange FindMinMaxDoubleIntegrated() const;

    Polynomial segment0;
    Polynomial segment1;
    float splitTime;
    float segment0Integral; // set by DoubleIntegrate
};

// A curve of up to eight segments; the last one runs to 1.01, and both integrals answer 1.0 beyond it.
struct PolynomialCurve
{
    static constexpr int kMaxSegments = 8;

    // (keys - 1) plus a flat segment before a first key after 0 and after a last key before 1 is at most 8.
    static bool Fits(const AnimationCurve& curve);
    // Builds the curve times scale. A curve that does not fit builds the zero curve and answers false.
    bool BuildCurve(const AnimationCurve& curve, float scale);
    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    FloatRange FindMinMaxIntegrated() const;
    FloatRange FindMinMaxDoubleIntegrated() const;

    Polynomial segments[kMaxSegments];
    float integrationCache[kMaxSegments];       // integral from 0 to the start of segment i
    float doubleIntegrationCache[kMaxSegments]; // double integral from 0 to the start of segment i
    float times[kMaxSegments];                  // end of segment i
    int32_t segmentCount;

private:
    int FindSegment(float t) const;
    float SegmentStart(int i) const { return i == 0 ? 0.0f : times[i - 1]; }
    void ComputeIntegrationCache();
};

// The max and min sides of a MinMaxCurve in one polynomial form.
template <class Curve>
struct MinMaxPolyCurvesTpl
{
    void Integrate()
    {
        max.Integrate();
        min.Integrate();
    }
    void DoubleIntegrate()
    {
        max.DoubleIntegrate();
        min.DoubleIntegrate();
    }

    Curve max;
    Curve min;
};
using MinMaxOptimizedPolyCurves = MinMaxPolyCurvesTpl<OptimizedPolynomialCurve>;
using MinMaxPolyCurves = MinMaxPolyCurvesTpl<PolynomialCurve>;

// The fast form's blend; with one curve both sides are the same cubic, evaluated once for the same bits.
inline float BlendOptimizedCurves(const MinMaxOptimizedPolyCurves& curves, bool twoCurves, float t, float r)
{
    float max = curves.max.Evaluate(t);
    float min = twoCurves ? curves.min.Evaluate(t) : max;
    return (1.0f - r) * min + r * max;
}

enum MinMaxCurveState : int16_t
{
    kMMCScalar = 0,
    kMMCCurve = 1,
    kMMCTwoCurves = 2,
    kMMCTwoScalars = 3,
};

class MinMaxCurve
{
public:
    MinMaxCurve();

    // Rebuilds polyCurves from the curves and scalar; call after changing any of them. False when a curve does
    // not qualify, and polyCurves must then not be used.
    bool BuildOptimized();
    // t the normalized time (not clamped), r the random blend weight in [0, 1] (1 = the max side). Inline: it
    // runs per particle and axis.
    float Evaluate(float t, float r) const
    {
        if (minMaxState == kMMCScalar)
            return scalar;
        if (minMaxState != kMMCTwoScalars && isOptimizedCurve)
            return EvaluateOptimized(t, r);
        return EvaluateSlow(t, r);
    }
    float EvaluateOptimized(float t, float r) const
    {
        return BlendOptimizedCurves(polyCurves, minMaxState == kMMCTwoCurves, t, r);
    }

    FloatRange GetScalarRange() const;
    FloatRange GetIntegratedRange() const;
    FloatRange GetDoubleIntegratedRange() const;
    // Both sides; a side that does not fit a PolynomialCurve becomes the zero curve.
    void BuildPolynomialCurves(MinMaxPolyCurves& out, float scale) const;
    bool IsValidForPolynomialCurves() const;

    MinMaxCurveState GetState() const { return MinMaxCurveState(minMaxState); }
    // The curve the min side follows: minCurve when the two sides differ, else maxCurve.
    const AnimationCurve& GetMinSideCurve() const { return UsesMinCurve() ? minCurve : maxCurve; }

    static const char* GetTypeString() { return "MinMaxCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsRemapping())
            return;
        transfer.Transfer(scalar, "scalar");
        transfer.Transfer(maxCurve, "maxCurve");
        transfer.Transfer(minCurve, "minCurve");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        if (transfer.IsReading())
            isOptimizedCurve = BuildOptimized();
    }

    MinMaxOptimizedPolyCurves polyCurves;
    float scalar;
    int16_t minMaxState;
    bool isOptimizedCurve;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;

private:
    float EvaluateSlow(float t, float r) const;
    FloatRange GetIntegratedRange(bool twice) const;
    bool UsesMinCurve() const { return minMaxState == kMMCTwoCurves || minMaxState == kMMCTwoScalars; }
};
