/*
 * Prepares curve integrals for the closed-form updates and carries displacement boxes into emitter
 * space. The IntegratedCurve constructor settles on a constant, fast or general form, and both
 * evaluators test in that same order, so they read only the members it filled.
 */
#include "Runtime/Particles/Modules/ModuleCurves.h"

#include "Runtime/ObjectModel/Math/AABB.h"

IntegratedCurve::IntegratedCurve(const MinMaxCurve& curve)
    : m_Constant(curve.minMaxState == kMMCScalar || curve.minMaxState == kMMCTwoScalars), m_Min(curve.scalar),
      m_Max(curve.scalar), m_Fast(curve.isOptimizedCurve)
{
    if (curve.minMaxState == kMMCTwoScalars)
    {
        // What the evaluation blends: the first key of each side.
        m_Min = curve.scalar * (curve.minCurve.GetKeyCount() ? curve.minCurve.GetKey(0).value : 0.0f);
        // A side without keys counts as 0; scalar 3 with a first key of 0.5 gives 1.5.
        m_Max = curve.scalar * (curve.maxCurve.GetKeyCount() ? curve.maxCurve.GetKey(0).value : 0.0f);
    }
    // The polynomials stay unbuilt for constants, so the evaluators must check m_Constant before
    // m_Fast.
    if (m_Constant)
        return;
    if (m_Fast)
    {
        // Integration changes the polynomials in place, hence one copy for each order.
        m_FastOnce = m_FastTwice = curve.polyCurves;
        m_FastOnce.Integrate();
        m_FastTwice.DoubleIntegrate();
        return;
    }
    curve.BuildPolynomialCurves(m_GeneralOnce, curve.scalar);
    m_GeneralTwice = m_GeneralOnce;
    m_GeneralOnce.Integrate();
    m_GeneralTwice.DoubleIntegrate();
}

float IntegratedCurve::Integral(float a, float r) const
{
    if (m_Constant)
        return ((1.0f - r) * m_Min + r * m_Max) * a;
    if (m_Fast)
        return (1.0f - r) * m_FastOnce.min.EvaluateIntegrated(a) + r * m_FastOnce.max.EvaluateIntegrated(a);
    return (1.0f - r) * m_GeneralOnce.min.EvaluateIntegrated(a) + r * m_GeneralOnce.max.EvaluateIntegrated(a);
}

float IntegratedCurve::DoubleIntegral(float a, float r) const
{
    // A constant 2 at a = 0.5 gives 2 * 0.5 * 0.25 = 0.25.
    if (m_Constant)
        return ((1.0f - r) * m_Min + r * m_Max) * 0.5f * a * a;
    if (m_Fast)
        return (1.0f - r) * m_FastTwice.min.EvaluateDoubleIntegrated(a) +
               r * m_FastTwice.max.EvaluateDoubleIntegrated(a);
    return (1.0f - r) * m_GeneralTwice.min.EvaluateDoubleIntegrated(a) +
           r * m_GeneralTwice.max.EvaluateDoubleIntegrated(a);
}

void BoxIntoEmitterSpace(Vector3f& lo, Vector3f& hi, bool inWorldSpace, const Matrix4x4f& emitterMatrix)
{
    if (!inWorldSpace)
        return;
    Matrix4x4f inverse;
    emitterMatrix.InvertAffine(inverse);
    // The result is axis-aligned again, so a rotated box can grow.
    AABB box((lo + hi) * 0.5f, (hi - lo) * 0.5f), out;
    TransformAABB(box, inverse, out);
    lo = out.GetMin();
    hi = out.GetMax();
}
