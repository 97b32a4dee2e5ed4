#pragma once
// The ease curves the kits' tweens share, each written once: a curve maps the share of a tween's
// time gone (0..1) to the share of the way covered, 0 at 0 and 1 at 1 (back, elastic and spring
// overshoot between; punch swings out and returns to 0).

#include <cmath>
#include <cstdint>

namespace uikit
{
// The tween kit's stored ease numbers: a prefab's easeType field holds these values.
enum class EaseCurve : int32_t
{
    InQuad = 0,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    Linear,
    Spring,
    InBounce,
    OutBounce,
    InOutBounce,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    Punch,
};
constexpr int32_t kEaseCurveCount = static_cast<int32_t>(EaseCurve::Punch) + 1;

// The curve at t, which is clamped to 0..1; a number outside the enumeration eases linearly.
float EvaluateEase(EaseCurve curve, float t);

// The curves of the UI kit's tweener methods, for t within 0..1 (EvaluateEase's too): a tweener
// tells its method apart itself and calls its curve directly, without the enumeration's table.
inline constexpr float kEasePi = 3.14159265358979323846f;
inline float InSineEase(float t) { return 1.0f - std::cos(t * kEasePi * 0.5f); }
inline float OutSineEase(float t) { return std::sin(t * kEasePi * 0.5f); }
inline float InOutSineEase(float t) { return 0.5f * (1.0f - std::cos(t * kEasePi)); }
inline float OutBounceEase(float t)
{
    constexpr float kScale = 7.5625f;
    constexpr float kSpan = 2.75f;
    if (t < 1.0f / kSpan)
        return kScale * t * t;
    if (t < 2.0f / kSpan)
    {
        t -= 1.5f / kSpan;
        return kScale * t * t + 0.75f;
    }
    if (t < 2.5f / kSpan)
    {
        t -= 2.25f / kSpan;
        return kScale * t * t + 0.9375f;
    }
    t -= 2.625f / kSpan;
    return kScale * t * t + 0.984375f;
}
inline float InBounceEase(float t) { return 1.0f - OutBounceEase(1.0f - t); }
}
