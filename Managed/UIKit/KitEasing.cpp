/*
 * Turns an ease number and a share of time into a share of the way covered. EvaluateEase clamps
 * the time and then picks the formula: power, expo and elastic curves come from the helpers here,
 * sine and bounce curves from the header, and the others are written in the switch. Nothing is
 * stored between calls.
 */
#include "Managed/UIKit/KitEasing.h"

#include <cmath>

namespace uikit
{
namespace
{
// The overshoot of the back curves (about 10%), and the in-out curves' larger one.
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;

float Power(float t, int exponent)
{
    float result = 1.0f;
    for (int i = 0; i < exponent; ++i)
        result *= t;
    return result;
}

// The polynomial families: t^n, its mirror, and the two joined at the middle.
float InPower(float t, int n) { return Power(t, n); }
// Runs InPower backward from the end: t = 0.25 with n = 2 gives 1 - 0.75 * 0.75 = 0.4375.
float OutPower(float t, int n) { return 1.0f - Power(1.0f - t, n); }
float InOutPower(float t, int n)
{
    // The factors make the halves meet at the middle: for n = 2 at t = 0.5, the first gives 2 *
    // 0.25 = 0.5 and the second 1 - 1 * 0.5 = 0.5.
    return t < 0.5f ? Power(2.0f, n - 1) * Power(t, n) : 1.0f - Power(2.0f - 2.0f * t, n) * 0.5f;
}

// The expo and elastic curves are pinned to their ends, which the formulas only approach: a move
// lands on its target.
float InExpo(float t) { return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f); }
// Without the pin, t = 1 would give 1 - 1/1024, just short of the target.
float OutExpo(float t) { return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t); }

// Period 0.3 of the time (0.45 for in-out), amplitude 1.
float InElastic(float t)
{
    if (t <= 0.0f || t >= 1.0f)
        return t <= 0.0f ? 0.0f : 1.0f;
    return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * (2.0f * kEasePi / 3.0f));
}
float OutElastic(float t)
{
    if (t <= 0.0f || t >= 1.0f)
        return t <= 0.0f ? 0.0f : 1.0f;
    // The shift of 0.75 puts the sine at -1 for t = 0, so that adding 1 starts the curve at 0.
    return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * (2.0f * kEasePi / 3.0f)) + 1.0f;
}
float InOutElastic(float t)
{
    if (t <= 0.0f || t >= 1.0f)
        return t <= 0.0f ? 0.0f : 1.0f;
    const float wave = std::sin((20.0f * t - 11.125f) * (2.0f * kEasePi / 4.5f));
    // At t = 0.5 the wave is -1 and the power of two is 1, so both halves give 0.5 and join
    // without a jump.
    return t < 0.5f ? -0.5f * std::exp2(20.0f * t - 10.0f) * wave : 0.5f * std::exp2(-20.0f * t + 10.0f) * wave + 1.0f;
}
}

float EvaluateEase(EaseCurve curve, float t)
{
    // Needed before the switch: above 1, the root in InCirc and the power of 1 - t in Spring would
    // give NaN.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    switch (curve)
    {
    case EaseCurve::InQuad: return InPower(t, 2);
    case EaseCurve::OutQuad: return OutPower(t, 2);
    case EaseCurve::InOutQuad: return InOutPower(t, 2);
    case EaseCurve::InCubic: return InPower(t, 3);
    case EaseCurve::OutCubic: return OutPower(t, 3);
    case EaseCurve::InOutCubic: return InOutPower(t, 3);
    case EaseCurve::InQuart: return InPower(t, 4);
    case EaseCurve::OutQuart: return OutPower(t, 4);
    case EaseCurve::InOutQuart: return InOutPower(t, 4);
    case EaseCurve::InQuint: return InPower(t, 5);
    case EaseCurve::OutQuint: return OutPower(t, 5);
    case EaseCurve::InOutQuint: return InOutPower(t, 5);
    case EaseCurve::InSine: return InSineEase(t);
    case EaseCurve::OutSine: return OutSineEase(t);
    case EaseCurve::InOutSine: return InOutSineEase(t);
    case EaseCurve::InExpo: return InExpo(t);
    case EaseCurve::OutExpo: return OutExpo(t);
    case EaseCurve::InOutExpo:
        // Pinned at both ends, where the formula would be off by 1/2048.
        if (t <= 0.0f || t >= 1.0f)
            return t;
        return t < 0.5f ? 0.5f * std::exp2(20.0f * t - 10.0f) : 1.0f - 0.5f * std::exp2(10.0f - 20.0f * t);
    case EaseCurve::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case EaseCurve::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case EaseCurve::InOutCirc:
        return t < 0.5f ? 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t))
                        : 0.5f * (std::sqrt(1.0f - (2.0f - 2.0f * t) * (2.0f - 2.0f * t)) + 1.0f);
    case EaseCurve::Linear: return t;
    case EaseCurve::Spring:
        // At t = 1 the power is 0 and the last factor is 1, which leaves exactly t; before that
        // the sine swings the value about its path.
        return (std::sin(t * kEasePi * (0.2f + 2.5f * t * t * t)) * std::pow(1.0f - t, 2.2f) + t) * (1.0f + 1.2f * (1.0f - t));
    case EaseCurve::InBounce: return InBounceEase(t);
    case EaseCurve::OutBounce: return OutBounceEase(t);
    case EaseCurve::InOutBounce:
        // Each half stretches its share of the time to 0..1 and halves the result; the first runs
        // the bounce backward, so t = 0.25 gives 0.5 * (1 - 0.765625), about 0.117.
        return t < 0.5f ? 0.5f * (1.0f - OutBounceEase(1.0f - 2.0f * t)) : 0.5f * (1.0f + OutBounceEase(2.0f * t - 1.0f));
    // Dips below 0 first: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
    case EaseCurve::InBack: return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot);
    case EaseCurve::OutBack:
    {
        const float u = t - 1.0f;
        return 1.0f + u * u * ((kBackOvershoot + 1.0f) * u + kBackOvershoot);
    }
    case EaseCurve::InOutBack:
    {
        const float u = 2.0f * t;
        if (u < 1.0f)
            return 0.5f * u * u * ((kBackInOutOvershoot + 1.0f) * u - kBackInOutOvershoot);
        // Runs from -1 to 0 over the second half; at -1 the formula gives 0.5, where the first
        // half ends.
        const float v = u - 2.0f;
        return 0.5f * (v * v * ((kBackInOutOvershoot + 1.0f) * v + kBackInOutOvershoot) + 2.0f);
    }
    case EaseCurve::InElastic: return InElastic(t);
    case EaseCurve::OutElastic: return OutElastic(t);
    case EaseCurve::InOutElastic: return InOutElastic(t);
    case EaseCurve::Punch:
        if (t <= 0.0f || t >= 1.0f)
            return 0.0f;
        // The sine has a period of 0.3 and fades by powers of two: t = 0.075 is its first crest,
        // about 0.59.
        return std::exp2(-10.0f * t) * std::sin(t * (2.0f * kEasePi / 0.3f));
    }
    return t;
}
}
