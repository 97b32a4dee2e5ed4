#pragma once
// Fixtures the particle tests share.

#include "Runtime/ObjectModel/Math/Gradient.h"

namespace particletest
{
// A gradient from one colour (alpha included) at time 0 to another at the end.
inline Gradient TwoKeyGradient(ColorRGBA32 from, ColorRGBA32 to)
{
    Gradient gradient;
    ColorRGBA32 colors[2] = {from, to};
    uint16_t times[2] = {0, 65535};
    uint8_t alphas[2] = {from.a, to.a};
    gradient.SetColorKeys(colors, times, 2);
    gradient.SetAlphaKeys(alphas, times, 2);
    return gradient;
}
} // namespace particletest
