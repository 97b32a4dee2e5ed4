#pragma once
// Scalar constants and helpers shared by the math layer.

#include <cmath>
#include <cstdint>
#include <limits>

inline constexpr float kPI = 3.14159265358979323846f;
inline constexpr float kTwoPI = 2.0f * kPI; // 6.2831855 in single precision
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
inline constexpr float kDeg2Rad = 0.017453294f;
inline constexpr float kRad2Deg = 57.295776f;

inline float Deg2Rad(float degrees) { return degrees * kDeg2Rad; }
inline float Rad2Deg(float radians) { return radians * kRad2Deg; }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float from, float to, float t) { return from + (to - from) * t; }
inline bool CompareApproximately(float a, float b, float epsilon = 1e-6f) { return std::fabs(a - b) <= epsilon; }
// Truncated toward zero as a cast would, but NaN as 0 and values beyond the int's range at its
// ends, where a cast is undefined.
inline int32_t TruncateToInt32(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
