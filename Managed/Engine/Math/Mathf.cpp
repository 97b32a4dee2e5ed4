/*
 * Implements the scalar math functions: rounding, clamping, interpolation, wrapping and damped
 * motion. Trigonometry, powers and logarithms are computed in double and narrowed to float at the
 * end. The larger functions build on the small ones, so the NaN and boundary rules of Clamp,
 * Clamp01 and Repeat carry over to them. Nothing is kept between calls here: the damping functions
 * read and update a velocity that the caller holds.
 */
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/Engine/Application/Time.h"
#include "Runtime/ObjectModel/Math/MathUtility.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace ovrinengine
{
namespace
{
// The element that wins every comparison against the ones after it; earlier ones win ties.
template <class Wins> float Extreme(ArrayRef<float> values, Wins wins)
{
    const int32_t count = values->Length();
    // An empty array gives 0 rather than an error.
    if (count == 0)
        return 0.0f;
    float result = values[0];
    for (int32_t i = 1; i < count; ++i)
    {
        const float value = values[i];
        // Comparisons with NaN are false, so a NaN in first place stays the result, while a later
        // NaN is passed over.
        if (wins(value, result))
            result = value;
    }
    return result;
}
}

float Mathf::SinBody(float f) { return float(std::sin(double(f))); }
float Mathf::CosBody(float f) { return float(std::cos(double(f))); }
float Mathf::AsinBody(float f) { return float(std::asin(double(f))); }
float Mathf::AcosBody(float f) { return float(std::acos(double(f))); }
float Mathf::SqrtBody(float f) { return std::sqrt(f); }
float Mathf::AbsBody(float f) { return std::fabs(f); }
int32_t Mathf::AbsBody(int32_t value)
{
    // Through unsigned, so the negation of the minimum wraps to itself.
    return value < 0 ? int32_t(0u - uint32_t(value)) : value;
}
// When either argument is NaN the comparison fails and b is returned; the same holds for Max.
float Mathf::MinBody(float a, float b) { return a < b ? a : b; }
int32_t Mathf::MinBody(int32_t a, int32_t b) { return a < b ? a : b; }
float Mathf::MaxBody(float a, float b) { return a > b ? a : b; }
int32_t Mathf::MaxBody(int32_t a, int32_t b) { return a > b ? a : b; }
float Mathf::MinBody(ArrayRef<float> values)
{
    return Extreme(values, [](float value, float best) { return value < best; });
}
float Mathf::MaxBody(ArrayRef<float> values)
{
    return Extreme(values, [](float value, float best) { return value > best; });
}
float Mathf::PowBody(float f, float p) { return float(std::pow(double(f), double(p))); }
float Mathf::LogBody(float f) { return float(std::log(double(f))); }
float Mathf::LogBody(float f, float p)
{
    // System.Math.Log(a, newBase).
    const double a = f, newBase = p;
    if (a != a)
        return f;
    if (newBase != newBase)
        return p;
    // Base 1 has no logarithm, and base 0 or infinity gives NaN except for a = 1, where the
    // division below yields zero.
    if (newBase == 1.0 || (a != 1.0 && (newBase == 0.0 || newBase == std::numeric_limits<double>::infinity())))
        return std::numeric_limits<float>::quiet_NaN();
    return float(std::log(a) / std::log(newBase));
}
float Mathf::CeilBody(float f) { return std::ceil(f); }
float Mathf::FloorBody(float f) { return std::floor(f); }
float Mathf::RoundBody(float f) { return std::round(f); }
int32_t Mathf::CeilToIntBody(float f) { return TruncateToInt32(std::ceil(f)); }
// Rounding down comes before the conversion: -1.5 becomes -2, where truncation alone would give
// -1.
int32_t Mathf::FloorToIntBody(float f) { return TruncateToInt32(std::floor(f)); }
int32_t Mathf::RoundToIntBody(float f) { return TruncateToInt32(std::round(f)); }
// Zero counts as positive and gives 1.
float Mathf::SignBody(float f) { return f < 0.0f ? -1.0f : 1.0f; }

float Mathf::ClampBody(float value, float min, float max)
{
    // A NaN value or min gives min, a NaN max (value not below min) gives max.
    if (value < min || value != value || min != min)
        return min;
    if (value > max || max != max)
        return max;
    return value;
}
// The lower bound is tested first. With min 5 and max 3, a value of 4 gives 5 and a value of 6
// gives 3.
int32_t Mathf::ClampBody(int32_t value, int32_t min, int32_t max)
{
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}
float Mathf::Clamp01Body(float value)
{
    // Written as a negation so that NaN fails the test and gives 0.
    if (!(value >= 0.0f))
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}
float Mathf::LerpBody(float from, float to, float t)
{
    return (to - from) * Clamp01(t) + from;
}
float Mathf::InverseLerpBody(float from, float to, float value)
{
    if (from < to)
    {
        if (value < from)
            return 0.0f;
        if (value > to)
            return 1.0f;
        return (value - from) / (to - from);
    }
    // Only equal ends meet this test with ordinary numbers; returning here avoids dividing by
    // zero.
    if (from <= to)
        return 0.0f;
    if (value < to)
        return 1.0f;
    if (value > from)
        return 0.0f;
    // The descending range: from 10 to 0, the value 2 gives 1 - 2 / 10 = 0.8.
    return 1.0f - (value - to) / (from - to);
}
bool Mathf::ApproximatelyBody(float a, float b)
{
    // A millionth of the larger magnitude, and no less than 2^-123.
    return std::fabs(b - a) < Max(9.99999997e-7f * Max(std::fabs(a), std::fabs(b)), 9.40395481e-38f);
}
// Floor rather than truncation keeps negative input in range: t = -1 with length 3 gives -1 + 3 =
// 2. A length of 0 gives NaN.
float Mathf::RepeatBody(float t, float length)
{
    return t - std::floor(t / length) * length;
}
// A triangle wave with period twice the length: t = 5 with length 3 repeats to 5, and 3 - |5 - 3|
// = 1.
float Mathf::PingPongBody(float t, float length)
{
    const float repeated = Repeat(t, length + length);
    return length - std::fabs(repeated - length);
}
// The shortest signed turn: 350 to 10 gives 20, and 10 to 350 wraps to 340 and then becomes -20.
// Exactly 180 stays positive.
float Mathf::DeltaAngleBody(float current, float target)
{
    const float delta = Repeat(target - current, 360.0f);
    return delta > 180.0f ? delta - 360.0f : delta;
}

float Mathf::SmoothDampBody(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime)
{
    // Keeps the division by smoothTime below finite for zero or negative input.
    if (smoothTime < 9.99999975e-5f)
        smoothTime = 9.99999975e-5f;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715, about 0.368.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    // The real target is kept for the overshoot test, because target is replaced below.
    const float goal = target;
    const float maxChange = maxSpeed * smoothTime;
    // Limits the distance considered, and so the speed. With maxSpeed 10 and smoothTime 0.5 the
    // limit is 5, so moving from 0 to 20 uses a change of -5 and a temporary target of 5. An
    // infinite maxSpeed sets no limit.
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    const float newVelocity = (currentVelocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    if ((goal - current > 0.0f) == (output > goal))
    {
        // Passed the target: it stops there. The velocity is 0 itself rather than 0 / deltaTime,
        // which a frame of delta time 0 (time scale 0) would make NaN and carry into later frames.
        output = goal;
        currentVelocity = 0.0f;
    }
    else
        currentVelocity = newVelocity;
    return output;
}
// Takes the frame's delta time, so it suits one call per frame for each velocity.
float Mathf::SmoothDampBody(float current, float target, float& currentVelocity, float smoothTime)
{
    return SmoothDamp(current, target, currentVelocity, smoothTime, std::numeric_limits<float>::infinity(),
                      Time::get_deltaTime());
}
float Mathf::SmoothDampAngleBody(float current, float target, float& currentVelocity, float smoothTime,
                                 float maxSpeed, float deltaTime)
{
    // The target is restated as the nearest equivalent angle: 350 to 10 is damped as 350 to 370.
    // The result is not wrapped back into 0..360.
    return SmoothDamp(current, current + DeltaAngle(current, target), currentVelocity, smoothTime, maxSpeed,
                      deltaTime);
}
float Mathf::SmoothDampAngleBody(float current, float target, float& currentVelocity, float smoothTime)
{
    return SmoothDampAngle(current, target, currentVelocity, smoothTime, std::numeric_limits<float>::infinity(),
                           Time::get_deltaTime());
}
}
