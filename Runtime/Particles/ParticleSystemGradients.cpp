/*
 * Evaluates colour settings on the CPU from packed colours. A time becomes a 16-bit key,
 * KeyBlendWeight finds the two surrounding keys and a weight, and the blend helpers mix them; with
 * two gradients, both results are mixed again by the random weight.
 */
#include "Runtime/Particles/ParticleSystemGradients.h"

#include <algorithm>
#include <cmath>

namespace
{
// The blend weight (0..256) of key j-1 towards key j at k; times read from files may be out of order, so the
// weight is held to the span.
uint32_t KeyBlendWeight(const uint16_t* times, int count, uint32_t key, int& j)
{
    // Needs at least two keys. Nested min and max stay defined when the first time exceeds the
    // last, which std::clamp does not allow.
    int32_t k = int32_t(std::min<uint32_t>(std::max<uint32_t>(key, times[0]), times[count - 1]));
    j = 1;
    while (j < count - 1 && int32_t(times[j]) < k)
        ++j;
    int32_t span = int32_t(times[j]) - int32_t(times[j - 1]);
    if (span == 0)
        span = 1;
    // 64 bits, as a 16-bit difference shifted by 16 overflows int32_t. For times 0 and 32768, key
    // 16384 gives 32768, and the shift by 8 makes it 128.
    int64_t f = (int64_t(k - int32_t(times[j - 1])) << 16) / span;
    return uint32_t(std::clamp<int64_t>(f, 0, 65536)) >> 8;
}
} // namespace

ColorRGBA32 EvaluateKeyedGradient(const Gradient& gradient, uint32_t key)
{
    ColorRGBA32 result(255, 255, 255, 255);
    int colorCount = std::min<int>(gradient.m_NumColorKeys, Gradient::kMaxKeys);
    if (colorCount >= 2)
    {
        int j;
        uint32_t weight = KeyBlendWeight(gradient.m_ColorTimes, colorCount, key, j);
        result = BlendColors(gradient.m_Keys[j - 1], gradient.m_Keys[j], weight);
    }
    int alphaCount = std::min<int>(gradient.m_NumAlphaKeys, Gradient::kMaxKeys);
    if (alphaCount >= 2)
    {
        int j;
        uint32_t weight = KeyBlendWeight(gradient.m_AlphaTimes, alphaCount, key, j);
        // Colour and alpha share m_Keys but have separate times, so this replaces the alpha
        // blended at the colour times.
        result.a = BlendChannel(gradient.m_Keys[j - 1].a, gradient.m_Keys[j].a, weight);
    }
    return result;
}

MinMaxGradient::MinMaxGradient()
    : minColor(ColorRGBA32::FromPacked(0xFFFFFFFF)), maxColor(ColorRGBA32::FromPacked(0xFFFFFFFF)),
      minMaxState(kMMGColor)
{
}

void MinMaxGradient::InitializeOptimized(OptimizedGradient out[2]) const
{
    OptimizedGradient::Build(maxGradient, out[0]);
    // In other states out[1] is left untouched.
    if (minMaxState == kMMGTwoGradients)
        OptimizedGradient::Build(minGradient, out[1]);
}

ColorRGBA32 MinMaxGradient::EvaluateTwoGradients(uint32_t key, uint32_t weight) const
{
    return BlendColors(EvaluateKeyedGradient(minGradient, key), EvaluateKeyedGradient(maxGradient, key), weight);
}

ColorRGBA32 MinMaxGradient::Evaluate(float t, uint32_t weight) const
{
    switch (minMaxState)
    {
    case kMMGGradient:
        return EvaluateKeyedGradient(maxGradient, GradientTimeKey(t));
    case kMMGTwoColors:
        return BlendColors(minColor, maxColor, weight);
    case kMMGTwoGradients:
        return EvaluateTwoGradients(GradientTimeKey(t), weight);
    // Also catches state values outside the enum.
    default:
        return maxColor;
    }
}
