#pragma once
// The ease curves the kits' tweens share, each written once: a curve maps the share of a tween's
// time gone (0..1) to the share of the way covered, 0 at 0 and 1 at 1 (back, elastic and spring
// overshoot between; punch swings out and returns to 0).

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
}
