#pragma once
// The particle system's colour settings: a colour, a gradient or a random blend of two (MinMaxGradient), evaluated
// on packed colours with 16-bit time keys and 8-bit blend weights.

#include "Runtime/ObjectModel/Math/Gradient.h"

#include <cmath>
#include <cstdint>

enum MinMaxGradientState : int16_t
{
    kMMGColor = 0,
    kMMGGradient = 1,
    kMMGTwoColors = 2,
    kMMGTwoGradients = 3,
};

// The 16-bit key of a normalized time: 65535 beyond 1, negative times and NaN as 0. Inline, as the blends
// below: they run per particle.
inline uint32_t GradientTimeKey(float t)
{
    if (t > 1.0f)
        return 65535;
    if (!(t > 0.0f))
        return 0;
    return uint32_t(std::floor(t * 65535.0f + 0.5f));
}

// min + floor((max - min) * weight / 256), weight in 0..256 (256 gives max).
inline uint8_t BlendChannel(uint8_t min, uint8_t max, uint32_t weight)
{
    int32_t difference = (int32_t(max) - int32_t(min)) * int32_t(weight);
    return uint8_t(int32_t(min) + (difference >> 8));
}

// Each channel blended as BlendChannel.
inline ColorRGBA32 BlendColors(ColorRGBA32 min, ColorRGBA32 max, uint32_t weight)
{
    return ColorRGBA32(BlendChannel(min.r, max.r, weight), BlendChannel(min.g, max.g, weight),
                       BlendChannel(min.b, max.b, weight), BlendChannel(min.a, max.a, weight));
}

// Each channel c becomes ((t + 1) * c) >> 8: a tint of 255 keeps c, 0 gives 0.
inline ColorRGBA32 TintColor(ColorRGBA32 c, ColorRGBA32 t)
{
    return ColorRGBA32(uint8_t(((t.r + 1u) * c.r) >> 8), uint8_t(((t.g + 1u) * c.g) >> 8),
                       uint8_t(((t.b + 1u) * c.b) >> 8), uint8_t(((t.a + 1u) * c.a) >> 8));
}
// The gradient at key k; fewer than two colour keys give white, fewer than two alpha keys keep the colour's alpha.
ColorRGBA32 EvaluateKeyedGradient(const Gradient& gradient, uint32_t key);

class MinMaxGradient
{
public:
    MinMaxGradient();

    // The optimized maxGradient into out[0] and, for two gradients, the minGradient into out[1].
    void InitializeOptimized(OptimizedGradient out[2]) const;
    // By state, at time t with the 8-bit random weight (0 = the min side).
    ColorRGBA32 Evaluate(float t, uint32_t weight) const;
    ColorRGBA32 EvaluateTwoGradients(uint32_t key, uint32_t weight) const;

    static const char* GetTypeString() { return "MinMaxGradient"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(maxGradient, "maxGradient");
        transfer.Transfer(minGradient, "minGradient");
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
    }

    Gradient maxGradient;
    Gradient minGradient;
    ColorRGBA32 minColor;
    ColorRGBA32 maxColor;
    int16_t minMaxState;
};
